// shell/RecentFiles.cpp
#include "shell/RecentFiles.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "framework/menus/CBartender.h"
#include "shell/CKorvanFile.h"
#include "shell/PStringOps.h"
#include "shell/Preferences.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/stdfile/StandardFile.h"
#include "toolbox/text/MacRoman.h"

namespace {

// Keeps a short list of files inside the preferences record and mirrors it in a menu. Each entry
// is spread over three parallel arrays there; Read gathers it by its number from 1 and Write puts
// it back. A change to the list first rewrites the entries and then calls Changed, which brings
// the menu and the preferences file into line. The menu code also remembers where the first item
// stood, so that items can return after the list was empty.
constexpr int32_t kReplySize = 266;
// A length byte and up to 255 characters.
constexpr int32_t kPathSize = 256;
constexpr int16_t kComparedCharacters = 25;

// The record's layout of a reply: good, copy, file type, folder reference, version, name.
void Unpack(const uint8_t* at, SFReply* r) {
    // Fields are copied one by one because the record is packed, while the compiler may pad
    // SFReply.
    r->good = at[0];
    r->copy = at[1];
    std::memcpy(&r->fType, at + 2, 4);
    std::memcpy(&r->vRefNum, at + 6, 2);
    std::memcpy(&r->version, at + 8, 2);
    // The name starts at 10 and takes 256 bytes, which gives the 266 of kReplySize.
    std::memcpy(r->fName, at + 10, 256);
}

void Pack(const SFReply& r, uint8_t* at) {
    at[0] = r.good;
    at[1] = r.copy;
    std::memcpy(at + 2, &r.fType, 4);
    std::memcpy(at + 6, &r.vRefNum, 2);
    std::memcpy(at + 8, &r.version, 2);
    std::memcpy(at + 10, r.fName, 256);
}

// One entry in its three places of the record.
struct Entry {
    SFReply reply;
    unsigned char path[kPathSize];
    int16_t volume;
};

uint8_t* Record() { return reinterpret_cast<uint8_t*>(*prefs); }

// Without the preferences (a program that has not read them) the list is empty.
Entry Read(int32_t entry) {
    Entry e{};
    if (prefs == nullptr || *prefs == nullptr) return e;
    // Entry 3 has i = 2: its reply lies 532 bytes into the replies, its path 512 into the paths,
    // its volume 4 into the volumes. The number is not checked here, so callers must pass 1 to 3.
    const int32_t i = entry - 1;
    Unpack(Record() + prefsfield::kRecentFiles + i * kReplySize, &e.reply);
    std::memcpy(e.path, Record() + prefsfield::kRecentPaths + i * kPathSize, kPathSize);
    std::memcpy(&e.volume, Record() + prefsfield::kRecentVolumes + i * 2, 2);
    return e;
}

void Write(int32_t entry, const Entry& e) {
    if (prefs == nullptr || *prefs == nullptr) return;
    const int32_t i = entry - 1;
    Pack(e.reply, Record() + prefsfield::kRecentFiles + i * kReplySize);
    std::memcpy(Record() + prefsfield::kRecentPaths + i * kPathSize, e.path, kPathSize);
    std::memcpy(Record() + prefsfield::kRecentVolumes + i * 2, &e.volume, 2);
}

void Changed() {
    // Both calls work from the record, so every Write must come before them.
    RecentFileListMenus();
    writePreferences();
}

}  // namespace

SFReply RecentFile(int32_t entry) { return Read(entry).reply; }

std::string RecentFilePath(int32_t entry) {
    const Entry e = Read(entry);
    return std::string(reinterpret_cast<const char*>(e.path + 1), e.path[0]);
}

int16_t RecentFileVolume(int32_t entry) { return Read(entry).volume; }

Boolean RecentFileMatches(const SFReply& entry, const SFReply& reply) {
    // The folder reference must agree too, so files of one name in two folders stay separate
    // entries.
    return myCompare(entry.fName, reply.fName, kComparedCharacters, false) && entry.vRefNum == reply.vRefNum;
}

