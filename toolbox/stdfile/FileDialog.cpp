// toolbox/stdfile/FileDialog.cpp
// The file dialog's modal loop. One dialog runs at a time (it is modal), so the session
// lives in one file-level pointer that the item procedures and the event filter read.
#include "toolbox/stdfile/FileDialog.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/display/DisplayBackend.h"
#include "toolbox/lists/Lists.h"
#include "toolbox/dialogs/DialogPlacement.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/text/MacRoman.h"

namespace stdfile {
namespace {

constexpr int16_t kScrollBarWidth = 16;
constexpr char kUpArrow = 0x1E;
constexpr char kDownArrow = 0x1F;

struct Entry {
    Str255 name;
    bool folder;
    int32_t dirID;      // a folder's own id
    OSType type;
    uint16_t flags;
};

struct Session {
    const FileDialogOptions* options = nullptr;
    DialogPtr dialog = nullptr;
    ListHandle list = nullptr;
    Rect listBox{};
    int16_t listItem = 0;
    int16_t pathItem = 0;
    int32_t dirID = 0;
    Str255 folderName{};
    std::vector<Entry> entries;
    bool doubleClick = false;
    std::string typed;          // the keys of a type-select, while they come quickly
    uint32_t lastKeyTime = 0;
    bool pathEntry = false;     // a path is being typed (opening): it shows in the folder line
    std::string typedPath;      // Mac Roman
    bool typedChosen = false;   // Return took the typed path's file
    Entry typedEntry{};
    int32_t typedDirID = 0;
};

Session* gSession = nullptr;

void CopyPString(unsigned char* to, ConstStr255Param from) {
    if (!from) {
        to[0] = 0;
        return;
    }
    std::memcpy(to, from, static_cast<size_t>(from[0]) + 1);
}

bool Wanted(const FileDialogOptions& o, CInfoPBRec& pb) {
    const OSType type = pb.hFileInfo.ioFlFndrInfo.fdType;
    if (o.numTypes >= 0 && o.typeList) {
        bool listed = false;
        for (int i = 0; i < o.numTypes && !listed; ++i) listed = o.typeList[i] == type;
        if (!listed) return false;
    }
    if (o.mode == Mode::put) return true;
    return !(o.fileFilter && o.fileFilter(&pb));
}

// The folder's visible entries the dialog offers, in the File Manager's name order.
std::vector<Entry> ReadFolder(const FileDialogOptions& o, int32_t dirID) {
    std::vector<Entry> entries;
    for (int16_t index = 1; index > 0; ++index) {
        Entry e{};
        CInfoPBRec pb{};
        pb.hFileInfo.ioNamePtr = e.name;
        pb.hFileInfo.ioVRefNum = kHostVRefNum;
        pb.hFileInfo.ioFDirIndex = index;
        pb.hFileInfo.ioDirID = dirID;
        if (PBGetCatInfoSync(&pb) != noErr) break;
        // Names starting with a point are hidden on this system, whatever Finder flags
        // the file carries.
        if (e.name[0] > 0 && e.name[1] == '.') continue;
        e.folder = (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) != 0;
        if (e.folder) {
            if (pb.dirInfo.ioDrUsrWds.frFlags & kIsInvisible) continue;
            e.dirID = pb.dirInfo.ioDrDirID;
        } else {
            const FInfo& info = pb.hFileInfo.ioFlFndrInfo;
            if ((info.fdFlags & kIsInvisible) || info.fdType == kContainerFolderAliasType) continue;
            e.type = info.fdType;
            e.flags = info.fdFlags;
            if (!Wanted(o, pb)) continue;
            pb.hFileInfo.ioNamePtr = e.name;     // a filter may have pointed it elsewhere
        }
        entries.push_back(e);
    }
    return entries;
}

// The folder's own name and its parent (0 for the root).
int32_t FolderInfo(int32_t dirID, Str255 name) {
    CInfoPBRec pb{};
    name[0] = 0;
    pb.dirInfo.ioNamePtr = name;
    pb.dirInfo.ioVRefNum = kHostVRefNum;
    pb.dirInfo.ioFDirIndex = -1;
    pb.dirInfo.ioDrDirID = dirID;
    if (PBGetCatInfoSync(&pb) != noErr) return 0;
    return dirID == fsRtDirID ? 0 : pb.dirInfo.ioDrParID;
}

void DrawPath(DialogPtr dialog, DialogItemIndex item) {
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(dialog, item, &type, &h, &box);
    EraseRect(&box);
    Str255 text;
    if (gSession->pathEntry) {
        // The typed path with a caret, its start cut off until it fits.
        std::string shown = gSession->typedPath + "_";
        if (shown.size() > 255) shown.erase(0, shown.size() - 255);
        for (;;) {
            text[0] = static_cast<unsigned char>(shown.size());
            std::memcpy(text + 1, shown.data(), shown.size());
            if (shown.size() <= 1 || StringWidth(text) <= box.right - box.left - 4) break;
            shown.erase(0, 1);
        }
    } else {
        // The name cut from the end until it fits the item.
        CopyPString(text, gSession->folderName);
        while (text[0] > 0 && StringWidth(text) > box.right - box.left - 4) --text[0];
    }
    MoveTo(static_cast<int16_t>(box.left + 2), static_cast<int16_t>(box.bottom - 5));
    DrawString(text);
    MoveTo(box.left, static_cast<int16_t>(box.bottom - 1));
    LineTo(box.right, static_cast<int16_t>(box.bottom - 1));
}

void DrawList(DialogPtr, DialogItemIndex) {
    FrameRect(&gSession->listBox);
    LUpdate(nullptr, gSession->list);
}

int SelectedRow(const Session& s) {
    Cell c{0, 0};
    return LGetSelect(true, &c, s.list) ? c.v : -1;
}

ControlHandle ButtonOf(DialogPtr d, int16_t item) {
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(d, item, &type, &h, &box);
    return (type & ~itemDisable) == (ctrlItem + btnCtrl) ? reinterpret_cast<ControlHandle>(h) : nullptr;
}

// Open answers only with a selection; Up only below the root.
void UpdateButtons(Session& s) {
    const bool get = s.options->mode == Mode::get;
    if (get)
        if (ControlHandle open = ButtonOf(s.dialog, getOpen)) HiliteControl(open, SelectedRow(s) >= 0 ? 0 : 255);
    if (ControlHandle up = ButtonOf(s.dialog, get ? getParent : putParent))
        HiliteControl(up, s.dirID == fsRtDirID ? 255 : 0);
}

void ShowFolder(Session& s, int32_t dirID) {
    s.dirID = dirID;
    FolderInfo(dirID, s.folderName);
    s.entries = ReadFolder(*s.options, dirID);
    LSetDrawingMode(false, s.list);
    LDelRow(0, 0, s.list);
    LAddRow(static_cast<int16_t>(std::min<size_t>(s.entries.size(), INT16_MAX)), 0, s.list);
    for (size_t i = 0; i < s.entries.size() && i < INT16_MAX; ++i) {
        const Entry& e = s.entries[i];
        // Folders show with a trailing slash, as file listings on this system do.
        unsigned char text[257];
        std::memcpy(text, e.name + 1, e.name[0]);
        int16_t length = e.name[0];
        if (e.folder) text[length++] = '/';
        LSetCell(text, length, Cell{static_cast<int16_t>(i), 0}, s.list);
    }
    LSetDrawingMode(true, s.list);
    DrawPath(s.dialog, s.pathItem);
    FrameRect(&s.listBox);
    UpdateButtons(s);
}

void GoUp(Session& s) {
    Str255 name;
    if (const int32_t parent = FolderInfo(s.dirID, name); parent >= fsRtDirID) ShowFolder(s, parent);
}

// Typing selects the first entry whose name is not before the keys typed, ignoring case,
// as the list is sorted; a pause of a second starts a new name.
void TypeSelect(Session& s, char key, uint32_t when) {
    constexpr uint32_t kTypeSelectPause = 60;
    if (when - s.lastKeyTime > kTypeSelectPause) s.typed.clear();
    s.lastKeyTime = when;
    s.typed += static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
    for (size_t i = 0; i < s.entries.size() && i < INT16_MAX; ++i) {
        const Entry& e = s.entries[i];
        std::string name(reinterpret_cast<const char*>(e.name + 1), e.name[0]);
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (name.compare(0, s.typed.size(), s.typed) >= 0) {
            LSetSelect(true, Cell{static_cast<int16_t>(i), 0}, s.list);
            LAutoScroll(s.list);
            return;
        }
    }
}

void MoveSelection(Session& s, int delta) {
    if (s.entries.empty()) return;
    const int row = SelectedRow(s);
    const int next = std::clamp(row < 0 ? 0 : row + delta, 0, static_cast<int>(s.entries.size()) - 1);
    LSetSelect(true, Cell{static_cast<int16_t>(next), 0}, s.list);
    LAutoScroll(s.list);
}

std::string TypedPath(const Session& s, const std::string& utf8);
void ShowFolder(Session& s, int32_t dirID);

void RedrawPath(Session& s) {
    GrafPtr saved;
    GetPort(&saved);
    SetPort(s.dialog);
    DrawPath(s.dialog, s.pathItem);
    SetPort(saved);
}

// Opening: "/" or "~" typed (not within a type-select) starts a path, shown in the folder
// line; Return goes to the folder it names, or opens the file when the dialog lists its
// kind; Escape or erasing it all gives the folder line back. Answers true when the key was
// the path's.
bool TypePath(Session& s, const EventRecord& e, DialogItemIndex* item) {
    const uint8_t ch = static_cast<uint8_t>(e.message & charCodeMask);
    const uint8_t key = static_cast<uint8_t>((e.message & keyCodeMask) >> 8);
    if (e.modifiers & cmdKey) return false;
    if (!s.pathEntry) {
        const bool quick = e.when - s.lastKeyTime <= 60 && !s.typed.empty();
        if ((ch != '/' && ch != '~') || quick) return false;
        s.pathEntry = true;
        s.typedPath.clear();
    }
    *item = s.listItem;
    if (key == kVKEscape || ch == 0x1B) {
        s.pathEntry = false;
    } else if (ch == 0x08) {
        if (!s.typedPath.empty()) s.typedPath.pop_back();
        if (s.typedPath.empty()) s.pathEntry = false;
    } else if (ch == '\r' || ch == 0x03) {
        const std::string path = TypedPath(s, MacRomanToUtf8(s.typedPath));
        std::error_code ec;
        int32_t dirID = 0;
        if (!path.empty() && std::filesystem::is_directory(path, ec) && DirIDForPath(path, &dirID) == noErr) {
            s.pathEntry = false;
            ShowFolder(s, dirID);
            return true;
        }
        const std::filesystem::path p(path);
        const std::string leaf = Utf8ToMacRoman(p.filename().string());
        if (!path.empty() && DirIDForPath(p.parent_path().string(), &dirID) == noErr)
            for (const Entry& entry : ReadFolder(*s.options, dirID))
                if (!entry.folder && entry.name[0] == leaf.size() &&
                    std::memcmp(entry.name + 1, leaf.data(), leaf.size()) == 0) {
                    s.typedChosen = true;
                    s.typedEntry = entry;
                    s.typedDirID = dirID;
                    *item = getOpen;
                    return true;
                }
        SysBeep(1);   // no such folder, or not a file this dialog opens
        return true;
    } else if (ch >= 0x20 && ch != 0x7F) {
        s.typedPath += static_cast<char>(ch);
    } else {
        return true;   // arrows and the like do nothing while a path is typed
    }
    RedrawPath(s);
    return true;
}

Boolean Filter(DialogPtr d, EventRecord* e, DialogItemIndex* item) {
    Session& s = *gSession;
    if (s.options->filterProc && s.options->filterProc(d, e, item)) return true;
    if (e->what == mouseDown) {
        GrafPtr saved;
        GetPort(&saved);
        SetPort(d);
        Point p = e->where;
        GlobalToLocal(&p);
        const bool inList = PtInRect(p, &s.listBox);
        if (inList) s.doubleClick = LClick(p, e->modifiers, s.list);
        SetPort(saved);
        if (inList) {
            *item = s.listItem;
            return true;
        }
    }
    if (e->what == keyDown && s.options->mode == Mode::get && TypePath(s, *e, item)) return true;
    if (e->what == keyDown && s.options->mode == Mode::get) {
        const char key = static_cast<char>(e->message & charCodeMask);
        if (key == kUpArrow || key == kDownArrow) {
            MoveSelection(s, key == kUpArrow ? -1 : 1);
            *item = s.listItem;
            return true;
        }
        if (static_cast<unsigned char>(key) >= 0x20 && key != 0x7F && !(e->modifiers & cmdKey)) {
            TypeSelect(s, key, e->when);
            *item = s.listItem;
            return true;
        }
    }
    return false;
}

// The folder the dialog opens in: the last one used while it still exists, else the
// current folder.
int32_t StartFolder() {
    const int32_t last = LMGetCurDirStore();
    if (last >= fsRtDirID && !PathForDirID(kHostVRefNum, last).empty()) return last;
    int16_t vRefNum = 0;
    int32_t dirID = fsRtDirID;
    if (HGetVol(nullptr, &vRefNum, &dirID) != noErr) dirID = fsRtDirID;
    return dirID;
}

// A typed path, as the host's file dialogs take one: absolute, from the home folder with
// "~", or relative to the folder the dialog shows. Answers the host path, or empty when
// the text is a plain name.
std::string TypedPath(const Session& s, const std::string& utf8) {
    if (utf8.find('/') == std::string::npos && utf8 != "~") return {};
    std::filesystem::path path;
    if (utf8[0] == '~' && (utf8.size() == 1 || utf8[1] == '/')) {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == 0) return {};
        path = std::filesystem::path(home) / (utf8.size() > 2 ? utf8.substr(2) : std::string());
    } else if (utf8[0] == '/') {
        path = utf8;
    } else {
        path = std::filesystem::path(PathForDirID(kHostVRefNum, s.dirID)) / utf8;
    }
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

void SetNameField(Session& s, ConstStr255Param name) {
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(s.dialog, putName, &type, &h, &box);
    SetDialogItemText(h, name);
    SelectDialogItemText(s.dialog, putName, 0, 32767);
}

// Saving: the name typed is a plain name in the folder shown, or a path to the file (or
// to a folder, which the dialog then shows). An existing file is replaced only when the
// user agrees. Answers whether the dialog ends with this name.
bool AcceptName(Session& s, FileDialogAnswer& answer) {
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(s.dialog, putName, &type, &h, &box);
    Str255 name;
    GetDialogItemText(h, name);
    int32_t dirID = s.dirID;
    const std::string typed =
        MacRomanToUtf8(std::string_view(reinterpret_cast<const char*>(name + 1), name[0]));
    if (const std::string path = TypedPath(s, typed); !path.empty()) {
        int32_t folder = 0;
        std::error_code ec;
        if (typed.back() == '/' || std::filesystem::is_directory(path, ec)) {
            if (DirIDForPath(path, &folder) != noErr) {
                SysBeep(1);
                return false;
            }
            ShowFolder(s, folder);
            SetNameField(s, s.options->origName != nullptr ? s.options->origName : reinterpret_cast<ConstStr255Param>("\0"));
            return false;
        }
        const std::filesystem::path p(path);
        const std::string leaf = Utf8ToMacRoman(p.filename().string());
        if (leaf.empty() || leaf.size() > 255 || DirIDForPath(p.parent_path().string(), &folder) != noErr) {
            SysBeep(1);   // no such folder
            return false;
        }
        dirID = folder;
        name[0] = static_cast<unsigned char>(leaf.size());
        std::memcpy(name + 1, leaf.data(), leaf.size());
    }
    // A colon would make the name a path of the other kind.
    const bool plain = name[0] > 0 && std::find(name + 1, name + 1 + name[0], ':') == name + 1 + name[0];
    FSSpec fsSpec;
    const OSErr err = plain ? FSMakeFSSpec(kHostVRefNum, dirID, name, &fsSpec) : OSErr{bdNamErr};
    if (err != noErr && err != fnfErr) {
        SysBeep(1);
        return false;
    }
    bool replacing = false;
    if (err == noErr) {
        CInfoPBRec pb{};
        Str255 found;
        CopyPString(found, name);
        pb.hFileInfo.ioNamePtr = found;
        pb.hFileInfo.ioVRefNum = kHostVRefNum;
        pb.hFileInfo.ioDirID = dirID;
        if (PBGetCatInfoSync(&pb) == noErr && (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask)) {
            SysBeep(1);
            return false;
        }
        ParamText(name, nullptr, nullptr, nullptr);
        if (CautionAlert(sfReplaceAlertID, nullptr) != 2) return false;
        replacing = true;
    }
    answer.good = true;
    answer.dirID = dirID;
    CopyPString(answer.name, name);
    answer.replacing = replacing;
    return true;
}

}  // namespace

FileDialogAnswer RunFileDialog(const FileDialogOptions& options) {
    FileDialogAnswer answer;
    const bool get = options.mode == Mode::get;
    GrafPtr savedPort;
    GetPort(&savedPort);
    DialogPtr d = GetNewDialog(options.dlgID, nullptr, reinterpret_cast<WindowPtr>(intptr_t{-1}));
    if (!d || CountDITL(d) < (get ? getNmList : putNmList)) {
        if (d) DisposeDialog(d);
        SysBeep(1);
        return answer;
    }
    Session s;
    s.options = &options;
    s.dialog = d;
    s.listItem = get ? getNmList : putNmList;
    s.pathItem = get ? getPath : putPath;
    Session* outer = gSession;
    gSession = &s;

    ShowDialogAt(d, options.where);
    SetPort(d);
    SetDialogDefaultItem(d, get ? getOpen : putSave);
    SetDialogCancelItem(d, get ? getCancel : putCancel);

    DialogItemType type;
    Handle h;
    GetDialogItem(d, s.listItem, &type, &h, &s.listBox);
    SetDialogItem(d, s.listItem, userItem, reinterpret_cast<Handle>(DrawList), &s.listBox);
    Rect box;
    GetDialogItem(d, s.pathItem, &type, &h, &box);
    SetDialogItem(d, s.pathItem, userItem | itemDisable, reinterpret_cast<Handle>(DrawPath), &box);
    // The cells inside the frame, the scroll bar along its right side.
    Rect view = s.listBox;
    InsetRect(&view, 1, 1);
    view.right = static_cast<int16_t>(s.listBox.right - kScrollBarWidth);
    const ListBounds none{0, 0, 0, 1};
    s.list = LNew(&view, &none, Point{0, 0}, 0, d, true, false, false, true);
    if (!s.list) {
        gSession = outer;
        DisposeDialog(d);
        SetPort(savedPort);
        SysBeep(1);
        return answer;
    }
    (*s.list)->selFlags = lOnlyOne;

    if (!get) {
        GetDialogItem(d, putPrompt, &type, &h, &box);
        if (options.prompt) SetDialogItemText(h, options.prompt);
        GetDialogItem(d, putName, &type, &h, &box);
        Str255 name;
        CopyPString(name, options.origName);
        SetDialogItemText(h, name);
        SelectDialogItemText(d, putName, 0, 32767);
    }
    ShowFolder(s, StartFolder());
    if (options.dlgHook) options.dlgHook(sfHookFirstItem, d);

    for (bool done = false; !done;) {
        s.doubleClick = false;
        const DialogItemIndex defaultItem = get ? getOpen : putSave;
        DialogItemIndex item = 0;
        ModalDialog(Filter, &item);
        if (options.dlgHook) item = options.dlgHook(item, d);
        const int row = SelectedRow(s);
        const Entry* chosen = row >= 0 && row < static_cast<int>(s.entries.size()) ? &s.entries[row] : nullptr;
        // Going into a folder replaces the entries, and `chosen` with them.
        const bool chosenFolder = chosen && chosen->folder;
        if (get && s.typedChosen) {
            answer.good = true;
            answer.dirID = s.typedDirID;
            CopyPString(answer.name, s.typedEntry.name);
            answer.type = s.typedEntry.type;
            answer.flags = s.typedEntry.flags;
            done = true;
        } else if (get) {
            if (item == getCancel) {
                done = true;
            } else if (item == getParent) {
                GoUp(s);
            } else if (item == getOpen || (item == getNmList && s.doubleClick)) {
                if (chosen && chosen->folder) {
                    ShowFolder(s, chosen->dirID);
                } else if (chosen) {
                    answer.good = true;
                    answer.dirID = s.dirID;
                    CopyPString(answer.name, chosen->name);
                    answer.type = chosen->type;
                    answer.flags = chosen->flags;
                    done = true;
                }
            } else if (item == getNmList) {
                UpdateButtons(s);
            }
        } else {
            if (item == putCancel) {
                done = true;
            } else if (item == putParent) {
                GoUp(s);
            } else if (item == putNmList) {
                // Only folders can be chosen here: a double-click goes into one.
                if (chosen && !chosen->folder)
                    LSetSelect(false, Cell{static_cast<int16_t>(row), 0}, s.list);
                else if (chosen && s.doubleClick)
                    ShowFolder(s, chosen->dirID);
            } else if (item == putSave) {
                if (chosen && chosen->folder)
                    ShowFolder(s, chosen->dirID);
                else
                    done = AcceptName(s, answer);
            }
        }
        // Without a screen, a played-out script keeps answering the default item; when
        // that cannot end the dialog, nobody else can, so it ends as cancelled.
        EventRecord probe;
        if (!done && item == defaultItem && !host::Display().Live() && !chosenFolder &&
            !EventAvail(keyDownMask | mDownMask, &probe))
            done = true;
    }

    LDispose(s.list);
    DisposeDialog(d);
    gSession = outer;
    SetPort(savedPort);
    if (answer.good) {
        LMSetCurDirStore(answer.dirID);
        LMSetSFSaveDisk(static_cast<int16_t>(-kHostVRefNum));
    }
    return answer;
}

}  // namespace stdfile
