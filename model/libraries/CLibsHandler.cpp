// model/libraries/CLibsHandler.cpp
// Opening, creating, listing as used, and closing libraries.
#include "model/libraries/CLibsHandler.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/core/PStrings.h"
#include "framework/core/ProgramResources.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/LibraryMenus.h"
#include "model/libraries/OpenLibraries.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "shell/help/CHelpBox.h"
#include "shell/ErrorAlert.h"
#include "shell/ErrorWords.h"
#include "toolbox/text/PascalStrings.h"
#include "shell/ResourceNames.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "model/libraries/LibraryDialogs.h"
#include "model/worksheet/ModelDocuments.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/text/TextUtils.h"
#include "toolbox/windows/Windows.h"

// Finds, opens, creates, lists and closes block libraries, with gLibs as the shared list of open
// ones, kept in order of file name. An open request first looks in that list, then tries the
// recorded place, the LibPath folder, the libraries folder and a disk search, and at last asks the
// user. Only a file that passes the version checks and is fully read enters gLibs and the Library
// menu. Creating a library makes an empty file and sends it down the same path. Closing depends on
// a usage scan run just before it, because libraries in use stay open.
DEFINE_CLASS_INFO(CLibsHandler, CObject)

CLibsHandler* gLibsHandler = nullptr;
CLibrary* gOpenedLib = nullptr;
int16_t gLibsFolderVRefNum = 0;
// Zero means that no libraries folder is known, and OpenLibrary then leaves that step out.
int32_t libsFolderDirID = 0;
Str255 gProgramShortVersion = {0};
Str255 gProgramVersion = {0};
// The place of the library last chosen or opened. OpenLibrary also sets the two numbers while it
// tries the libraries folder, so they are settled only once a library has been opened.
int16_t libVRefNum = 0;
int32_t libDirID = 0;
Str255 libVolName = {0};