Boolean CheckIfTopFile(const SFReply& reply) {
    if (prefs == nullptr) return false;
    for (int32_t entry = 1; entry <= kRecentFileCount; ++entry)
        if (RecentFileMatches(RecentFile(entry), reply)) {
            // A file already at the top needs no move, and so no menu update or write to disk.
            if (entry > 1) SwapRecentFileList(entry);
            return true;
        }
    return false;
}

void AddToRecentList(const SFReply& reply, int16_t vRefNum) {
    if (prefs == nullptr || CheckIfTopFile(reply)) return;
    // The lowest entry is filled first; the other order would copy entry 1 into both places.
    Write(3, Read(2));
    Write(2, Read(1));
    Entry top{};
    top.reply = reply;
    std::string path;
    // When no path can be made the file is still listed by its name, with an empty path.
    if (MacNameToPath(reply.vRefNum, 0, reply.fName, &path) != noErr) path.clear();
    if (path.size() > 255) path.resize(255);
    top.path[0] = static_cast<unsigned char>(path.size());
    std::memcpy(top.path + 1, path.data(), path.size());
    // Kept apart from the reply's folder reference, because InitRecentFileList needs the volume to
    // open the folder again.
    top.volume = vRefNum;
    Write(1, top);
    Changed();
}

void SwapRecentFileList(int32_t entry) {
    if (prefs == nullptr) return;
    // All three are read before the first Write, which would otherwise destroy an entry still to
    // be moved.
    const Entry one = Read(1), two = Read(2), three = Read(3);
    if (entry == 2) {
        Write(1, two);
        Write(2, one);
    } else if (entry == 3) {
        // A, B, C becomes C, A, B.
        Write(1, three);
        Write(2, one);
        Write(3, two);
    } else {
        return;
    }
    Changed();
}

void InitRecentFileList() {
    if (prefs == nullptr) return;
    for (int32_t entry = 1; entry <= kRecentFileCount; ++entry) {
        Entry e = Read(entry);
        if (e.path[0] == 0) continue;
        // The folder reference is made again from the folder part of the path, on the
        // volume the file lay on.
        const std::string path(reinterpret_cast<const char*>(e.path + 1), e.path[0]);
        const size_t slash = path.rfind('/');
        // "/Work/a.txt" gives "/Work" and "/a.txt" gives "/"; a path without a slash gives an
        // empty folder, and its entry is emptied below.
        const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
        int32_t dirID = 0;
        int16_t wd = 0;
        if (folder.empty() || DirIDForPath(folder, &dirID) != noErr ||
            OpenWD(e.volume, dirID, kKorvanWDProcID, &wd) != noErr || wd == 0) {
            // The empty name takes the entry out of the menu, and the empty path makes the next
            // start-up skip it.
            e.path[0] = 0;
            e.reply.fName[0] = 0;
        } else {
            e.reply.vRefNum = wd;
        }
        Write(entry, e);
    }
    Changed();
}

