// model/libraries/LibraryDialogs.cpp
#include "model/libraries/LibraryDialogs.h"

#include <cstdio>

#include "model/libraries/CLibsHandler.h"
#include "model/libraries/LibraryWindows.h"

Boolean LibraryDialogs::ChooseLibraryFile(int16_t, ConstStr255Param, int16_t*, int32_t*, Str255) { return false; }

Boolean LibraryDialogs::ChooseNewLibraryFile(ConstStr255Param, ConstStr255Param, int16_t*, int32_t*, Str255) {
    return false;
}

CLibrary* LibraryDialogs::OpenLibraryForBlock(ConstStr255Param blockName) {
    if (gLibsHandler == nullptr) return nullptr;
    int16_t flag = 1;
    return gLibsHandler->OpenLibrary(nullptr, blockName, &flag, true);
}

void LibraryDialogs::LibraryFoundBySearch(const std::string& path) {
    std::fprintf(stderr, "Korvan: the library %s was not where the model recorded it; the one found by searching is used\n",
                 path.c_str());
    std::fflush(stderr);
}

namespace {

LibraryDialogs sNoDialogs;
LibraryDialogs* sDialogs = &sNoDialogs;

}  // namespace

LibraryDialogs& TheLibraryDialogs() { return *sDialogs; }
void SetLibraryDialogs(LibraryDialogs& dialogs) { sDialogs = &dialogs; }
void ResetLibraryDialogs() { sDialogs = &sNoDialogs; }

namespace {

LibraryWindows sNoWindows;
LibraryWindows* sWindows = &sNoWindows;

}  // namespace

LibraryWindows& TheLibraryWindows() { return *sWindows; }
void SetLibraryWindows(LibraryWindows& windows) { sWindows = &windows; }
void ResetLibraryWindows() { sWindows = &sNoWindows; }