namespace {

constexpr int16_t kLibsHandlerMessages = 500;
constexpr int16_t kChooseLibrary = 38, kFindBlock = 39, kSearching = 40, kFindLibrary = 41, kNewLibraryPrompt = 42;
constexpr int16_t kVersionTexts = 135;
constexpr int16_t kDebugTexts = 138;
constexpr int16_t kLibraryNames = 136;
constexpr int16_t kErrNoMenu = 32, kErrNoSpace = 77, kErrInUse = 83, kErrCreate = 95;
constexpr int16_t kErrMacLibrary = 165, kErrDamagedMap = 166, kErrDuplicates = 232, kErrLongName = 240;
constexpr int16_t kErrLibraryNotOpened = 271, kErrLibraryNotFound = 272;
constexpr int16_t kOpenDialog = 510, kBlockDialog = 508, kModelBlockDialog = 518, kSearchDialog = 541;
constexpr int16_t kGetFileDialog = -4000;
// Shared read/write permission. When an open with it fails, OpenLibrary tries again with 0, which
// takes whatever access the file allows.
constexpr SInt8 kSharedReadWrite = 4;

void Append(Str255 text, ConstStr255Param more) { ConcatPStrings(text, more); }
void Append(Str255 text, const char* more) {
    Str255 p;
    CtoP(p, more);
    ConcatPStrings(text, p);
}
void Message(Str255 text, int16_t list, int16_t item) { GetIndString(text, list, item); }

// "<message><name>"?" as the prompts put it.
void NameQuestion(Str255 text, int16_t item, ConstStr255Param name) {
    Message(text, kLibsHandlerMessages, item);
    Append(text, name);
    Append(text, "\"?");
}

// Returns the lowest menu id that no library in gLibs holds, so ids of closed libraries are used
// again, or 0 when the whole range is taken. The caller must treat 0 as a failure.
int16_t FreeMenuID() {
    for (int16_t id = kFirstLibraryMenu; id <= kLastLibraryMenu; ++id) {
        bool taken = false;
        for (int32_t i = 1; gLibs != nullptr && i <= gLibs->GetNumItems() && !taken; ++i)
            taken = static_cast<CLibrary*>(gLibs->NthItem(i))->menuNumber == id;
        if (!taken)
            return id;
    }
    return 0;
}

// Enters a library in gLibs in alphabetical order of file names, and in the Library menu
// at the same place.
void EnterInLibs(CLibrary* library) {
    // The new library goes before the first name that sorts after it, or at the end when there is
    // none. With A and C open, B finds C at position 2 and is inserted there. An equal name does
    // not stop the loop, so the newcomer follows it. gLibs must exist by now.
    int32_t n = gLibs->GetNumItems();
    int32_t at = n + 1;
    for (int32_t i = 1; i <= n; ++i)
        if (RelString(static_cast<CLibrary*>(gLibs->NthItem(i))->fileName, library->fileName, false, false) > 0) {
            at = i;
            break;
        }
    gLibs->InsertAt(library, at);
    EnterInLibraryMenu(library, at);
}

void VolumeName(int16_t vRefNum, Str255 name) {
    uint32_t free = 0, total = 0;
    int16_t v = 0;
    // Emptied first, so the caller has a valid Pascal string even when the volume call fills in
    // nothing.
    name[0] = 0;
    HGetVInfo(vRefNum, name, &v, &free, &total);
}

// The notice shown while the disk is searched for a library (dialog 541, the text in
// item 1), just above where the get-file dialog would come up, for as long as it lives.
class SearchNotice {
public:
    // Either early return leaves dialog_ null, which the destructor checks for. The dialog is
    // moved before it is shown, so it does not jump across the screen.
    explicit SearchNotice(ConstStr255Param text) {
        if (GetGrayRgn() == nullptr) return;   // no window manager: nowhere to show it
        dialog_ = GetNewDialog(kSearchDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
        if (dialog_ == nullptr) return;        // only a notice: the search goes on without it
        DialogItemType type;
        Handle item;
        Rect box;
        GetDialogItem(dialog_, 1, &type, &item, &box);
        if (item != nullptr) SetDialogItemText(item, text);
        const int16_t width = static_cast<int16_t>(dialog_->portRect.right - dialog_->portRect.left);
        const int16_t height = static_cast<int16_t>(dialog_->portRect.bottom - dialog_->portRect.top);
        const int16_t left = static_cast<int16_t>(std::max(0, (ScreenWidth() - width) / 2));
        // With a screen 768 high, a get-file dialog of 200 and a notice of 60, the dialog's top is
        // (768 - 200) / 3 = 189 and the notice's is 189 - 16 - 60 = 113. The limit of 0 keeps a
        // tall notice from starting above the screen.
        const int16_t top = static_cast<int16_t>(std::max(0, GetFileDialogTop() - kGapAboveGetFile - height));
        MoveWindow(dialog_, left, top, false);
        ShowWindow(dialog_);
        // Draws the contents at once instead of waiting for an update event, since the caller goes
        // straight on to the search.
        DrawDialog(dialog_);
    }
    ~SearchNotice() {
        if (dialog_ != nullptr) DisposeDialog(dialog_);
    }
    // The object owns its dialog, and a copy would dispose of the same dialog a second time.
    SearchNotice(const SearchNotice&) = delete;
    SearchNotice& operator=(const SearchNotice&) = delete;

private:
    static constexpr int16_t kGapAboveGetFile = 16;
    // The get-file dialog's usual top: a third down the screen, below the menu bar.
    static int GetFileDialogTop() {
        int height = 200;
        // A 'DLOG' resource begins with its bounds rectangle of 8 bytes, so the height can be read
        // without creating the dialog. If the resource is absent or too short, the height of 200
        // stands.
        if (Handle h = GetResource('DLOG', kGetFileDialog); h != nullptr && *h != nullptr && GetHandleSize(h) >= 8) {
            Rect bounds;
            std::memcpy(&bounds, *h, sizeof bounds);
            height = bounds.bottom - bounds.top;
        }
        return std::max(46, (ScreenHeight() - height) / 3);
    }
    DialogPtr dialog_ = nullptr;
};

}  // namespace

// Returns -1 when `a` is older, 1 when it is newer and 0 when they are equal, comparing part by
// part between the points. A part that is absent counts as zero, so "1.0" equals "1.0.0" and is
// older than "1.0.1". For "1.0b2" against "1.0b10" the numbers 1 and 0 match, then the letter b,
// and then 2 is less than 10, which gives -1.
int CompareVersions(ConstStr255Param a, ConstStr255Param b) {
    int i = 1, j = 1;
    while (i <= a[0] || j <= b[0]) {
        // One dotted part of each: its number, then any text up to the next point, in
        // which digits again count as numbers ("b2" before "b10").
        int64_t na = 0, nb = 0;
        while (i <= a[0] && std::isdigit(a[i])) na = na * 10 + (a[i++] - '0');
        while (j <= b[0] && std::isdigit(b[j])) nb = nb * 10 + (b[j++] - '0');
        if (na != nb)
            return na < nb ? -1 : 1;
        const bool textA = i <= a[0] && a[i] != '.', textB = j <= b[0] && b[j] != '.';
        // "1.0" is newer than "1.0b2": a release has no text after its number.
        if (textA != textB)
            return textA ? -1 : 1;
        // Runs only when both parts have text. Digit runs are compared by value and other
        // characters by their code, and both indexes move on together.
        while (i <= a[0] && a[i] != '.' && j <= b[0] && b[j] != '.') {
            if (std::isdigit(a[i]) && std::isdigit(b[j])) {
                int64_t x = 0, y = 0;
                while (i <= a[0] && std::isdigit(a[i])) x = x * 10 + (a[i++] - '0');
                while (j <= b[0] && std::isdigit(b[j])) y = y * 10 + (b[j++] - '0');
                if (x != y)
                    return x < y ? -1 : 1;
            } else {
                if (a[i] != b[j])
                    return a[i] < b[j] ? -1 : 1;
                ++i;
                ++j;
            }
        }
        // One text is the beginning of the other here, and the longer one is newer: "1.0b2" comes
        // after "1.0b". This is the reverse of the rule above, where having no text at all wins.
        const bool moreA = i <= a[0] && a[i] != '.', moreB = j <= b[0] && b[j] != '.';
        if (moreA != moreB)
            return moreA ? 1 : -1;
        // Each index is now at a point or past the end, so this steps over the point. Without it
        // the outer loop would never move on.
        if (i <= a[0]) ++i;
        if (j <= b[0]) ++j;
    }
    return 0;
}

// With `where` given, the file name alone decides, so an open library of that name serves a model
// that recorded it in another folder. Without it the volume and folder must match too, which keeps
// apart two files of the same name picked by the user. Returns null when nothing matches or gLibs
// does not exist yet.
CLibrary* FindOpenLibrary(const fileGet* where, ConstStr255Param fileName, ConstStr255Param volName, int32_t dirID) {
    for (int32_t i = 1; gLibs != nullptr && i <= gLibs->GetNumItems(); ++i) {
        CLibrary* lib = static_cast<CLibrary*>(gLibs->NthItem(i));
        if (!EqualString(lib->fileName, fileName, false, false))
            continue;
        if (where != nullptr || (EqualString(lib->volName, volName, false, false) && lib->dirID == dirID))
            return lib;
    }
    return nullptr;
}

void CLibsHandler::ILibsHandler() {
    // The program's own version, which libraries are compared with and which a current
    // library without a version of its own shows.
    if (gProgramShortVersion[0] == 0) {
        // Get1Resource looks only in the current resource file, so this object has to be alive
        // while 'vers' is read.
        UsingProgramResources programFile;
        if (Handle vers = Get1Resource('vers', 1); vers != nullptr && GetHandleSize(vers) > 6) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(*vers) + 6;
            // In a 'vers' resource the short version string starts at byte 6 with its length byte,
            // which leaves size - 7 bytes for text. The length is cut to that: in a resource of 12
            // bytes, a length byte of 9 copies only 5 characters.
            const int32_t room = static_cast<int32_t>(GetHandleSize(vers)) - 7;
            gProgramShortVersion[0] = static_cast<unsigned char>(p[0] > room ? room : p[0]);
            std::memcpy(gProgramShortVersion + 1, p + 1, gProgramShortVersion[0]);
        }
    }
    shareData = nullptr;
    shareVRefNum = 0;
    shareDirID = 0;
    // An existing list is kept, so running this again does not lose the open libraries.
    if (gLibs == nullptr) {
        gLibs = new CList;
        gLibs->IList();
    }
}

