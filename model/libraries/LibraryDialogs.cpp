// model/libraries/LibraryDialogs.cpp
#include "model/libraries/LibraryDialogs.h"

#include <filesystem>

#include <cstdio>

#include "model/libraries/CLibsHandler.h"
#include "model/libraries/LibraryWindows.h"

// The outputs stay untouched, so callers may read them only after a true answer.
Boolean LibraryDialogs::ChooseLibraryFile(int16_t, ConstStr255Param, int16_t*, int32_t*, Str255) { return false; }

Boolean LibraryDialogs::ChooseNewLibraryFile(ConstStr255Param, ConstStr255Param, int16_t*, int32_t*, Str255) {
    return false;
}

// `flag` is local, so anything OpenLibrary stores in it is dropped; only the library is passed on,
// or null without a handler.
CLibrary* LibraryDialogs::OpenLibraryForBlock(ConstStr255Param blockName) {
    if (gLibsHandler == nullptr) return nullptr;
    int16_t flag = 1;
    return gLibsHandler->OpenLibrary(nullptr, blockName, &flag, true);
}

void LibraryDialogs::LibraryFoundBySearch(const std::string& path, const std::string& recorded) {
    std::fprintf(stderr, "Korvan: %s\n", LibraryFoundBySearchText(path, recorded).c_str());
    std::fflush(stderr);
}

// For "/new/Valves.lib" recorded in "/old" the text begins "The library Valves.lib was not in
// /old, where the model recorded it." and ends with the full path used.
std::string LibraryFoundBySearchText(const std::string& path, const std::string& recorded) {
    const std::string name = std::filesystem::path(path).filename().string();
    const std::string where = recorded.empty() ? "the folder the model recorded for it, which no longer exists"
                                               : recorded + ", where the model recorded it";
    return "The library " + name + " was not in " + where + ". The one found by searching is used: " + path;
}

namespace {

LibraryDialogs sNoDialogs;
// Starts at the built-in default, so TheLibraryDialogs has an object to return before anything is
// installed.
LibraryDialogs* sDialogs = &sNoDialogs;

}  // namespace

LibraryDialogs& TheLibraryDialogs() { return *sDialogs; }
// Keeps only the address: the caller still owns the object, which must live until it is replaced
// or reset.
void SetLibraryDialogs(LibraryDialogs& dialogs) { sDialogs = &dialogs; }
void ResetLibraryDialogs() { sDialogs = &sNoDialogs; }

namespace {

LibraryWindows sNoWindows;
// Same arrangement as for the dialogs, including who owns an installed object.
LibraryWindows* sWindows = &sNoWindows;

}  // namespace

LibraryWindows& TheLibraryWindows() { return *sWindows; }
void SetLibraryWindows(LibraryWindows& windows) { sWindows = &windows; }
void ResetLibraryWindows() { sWindows = &sNoWindows; }
