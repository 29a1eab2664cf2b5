// shell/RecentFiles.cpp
#include "shell/RecentFiles.h"

#include <algorithm>
#include <cstring>

#include "framework/menus/CBartender.h"
#include "shell/CKorvanFile.h"
#include "shell/PStringOps.h"
#include "shell/Preferences.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/stdfile/StandardFile.h"

namespace {

constexpr int32_t kReplySize = 266;
constexpr int32_t kPathSize = 256;
constexpr int16_t kComparedCharacters = 25;

// The record's layout of a reply: good, copy, file type, folder reference, version, name.
void Unpack(const uint8_t* at, SFReply* r) {
    r->good = at[0];
    r->copy = at[1];
    std::memcpy(&r->fType, at + 2, 4);
    std::memcpy(&r->vRefNum, at + 6, 2);
    std::memcpy(&r->version, at + 8, 2);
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
    return myCompare(entry.fName, reply.fName, kComparedCharacters, false) && entry.vRefNum == reply.vRefNum;
}

Boolean CheckIfTopFile(const SFReply& reply) {
    if (prefs == nullptr) return false;
    for (int32_t entry = 1; entry <= kRecentFileCount; ++entry)
        if (RecentFileMatches(RecentFile(entry), reply)) {
            if (entry > 1) SwapRecentFileList(entry);
            return true;
        }
    return false;
}

void AddToRecentList(const SFReply& reply, int16_t vRefNum) {
    if (prefs == nullptr || CheckIfTopFile(reply)) return;
    Write(3, Read(2));
    Write(2, Read(1));
    Entry top{};
    top.reply = reply;
    std::string path;
    if (MacNameToPath(reply.vRefNum, 0, reply.fName, &path) != noErr) path.clear();
    if (path.size() > 255) path.resize(255);
    top.path[0] = static_cast<unsigned char>(path.size());
    std::memcpy(top.path + 1, path.data(), path.size());
    top.volume = vRefNum;
    Write(1, top);
    Changed();
}

void SwapRecentFileList(int32_t entry) {
    if (prefs == nullptr) return;
    const Entry one = Read(1), two = Read(2), three = Read(3);
    if (entry == 2) {
        Write(1, two);
        Write(2, one);
    } else if (entry == 3) {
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
        const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
        int32_t dirID = 0;
        int16_t wd = 0;
        if (folder.empty() || DirIDForPath(folder, &dirID) != noErr ||
            OpenWD(e.volume, dirID, kKorvanWDProcID, &wd) != noErr || wd == 0) {
            e.path[0] = 0;
            e.reply.fName[0] = 0;
        } else {
            e.reply.vRefNum = wd;
        }
        Write(entry, e);
    }
    Changed();
}

void RecentFileListMenus() {
    if (gBartender == nullptr || prefs == nullptr) return;
    for (int32_t entry = 1; entry <= kRecentFileCount; ++entry) {
        const SFReply r = RecentFile(entry);
        Str255 text;
        text[0] = 2;
        text[1] = static_cast<unsigned char>('0' + entry);
        text[2] = ' ';
        const int n = std::min<int>(r.fName[0], 253);
        std::memcpy(text + 3, r.fName + 1, n);
        text[0] = static_cast<unsigned char>(2 + n);
        gBartender->SetCmdText(kFirstRecentFileCommand + entry - 1, text);
    }
}