// Only the library windows go; the libraries themselves stay in gLibs.
void CLibsHandler::CloseAllVocabDocs() {
    for (int32_t i = 1; gLibs != nullptr && i <= gLibs->GetNumItems(); ++i)
        __ForgetObject(static_cast<CLibrary*>(gLibs->NthItem(i))->itsDoc);
}

// Opens the file, following an alias to its target, and returns the reference number or -1.
// `fileName` must be a writable Str255, because an alias replaces it with the target's name. An
// alias that cannot be resolved, or one that leads to a folder, gives -1 with no resource call
// made, so ResError need not hold a reason then.
int16_t CLibsHandler::LibHOpenResFile(int16_t vRefNum, int32_t dirID, Str255 fileName, SInt8 permission) {
    FSSpec fsSpec;
    OSErr err = FSMakeFSSpec(vRefNum, dirID, fileName, &fsSpec);
    if (err == noErr) {
        Boolean folder = false, alias = false;
        if (ResolveAliasFile(&fsSpec, true, &folder, &alias) != noErr || folder)
            return -1;
        if (alias)
            std::memcpy(fileName, fsSpec.name, fsSpec.name[0] + 1u);
        return FSpOpenResFile(&fsSpec, permission);
    }
    // Reached when no file spec could be made, for instance because the file does not exist. The
    // failing open leaves its reason in ResError, where OpenLibrary looks for it.
    return HOpenResFile(vRefNum, dirID, fileName, permission);
}

