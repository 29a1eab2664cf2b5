// model/libraries/LibrarySearch.cpp
// Looking for a library file that is not where a model recorded it: through the folder
// tree where the search starts, then through the program's folder tree.
#include "framework/core/Failure.h"
#include "framework/docs/FindFile.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "toolbox/files/Files.h"

int16_t gAppVRefNum = 0;
int32_t gAppDirID = 0;
uint8_t gWindowsVersion = kWindowsNT;

namespace {

// Win32s reaches files by their short names only: at most 8 characters, a point and 3.
bool SearchableName(ConstStr255Param name) {
    if (gWindowsVersion != kWin32s) return true;
    const int len = name[0];
    return len <= 12 && (len <= 4 || name[len - 3] == '.');
}

bool IsLibraryFile(int16_t vRefNum, int32_t dirID, ConstStr255Param name) {
    FInfo info = {};
    if (HGetFInfo(vRefNum, dirID, name, &info) != noErr) return false;
    return info.fdType == kOtherLibraryType || info.fdType == kOldLibraryType || info.fdType == kLibraryType;
}

// Searches the tree below (vRefNum, start); the folder that holds the file becomes
// *dirID. True when the file there is a library.
bool FoundIn(ConstStr255Param name, int16_t vRefNum, int32_t start, int32_t* dirID) {
    const int32_t holder = FindFileInVol(name, vRefNum, start);
    if (holder == 0) return false;
    *dirID = holder;
    return IsLibraryFile(vRefNum, holder, name);
}

}  // namespace

int16_t myLibSearch(ConstStr255Param name, ConstStr255Param /*volName*/, int32_t* dirID, int16_t vRefNum) {
    if (!SearchableName(name)) return 0;
    int16_t found = 0;
    TRY {
        if (FoundIn(name, vRefNum, *dirID, dirID))
            found = vRefNum;
        else if ((gAppVRefNum != 0 || gAppDirID != 0) && FoundIn(name, gAppVRefNum, gAppDirID, dirID))
            found = gAppVRefNum;
    } CATCH {
        found = 0;   // the user stopped the search
        NO_PROPAGATE;
    } ENDTRY
    return found;
}