namespace {

// The folders of a file's path, innermost first.
std::vector<std::string> FoldersOf(const std::string& path) {
    std::vector<std::string> folders;
    size_t end = path.rfind('/');
    // "/Work/Maps/a.txt" gives "Maps", then "Work". The test for end > 0 stops at the leading
    // slash and keeps end - 1 from wrapping round.
    while (end != std::string::npos && end > 0) {
        const size_t start = path.rfind('/', end - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        folders.push_back(path.substr(from, end - from));
        if (start == std::string::npos) break;
        end = start;
    }
    return folders;
}

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // accented characters can have.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The folders (outermost first, each followed by '/') to show before an entry's name: none
// when no other entry has a file of that name, otherwise as many of the innermost as tell
// it from every such entry.
std::string FolderPrefix(int32_t entry, const std::string names[], const std::string paths[]) {
    // Here entries count from 0, as indexes into the two arrays.
    const std::vector<std::string> mine = FoldersOf(paths[entry]);
    size_t needed = 0;
    for (int32_t other = 0; other < kRecentFileCount; ++other) {
        if (other == entry || names[other].empty() || Lower(names[other]) != Lower(names[entry])) continue;
        const std::vector<std::string> theirs = FoldersOf(paths[other]);
        size_t same = 0;
        while (same < mine.size() && same < theirs.size() && mine[same] == theirs[same]) ++same;
        // "/Work/Maps/a.txt" against "/Home/Maps/a.txt" shares one folder, so two are needed and
        // the prefix is "Work/Maps/". The count cannot exceed the folders there are, and the
        // largest need among the other entries wins.
        needed = std::max(needed, std::min(same + 1, mine.size()));
    }
    std::string prefix;
    // Counts down because the folders are stored innermost first; they are converted to MacRoman
    // to suit the menu text.
    for (size_t i = needed; i > 0; --i) prefix += Utf8ToMacRoman(mine[i - 1]) + "/";
    return prefix;
}

// Where the recent files stand in their menu when none is there: after this item.
int16_t sRecentMenuID = 0, sAfterItem = -1;

}  // namespace

void RecentFileListMenus() {
    if (gBartender == nullptr || prefs == nullptr) return;
    // All names and paths are gathered first, since each label depends on the other entries.
    std::string names[kRecentFileCount], paths[kRecentFileCount];
    for (int32_t entry = 1; entry <= kRecentFileCount; ++entry) {
        const SFReply r = RecentFile(entry);
        names[entry - 1].assign(reinterpret_cast<const char*>(r.fName + 1), r.fName[0]);
        paths[entry - 1] = RecentFilePath(entry);
    }
    int16_t lastMenuID = 0, lastItem = -1;   // the last recent item still in the menu
    for (int32_t entry = 1; entry <= kRecentFileCount; ++entry) {
        const int32_t command = kFirstRecentFileCommand + entry - 1;
        int16_t menuID = 0, item = 0;
        MenuHandle menu = nullptr;
        gBartender->FindMenuItem(command, &menuID, &menu, &item);
        if (menu != nullptr && entry == 1) {
            sRecentMenuID = menuID;
            // Noted before the item can be removed below; item - 1 puts a later insertion back in
            // the same position.
            sAfterItem = static_cast<int16_t>(item - 1);
        }
        // An empty entry has no item: the menu shows only files that can be opened.
        if (names[entry - 1].empty()) {
            if (menu != nullptr) gBartender->RemoveMenuCmd(command);
            continue;
        }
        if (menu == nullptr) {
            // A new item follows the last recent item already handled, which keeps the menu in
            // list order; without one, the remembered place is used.
            const int16_t inMenu = lastItem >= 0 ? lastMenuID : sRecentMenuID;
            const int16_t after = lastItem >= 0 ? lastItem : sAfterItem;
            // Entry 1's item has not been seen yet, so there is no known place to insert.
            if (after < 0) continue;
            static const unsigned char kPlaceholder[] = {1, 'X'};
            gBartender->InsertMenuCmd(command, kPlaceholder, inMenu, after);
            // Looked up again to learn the new item's position, which the next entry may be
            // inserted after.
            gBartender->FindMenuItem(command, &menuID, &menu, &item);
            if (menu == nullptr) continue;
        }
        lastMenuID = menuID;
        lastItem = item;
        const std::string label = std::string(1, static_cast<char>('0' + entry)) + " " +
                                  FolderPrefix(entry - 1, names, paths) + names[entry - 1];
        Str255 text;
        // A Str255 holds its length in one byte, so a longer label is cut at its end.
        text[0] = static_cast<unsigned char>(std::min<size_t>(label.size(), 255));
        std::memcpy(text + 1, label.data(), text[0]);
        gBartender->SetCmdText(command, text);
    }
}