namespace {

// Named, with the reason: the blocks of a library that cannot be read would otherwise
// only be missing their block types.
void ReportDamagedLibrary(ConstStr255Param name, OSErr err) {
    Str255 which;
    ToPascal(FromPascal(name) + ". " + ErrorInWords(err), which);
    error(kErrDamagedMap, which, true);
}

// A library that exists and cannot be opened (no permission, not a file, empty): named,
// with the reason.
void ReportLibraryNotOpened(ConstStr255Param name, OSErr err) {
    Str255 which;
    ToPascal(FromPascal(name) + ". " + ErrorInWords(err), which);
    error(kErrLibraryNotOpened, which, true);
}

// Errors that say the library is not at the place tried, so other places are tried.
bool NotThere(OSErr err) {
    // noErr belongs here because LibHOpenResFile can return -1 without setting a resource error,
    // as it does for an alias that cannot be resolved.
    return err == resFNotFound || err == fnfErr || err == dirNFErr || err == nsvErr || err == noErr;
}

}  // namespace

// With `where` null the user picks the file; otherwise `where` is the recorded place, and it is
// rewritten with the place the library was really opened from. `blockName` is the block a library
// is wanted for, and a non-null `flag` selects the model's form of the dialog and is set to 0 once
// that has been shown. The result may be a library that was open already, and it belongs to gLibs.
// Null means refused, cancelled or reported; a file the user picked that cannot be opened raises a
// failure instead.
CLibrary* CLibsHandler::OpenLibrary(fileGet* where, ConstStr255Param blockName, int16_t* flag, Boolean allowDialog) {
    // GetUsedLibsList leaves the entries of unused libraries zeroed. Such an entry has an empty
    // name and ends here quietly.
    if (where != nullptr && where->fileName[0] == 0)
        return nullptr;
    // A model that recorded a standard library under its old name gets the new one.
    if (Str255 renamed; where != nullptr && OneOfOurOldOnes(where->fileName, renamed) && renamed[0] != 0)
        std::memcpy(where->fileName, renamed, renamed[0] + 1u);
    if (blockName == nullptr)
        stopLink = false;
    if (where != nullptr && where->vRefNum == 0)
        return nullptr;

    Str255 name, volName, message;
    int16_t vRefNum = 0;
    int32_t dirID = 0;
    bool ask = false;
    if (where != nullptr) {
        std::memcpy(name, where->fileName, where->fileName[0] + 1u);
        vRefNum = where->vRefNum;
        dirID = where->dirID;
        std::memcpy(volName, where->volName, where->volName[0] + 1u);
        // With gAutoSearch off, a library that is not open yet is asked for at once, without
        // trying its recorded place. With it on, the loop starts by trying that place.
        if (!gAutoSearch) {
            if (CLibrary* open = FindOpenLibrary(where, name, volName, dirID))
                return open;
            NameQuestion(message, kFindLibrary, name);
            ask = true;
        }
    } else {
        if (blockName == nullptr)
            Message(message, kLibsHandlerMessages, kChooseLibrary);
        else
            NameQuestion(message, kFindBlock, blockName);
        ask = true;
    }

    int16_t ref = -1;
    bool chosen = where == nullptr;   // the user picks the file
    OSErr atRecordedPlace = noErr;    // why the library was not opened where the model has it
    // Each pass gets a place, from the record or from the dialog, and tries to open the file
    // there. The loop is left by the break at its end with `ref` open and accepted. Both continues
    // set `ask` first, so the next pass begins with the dialog and does not repeat the same
    // attempt.
    for (;;) {
        if (ask) {
            if (!allowDialog || !TheLibraryDialogs().HasFileDialogs()) {
                // Asked for and nobody to ask: the library the model needs is named, not
                // only its blocks. A quiet first try (no dialog allowed) says nothing.
                if (allowDialog && where != nullptr && !chosen) {
                    if (atRecordedPlace == eofErr) ReportLibraryNotOpened(name, atRecordedPlace);
                    else {
                        Str255 which;
                        ToPascal(FromPascal(name), which);
                        error(kErrLibraryNotFound, which, true);
                    }
                }
                return nullptr;
            }
            // Dialog 510 is for a plain open with neither a place nor a block. Any other request
            // gets 508 when `flag` is null and 518 when it is not, and only 518 marks the active
            // model as changed.
            int16_t dialog = where == nullptr && blockName == nullptr ? kOpenDialog
                             : flag == nullptr                      ? kBlockDialog
                                                                    : kModelBlockDialog;
            if (dialog == kModelBlockDialog) TheModelDocuments().SetActiveModelChanged(true);
            Boolean picked = TheLibraryDialogs().ChooseLibraryFile(dialog, message, &vRefNum, &dirID, name);
            if (flag != nullptr)
                *flag = 0;
            if (!picked)
                return nullptr;
            VolumeName(vRefNum, volName);
            libVRefNum = vRefNum;
            libDirID = dirID;
            std::memcpy(libVolName, volName, volName[0] + 1u);
            chosen = true;
            ask = false;
        }
        // Checked on each pass, because the name may have come from the dialog since the last one.
        if (name[0] > kMaxLibraryNameLength) {
            error(kErrLongName, nullptr, true);
            return nullptr;
        }
        LibraryNameConvert(name);   // a standard library's Macintosh name
        // Looked up again because the name may just have been converted or picked by the user.
        // With `where` given the name alone counts here too, so an open library of that name is
        // returned whatever folder was picked.
        if (CLibrary* open = FindOpenLibrary(where, name, volName, dirID))
            return open;

        ref = LibHOpenResFile(vRefNum, dirID, name, kSharedReadWrite);
        if (ref == -1)
            ref = LibHOpenResFile(vRefNum, dirID, name, 0);
        if (ref == -1) {
            // Read at once, since the next resource call would replace the error.
            OSErr err = ResError();
            // A file with an unreadable resource map was found, so no other place is tried for it.
            if (err == mapReadErr) {
                ReportDamagedLibrary(name, err);
                return nullptr;
            }
            // A folder the model recorded may be gone, or be numbered only in the process
            // that wrote the model: the library is then looked for like a missing one. An
            // empty file there is looked for elsewhere too, and named if none is found.
            const bool missing = NotThere(err) || err == eofErr;
            // A file the user picked is not searched for elsewhere. fnfErr stands in for a missing
            // reason, so that a failure is raised in every case and control does not run on into
            // the search.
            if (chosen) FailOSErr(err != noErr ? err : static_cast<OSErr>(fnfErr));
            if (!missing) {
                if (allowDialog) ReportLibraryNotOpened(name, err);
                return nullptr;
            }
            atRecordedPlace = err;
            // Where the model recorded it, when that folder is there at all.
            const std::string recordedFolder = PathForDirID(vRefNum, dirID);
            // A file is there but holds no library (empty): that is why, if none is found.
            FSSpec there;
            std::string path;
            if (struct stat st{}; FSMakeFSSpec(vRefNum, dirID, name, &there) == noErr &&
                                  FSSpecToPath(&there, &path) == noErr && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                atRecordedPlace = eofErr;
            // The folder of the preference LibPath.
            if (gLibPath[0] != 0) {
                FSSpec folder;
                const std::string path(reinterpret_cast<const char*>(gLibPath + 1), gLibPath[0]);
                // The made-up file name "x" makes the spec's parent the folder itself: "/libs/x"
                // gives the directory id of "/libs". No file called x need exist, so any result
                // but dirNFErr will do as long as the parent id is set.
                if (PathToFSSpec(path + "/x", &folder) != dirNFErr && folder.parID != 0) {
                    ref = LibHOpenResFile(folder.vRefNum, folder.parID, name, kSharedReadWrite);
                    if (ref == -1)
                        ref = LibHOpenResFile(folder.vRefNum, folder.parID, name, 0);
                    // The place changes only on success. Otherwise the recorded one is still there
                    // as the starting point of the disk search below.
                    if (ref != -1) {
                        vRefNum = folder.vRefNum;
                        dirID = folder.parID;
                    }
                }
            }
            // The libraries folder beside the program.
            if (ref == -1 && libsFolderDirID != 0) {
                libDirID = libsFolderDirID;
                libVRefNum = gLibsFolderVRefNum;
                ref = LibHOpenResFile(libVRefNum, libDirID, name, kSharedReadWrite);
                if (ref == -1)
                    ref = LibHOpenResFile(libVRefNum, libDirID, name, 0);
                if (ref != -1) {
                    vRefNum = libVRefNum;
                    dirID = libDirID;
                }
            }
            // A search of the disk, from the active model's folder when it has one.
            if (ref == -1) {
                int16_t searchVRefNum = vRefNum;
                int32_t searchDirID = dirID;
                int16_t modelVRefNum = 0;
                int32_t modelDirID = 0;
                if (TheModelDocuments().ActiveModelFolder(&modelVRefNum, &modelDirID)) {
                    searchVRefNum = modelVRefNum;
                    searchDirID = modelDirID;
                }
                Str255 text;
                Message(text, kLibsHandlerMessages, kSearching);
                Append(text, name);
                Append(text, "\"...");
                int16_t foundOn = 0;
                {
                    // The inner block ends the notice's life as soon as the search returns, so it
                    // is gone before any alert or dialog comes up.
                    SearchNotice notice(text);
                    // `searchDirID` goes in as the folder to start from and is used afterwards as
                    // the folder of the find. A result of 0 means nothing was found.
                    foundOn = myLibSearch(name, volName, &searchDirID, searchVRefNum);
                }
                if (foundOn != 0) {
                    ref = LibHOpenResFile(foundOn, searchDirID, name, kSharedReadWrite);
                    if (ref == -1)
                        ref = LibHOpenResFile(foundOn, searchDirID, name, 0);
                    if (ref != -1) {
                        vRefNum = foundOn;
                        dirID = searchDirID;
                        // Another folder's file of that name: the user hears which one, named
                        // as it is on the disk (the search ignores case).
                        std::string found;
                        // When no path to the file itself can be had, the folder's path and the
                        // name are joined instead, or the name stands alone if the folder has no
                        // path either.
                        if (MacNameToPath(vRefNum, dirID, name, &found) != noErr) {
                            const std::string folder = PathForDirID(vRefNum, dirID);
                            found = (folder.empty() ? std::string() : folder + "/") + FromPascal(name);
                        }
                        TheLibraryDialogs().LibraryFoundBySearch(found, recordedFolder);
                    } else if (OSErr e = ResError(); e == mapReadErr) {
                        ReportDamagedLibrary(name, e);
                        return nullptr;
                    } else if (e != fnfErr) {
                        // Found and cannot be opened (no permission, not a file, empty): named.
                        if (allowDialog) ReportLibraryNotOpened(name, e == noErr || e == resFNotFound ? OSErr{eofErr} : e);
                        return nullptr;
                    }
                }
            }
        }
        // No place had the library. The next pass shows the dialog; where dialogs are allowed but
        // none is available it names the library in an error, and where they are not allowed it
        // returns null without a word.
        if (ref == -1) {
            NameQuestion(message, kFindLibrary, name);
            ask = true;
            continue;
        }

        // The file is open.
        FInfo info = {};
        HGetFInfo(vRefNum, dirID, name, &info);
        // Asked again because the file may have been opened on a different volume from the
        // recorded one.
        VolumeName(vRefNum, volName);
        // Duplicate resources only bring a warning, and the library is still opened. The break
        // keeps it to one warning even when several types have duplicates.
        for (ResType type : kVocabResTypes)
            if (DuplicateResources(type, ref)) {
                Str255 text;
                Message(text, kErrorMessageList, kErrDuplicates);
                Append(text, name);
                error(0, text, false);
                break;
            }
        // Makes the library the current resource file, so that the Get1Resource calls below read
        // from it and no other.
        UseResFile(ref);
        Handle useV = Get1Resource('useV', 1);
        if (useV != nullptr && GetHandleSize(useV) >= 4) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(*useV);
            // The third and fourth bytes form a number with the high byte first, so 00 02 gives 2.
            // A library with 0 or 2 there is refused; one with no 'useV', or with one shorter than
            // 4 bytes, passes this test.
            const int16_t platform = static_cast<int16_t>(p[2] << 8 | p[3]);
            if (platform == 0 || platform == 2) {
                error(kErrMacLibrary, nullptr, true);
                CloseResFile(ref);
                return nullptr;
            }
        }
        // Only libraries with a 'useV' resource or a standard name are compared with the program's
        // version. `older` starts out true, so one without a usable 'vers' also leads to the
        // question.
        if (useV != nullptr || OneOfOurs(name)) {
            Handle vers = Get1Resource('vers', 1);
            Str255 text, part;
            bool older = true;
            Message(text, kVersionTexts, 1);
            Append(text, name);
            if (vers == nullptr || GetHandleSize(vers) < 7) {
                Message(part, kVersionTexts, 2); Append(text, part);
                Message(part, kVersionTexts, 5); Append(text, part);
                Message(part, kVersionTexts, 3); Append(text, part);
                Append(text, gProgramShortVersion);
            } else {
                Str255 version;
                const unsigned char* s = reinterpret_cast<const unsigned char*>(*vers) + 6;
                const int32_t room = GetHandleSize(vers) - 7;
                version[0] = static_cast<unsigned char>(s[0] > room ? room : s[0]);
                std::memcpy(version + 1, s + 1, version[0]);
                // A library at "1.0b2" under a program at "1.0" compares as -1, and the user is
                // asked. An equal or newer library opens without a question.
                older = CompareVersions(version, gProgramShortVersion) < 0;
                Message(part, kVersionTexts, 2); Append(text, part);
                Append(text, version);
                Message(part, kVersionTexts, 3); Append(text, part);
                Append(text, gProgramShortVersion);
            }
            Message(part, kVersionTexts, 4);
            Append(text, part);
            if (older && !TheLibraryDialogs().userPrompt(text)) {
                // The file has to be closed before the user is asked for another, because the next
                // pass overwrites `ref`.
                CloseResFile(ref);
                NameQuestion(message, kFindLibrary, name);
                ask = true;
                continue;
            }
        }
        break;
    }

    libVRefNum = vRefNum;
    libDirID = dirID;
    std::memcpy(libVolName, volName, volName[0] + 1u);
    // The caller's record now tells where the library really is. It is filled before the name is
    // put in upper case below, so it keeps the name as it was opened.
    if (where != nullptr) {
        std::memcpy(where->fileName, name, name[0] + 1u);
        std::memcpy(where->volName, volName, volName[0] + 1u);
        where->dirID = dirID;
        where->vRefNum = vRefNum;
    }
    const int16_t menuID = FreeMenuID();
    // No CLibrary owns the open file yet, so it must be closed here by hand.
    if (menuID == 0) {
        error(kErrNoMenu, nullptr, true);
        CloseResFile(ref);
        return nullptr;
    }
    UpperCaseName(name);
    CLibrary* library = nullptr;
    bool failed = false;
    // A false result from ReadLibrary is turned into a failure, so running short of memory and any
    // failure raised inside take the same way out. The handler gives the half-built library its
    // file reference, so that disposing of it closes the file, and stops the failure there: the
    // caller sees null.
    TRY {
        library = new CLibrary;
        library->ILibrary(name, vRefNum, dirID, volName, ref, menuID, nullptr);
        if (!library->ReadLibrary())
            Failure(memFullErr, 0);
        if (library->HasDebuggingBlocks()) {
            // Blocks with debugging only bring a notice; the library opens all the same.
            Str255 text, part;
            Message(text, kDebugTexts, 1);
            Append(text, name);
            Message(part, kDebugTexts, 4);
            Append(text, part);
            error(0, text, false);
        }
    } CATCH {
        failed = true;
        if (library != nullptr)
            library->refNum = ref;   // disposing closes the file
        __ForgetObject(library);
        NO_PROPAGATE;
    } ENDTRY
    if (failed)
        return nullptr;
    if (gLibs == nullptr) {
        gLibs = new CList;
        gLibs->IList();
    }
    // Done only after the block list has been read, so lookups in gLibs and the search for a free
    // menu id do not meet a half-built library.
    EnterInLibs(library);
    UpdateSharedLibraries();
    // The library's block types add their help topics.
    if (theHelpBox != nullptr) theHelpBox->Redo();
    return library;
}

