// app/LibraryFileDialogs.cpp
#include "app/LibraryFileDialogs.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "framework/core/ToolboxUtils.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "shell/PreferenceGlobals.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/files/Files.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/stdfile/StandardFile.h"
#include "toolbox/windows/Windows.h"

namespace {

constexpr OSType kLibraryFileTypes[] = {kLibraryType, kOldLibraryType, kOtherLibraryType};
// The open dialog stands this much below its usual place, the prompt this much above it.
constexpr int16_t kBelowUsualPlace = 10;
constexpr int16_t kPromptGap = 16;

// The folder the dialogs start in: the preferences' library folder when it exists, else
// the libraries folder beside the program, else the program's folder.
int32_t LibraryStartFolder() {
    if (gLibPath[0] != 0) {
        int32_t dirID = 0;
        const std::string path(reinterpret_cast<const char*>(gLibPath + 1), gLibPath[0]);
        if (DirIDForPath(path, &dirID) == noErr) return dirID;
    }
    return libsFolderDirID != 0 ? libsFolderDirID : gAppDirID;
}

// The dialogs start in the library folder and leave the last folder of the other file
// dialogs as it was.
class StartInLibraryFolder {
public:
    StartInLibraryFolder() : dir_(LMGetCurDirStore()), disk_(LMGetSFSaveDisk()) {
        if (const int32_t folder = LibraryStartFolder(); folder != 0) LMSetCurDirStore(folder);
    }
    ~StartInLibraryFolder() {
        LMSetCurDirStore(dir_);
        LMSetSFSaveDisk(disk_);
    }

private:
    int32_t dir_;
    int16_t disk_;
};

// A reply's working directory as the volume and folder the libraries handler opens in.
Boolean PlaceOf(const SFReply& reply, int16_t* vRefNum, int32_t* dirID, Str255 fileName) {
    if (!reply.good || reply.fName[0] == 0) return false;
    int32_t procID = 0;
    if (GetWDInfo(reply.vRefNum, vRefNum, dirID, &procID) != noErr) return false;
    std::memcpy(fileName, reply.fName, reply.fName[0] + 1u);
    return true;
}

}  // namespace

Boolean ChooseLibraryFileInDialog(int16_t dialogID, ConstStr255Param message, int16_t* vRefNum, int32_t* dirID,
                                  Str255 fileName) {
    Point where;
    FindDlogPosition('DLOG', sfGetDialogID, &where);
    where.v = static_cast<int16_t>(where.v + kBelowUsualPlace);
    // The prompt stands above the open dialog, its bottom a little above the dialog's top.
    DialogPtr prompt = GetNewDialog(dialogID, nullptr, reinterpret_cast<WindowPtr>(intptr_t{-1}));
    if (prompt != nullptr) {
        DialogItemType type;
        Handle h;
        Rect box;
        GetDialogItem(prompt, 1, &type, &h, &box);
        if (h != nullptr && message != nullptr) SetDialogItemText(h, message);
        const Rect& r = prompt->portRect;
        const int16_t height = static_cast<int16_t>(r.bottom - r.top);
        const int16_t top = static_cast<int16_t>(std::max<int>(GetMBarHeight(), where.v - kPromptGap - height));
        MoveWindow(prompt, where.h, top, false);
        ShowWindow(prompt);
        DrawDialog(prompt);
    }
    SFReply reply{};
    {
        StartInLibraryFolder start;
        static const unsigned char kNoPrompt[1] = {0};
        SFGetFile(where, kNoPrompt, nullptr, static_cast<int16_t>(std::size(kLibraryFileTypes)), kLibraryFileTypes,
                  nullptr, &reply);
    }
    if (prompt != nullptr) DisposeDialog(prompt);
    return PlaceOf(reply, vRefNum, dirID, fileName);
}

Boolean ChooseNewLibraryFileInDialog(ConstStr255Param prompt, ConstStr255Param defaultName, int16_t* vRefNum,
                                     int32_t* dirID, Str255 fileName) {
    Point where;
    FindDlogPosition('DLOG', sfPutDialogID, &where);
    SFReply reply{};
    {
        StartInLibraryFolder start;
        // Only libraries are listed, so no other file of the folder is offered to be replaced.
        SFPPutFileOfTypes(where, prompt, defaultName, static_cast<int16_t>(std::size(kLibraryFileTypes)),
                          kLibraryFileTypes, &reply, sfPutDialogID);
    }
    return PlaceOf(reply, vRefNum, dirID, fileName);
}