// Creates an empty library file where the user says and opens it through OpenLibrary, so a new
// library gets the same checks, menu and list entry as any other. Null when the user cancels or
// the file cannot be made.
CLibrary* CLibsHandler::NewLibrary() {
    Str255 prompt, defaultName, name;
    GetIndString(prompt, kLibsHandlerMessages, kNewLibraryPrompt);
    GetIndString(defaultName, kLibraryNames, 3);
    int16_t vRefNum = 0;
    int32_t dirID = 0;
    if (!TheLibraryDialogs().ChooseNewLibraryFile(prompt, defaultName, &vRefNum, &dirID, name))
        return nullptr;
    if (name[0] > kMaxLibraryNameLength) {
        error(kErrLongName, nullptr, true);
        return nullptr;
    }
    Str255 volName;
    uint32_t free = 0, total = 0;
    int16_t v = 0;
    volName[0] = 0;
    HGetVInfo(vRefNum, volName, &v, &free, &total);
    // A free space of 0 is not taken at its word but replaced by a large figure, so it passes the
    // next test. Reported values from 1 to 99,999 bytes are refused.
    if (free < 1)
        free = 1000000000;
    if (free < 100000) {
        error(kErrNoSpace, nullptr, true);
        return nullptr;
    }
    // Removes a file already there under that name, so the new library starts empty. When there is
    // none the call fails, which does no harm and is not checked.
    HDelete(vRefNum, dirID, name);
    HCreate(vRefNum, dirID, name, kKorvanCreator, kLibraryType);
    HCreateResFile(vRefNum, dirID, name);
    // Shows the result of HCreateResFile, the last of the three calls. It also fails when the file
    // could not be created before it, so one test covers both steps.
    if (ResError() != noErr) {
        error(kErrCreate, nullptr, true);
        return nullptr;
    }
    fileGet where = {};
    where.vRefNum = vRefNum;
    where.dirID = dirID;
    std::memcpy(where.fileName, name, name[0] + 1u);
    std::memcpy(where.volName, volName, volName[0] + 1u);
    // With gAutoSearch on, OpenLibrary goes straight to the file just made instead of asking for
    // it. The old setting is put back after a normal return and in the failure handler alike, as a
    // failure would skip the line after ENDTRY.
    const Boolean search = gAutoSearch;
    gAutoSearch = true;
    CLibrary* library = nullptr;
    TRY {
        library = OpenLibrary(&where, nullptr, nullptr, true);
    } CATCH {
        gAutoSearch = search;
    } ENDTRY
    gAutoSearch = search;
    return library;
}

// Marks the libraries and block types in use, by one worksheet or, with `worksheet` null, by all
// open top-level ones. The marks stay in `inUse` and `usedFlag` for the caller, and
// CloseSelectedLibs relies on them. `list`, when given, must have room for kModelLibraries
// entries. The returned list, made only for `makeList`, is the caller's to dispose of, while the
// libraries in it still belong to gLibs.
CList* CLibsHandler::GetUsedLibsList(CWorkSht* worksheet, Boolean selectedOnly, fileGet* list, Boolean makeList,
                                     Boolean countOpenStructures) {
    const int32_t n = gLibs != nullptr ? gLibs->GetNumItems() : 0;
    for (int32_t i = 1; i <= n; ++i) {
        CLibrary* lib = static_cast<CLibrary*>(gLibs->NthItem(i));
        // Marks from an earlier scan are cleared before any object sets new ones; otherwise a
        // library once used would count as used for good.
        lib->inUse = 0;
        for (int32_t k = 1; k <= lib->blockList->GetNumItems(); ++k) {
            CVocab* v = static_cast<CVocab*>(lib->blockList->NthItem(k));
            // A block type whose structure is open in a window can count as used even if no
            // worksheet holds such a block.
            if (countOpenStructures && v->itsStructureDoc != nullptr) {
                v->usedFlag = 1;
                lib->inUse = 1;
            } else {
                v->usedFlag = 0;
            }
        }
    }
    // With `selectedOnly`, objects that are not selected add no marks. A null worksheet, or one
    // without an object list, is passed over.
    auto flag = [selectedOnly](CWorkSht* ws) {
        if (ws == nullptr || ws->objects == nullptr)
            return;
        for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i)
            if (CWorkShtObj* obj = static_cast<CWorkShtObj*>(ws->objects->NthItem(i)))
                if (!selectedOnly || obj->selected)
                    obj->FlagUsed();
    };
    if (worksheet != nullptr) {
        flag(worksheet);
    } else {
        if (CList* sheets = TheModelDocuments().OpenWorksheets())
            for (int32_t i = 1; i <= sheets->GetNumItems(); ++i) {
                CWorkSht* ws = static_cast<CWorkSht*>(sheets->NthItem(i));
                if (ws != nullptr && ws->IsTopLevel())
                    flag(ws);
            }
    }
    if (list != nullptr) {
        std::memset(list, 0, sizeof(fileGet) * kModelLibraries);
        // An entry's index is the library's position in gLibs less one, and unused libraries leave
        // zeroed gaps. With the first and third of three in use, list[0] and list[2] are filled
        // and list[1] stays empty. Libraries past kModelLibraries are left out.
        for (int32_t i = 1; i <= n && i <= kModelLibraries; ++i) {
            CLibrary* lib = static_cast<CLibrary*>(gLibs->NthItem(i));
            if (lib->inUse == 0)
                continue;
            fileGet& e = list[i - 1];
            e.vRefNum = lib->vRefNum;
            std::memcpy(e.volName, lib->volName, lib->volName[0] + 1u);
            e.dirID = lib->dirID;
            std::memcpy(e.fileName, lib->fileName, lib->fileName[0] + 1u);
        }
    }
    if (!makeList)
        return nullptr;
    // Unlike the array above, this list has no gaps and no upper limit. It is returned empty when
    // nothing is in use.
    CList* used = new CList;
    used->IList();
    for (int32_t i = 1; i <= n; ++i)
        if (CLibrary* lib = static_cast<CLibrary*>(gLibs->NthItem(i)); lib->inUse != 0)
            used->Append(lib);
    return used;
}

// Closes the selected libraries that nothing uses and returns how many were closed.
int32_t CLibsHandler::CloseSelectedLibs() {
    // Brings the marks up to date over all open top-level worksheets, and counts open structure
    // windows as use, since the loop trusts `inUse` alone.
    GetUsedLibsList(nullptr, false, nullptr, false, true);
    int32_t closed = 0;
    // `i` moves on only past a library that stays. After a removal the next library slides into
    // the same position, and stepping on would miss it.
    for (int32_t i = 1; gLibs != nullptr && i <= gLibs->GetNumItems();) {
        CLibrary* lib = static_cast<CLibrary*>(gLibs->NthItem(i));
        if (!lib->selected) {
            ++i;
            continue;
        }
        // A library in use is named in the error and left open, and the loop carries on with the
        // other selected ones.
        if (lib->inUse != 0) {
            Str255 text;
            CtoP(text, "\r        \"");
            Append(text, lib->fileName);
            Append(text, "\"");
            error(kErrInUse, text, false);
            ++i;
            continue;
        }
        // Taken out of gLibs before it is disposed of, so the list does not hold a pointer to an
        // object that is gone.
        gLibs->Remove(lib);
        lib->Dispose();
        ++closed;
        // Menu items follow list positions, so those after the closed library move up by one. With
        // three open and the second closed, the third goes from position 3 to 2 and its item from
        // 8 to 7.
        for (int32_t k = 1; k <= gLibs->GetNumItems(); ++k)
            static_cast<CLibrary*>(gLibs->NthItem(k))->menuItem = static_cast<int16_t>(k + 5);
    }
    // The closed libraries' topics leave the help window.
    if (closed > 0 && theHelpBox != nullptr) theHelpBox->Redo();
    return closed;
}
