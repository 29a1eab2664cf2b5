// toolbox/files/FinderInfo.cpp
#include "toolbox/files/FinderInfo.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "toolbox/files/DirectoryTable.h"
#include "toolbox/files/FileErrors.h"
#include "toolbox/files/MacNames.h"

namespace {

// The stored form of an FInfo, big-endian, 16 bytes; readers accept 8 or more.
constexpr size_t kStoredFInfoSize = 16;
// Eight bytes are just the type and the creator, the first two fields of the stored form.
constexpr size_t kStoredFInfoMinimum = 8;
// A side file larger than this is taken as damaged and ignored.
constexpr std::streamsize kSideFileLimit = 16 * 1024 * 1024;

// While true, reading and writing both pass over the extended attribute, so information kept there
// is not seen.
bool gSideFileOnly = false;

// Shifting instead of copying memory keeps the stored order the same on hosts of either byte
// order: 0x1234 is appended as 0x12, 0x34.
void PutBig16(std::string& out, uint16_t v) {
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v & 0xFF);
}
void PutBig32(std::string& out, uint32_t v) {
    PutBig16(out, static_cast<uint16_t>(v >> 16));
    PutBig16(out, static_cast<uint16_t>(v & 0xFFFF));
}
uint16_t GetBig16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t GetBig32(const unsigned char* p) { return (uint32_t{GetBig16(p)} << 16) | GetBig16(p + 2); }

// The order and offsets must match LoadFInfo, as files already on disk are read by them. Signed
// fields keep their bits through the casts: -1 is stored as FF FF and loads as -1 again.
std::string StoreFInfo(const FInfo& info) {
    std::string out;
    PutBig32(out, info.fdType);                                     //  0
    PutBig32(out, info.fdCreator);                                  //  4
    PutBig16(out, info.fdFlags);                                    //  8
    PutBig16(out, static_cast<uint16_t>(info.fdLocation.v));        // 10
    PutBig16(out, static_cast<uint16_t>(info.fdLocation.h));        // 12
    PutBig16(out, static_cast<uint16_t>(info.fdFldr));              // 14
    return out;
}

// size is at least kStoredFInfoMinimum; fields past it read as 0.
FInfo LoadFInfo(const unsigned char* p, size_t size) {
    unsigned char full[kStoredFInfoSize] = {};
    // Bytes past the sixteenth are ignored, so a longer stored value still loads by its first 16.
    std::copy(p, p + std::min(size, kStoredFInfoSize), full);
    FInfo info{};
    info.fdType = GetBig32(full + 0);
    info.fdCreator = GetBig32(full + 4);
    info.fdFlags = GetBig16(full + 8);
    info.fdLocation.v = static_cast<int16_t>(GetBig16(full + 10));
    info.fdLocation.h = static_cast<int16_t>(GetBig16(full + 12));
    info.fdFldr = static_cast<int16_t>(GetBig16(full + 14));
    return info;
}

// True when the file system offers no such attributes, the one kind of failure that sends a write
// to the side file. The two names may stand for the same number or for different ones, depending
// on the host.
bool NoAttributesHere(int err) { return err == ENOTSUP || err == EOPNOTSUPP; }

// The side file: records of a 16-bit big-endian name length, the UTF-8 name, and the
// 16-byte stored FInfo.
struct SideEntry {
    std::string hostName;
    // Exactly kStoredFInfoSize bytes. The side file keeps no length for this part, so another size
    // would shift each record after it.
    std::string stored;
};

// Gives an empty list when the file is missing or can't be opened, the same as when no entries are
// kept.
std::vector<SideEntry> ReadSideFile(const std::string& folder) {
    std::vector<SideEntry> entries;
    std::ifstream in(JoinPath(folder, kFinderInfoSideFile), std::ios::binary);
    if (!in) return entries;
    std::string data;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (static_cast<std::streamsize>(data.size()) > kSideFileLimit) return entries;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    size_t at = 0;
    // The loop condition guarantees the two length bytes, and the check inside guarantees the rest
    // of the record before it is cut out. A name of 5 bytes makes a record of 2 + 5 + 16 = 23
    // bytes, so the next one starts 23 further on.
    while (at + 2 <= data.size()) {
        const size_t nameLength = GetBig16(bytes + at);
        if (at + 2 + nameLength + kStoredFInfoSize > data.size()) break;   // damaged tail
        entries.push_back({data.substr(at + 2, nameLength), data.substr(at + 2 + nameLength, kStoredFInfoSize)});
        at += 2 + nameLength + kStoredFInfoSize;
    }
    return entries;
}

// Writes the full list, replacing what was there. An empty list removes the side file instead, and
// one that is already gone counts as success.
OSErr WriteSideFile(const std::string& folder, const std::vector<SideEntry>& entries) {
    const std::string path = JoinPath(folder, kFinderInfoSideFile);
    if (entries.empty()) {
        if (unlink(path.c_str()) != 0 && errno != ENOENT) return MacErrorFromErrno(errno);
        return noErr;
    }
    std::string data;
    for (const SideEntry& e : entries) {
        PutBig16(data, static_cast<uint16_t>(e.hostName.size()));
        data += e.hostName;
        data += e.stored;
    }
    // Written aside and renamed over, so that a failed write leaves the old file whole.
    const std::string temporary = path + ".new";
    {
        // The inner block closes the stream before the rename below.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return MacErrorFromErrno(errno ? errno : EACCES);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        // The stream buffers its output, so a full disk may show only once it is flushed; the
        // state has to be tested after this and before the old file is replaced.
        out.flush();
        if (!out) {
            unlink(temporary.c_str());
            return dskFulErr;
        }
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        // Saved first, because unlink may change errno.
        const int err = errno;
        unlink(temporary.c_str());
        return MacErrorFromErrno(err);
    }
    return noErr;
}

std::vector<SideEntry>::iterator FindSideEntry(std::vector<SideEntry>& entries, const std::string& hostName) {
    return std::find_if(entries.begin(), entries.end(), [&](const SideEntry& e) { return e.hostName == hostName; });
}

// Reads the folder's whole side file, changes one entry and writes it all back. An entry already
// there is overwritten in place, so the name gets no second record.
OSErr PutSideEntry(const std::string& path, const std::string& stored) {
    const std::string folder = ParentPath(path);
    std::vector<SideEntry> entries = ReadSideFile(folder);
    auto found = FindSideEntry(entries, LeafName(path));
    if (found != entries.end()) found->stored = stored;
    else entries.push_back({LeafName(path), stored});
    return WriteSideFile(folder, entries);
}

// Takes the entry out of the side file; false when there was none.
bool TakeSideEntry(const std::string& path, std::string* stored) {
    const std::string folder = ParentPath(path);
    std::vector<SideEntry> entries = ReadSideFile(folder);
    auto found = FindSideEntry(entries, LeafName(path));
    if (found == entries.end()) return false;
    // Copied out before the erase, which invalidates found. A null stored just drops the entry.
    if (stored) *stored = found->stored;
    entries.erase(found);
    WriteSideFile(folder, entries);
    return true;
}

}  // namespace

// The fallback when nothing is stored. ".profile" comes out invisible with type and creator both
// kUnknownType, and "a.txt" gets its type from the extension map with no flags set.
FInfo DerivedFinderInfo(const std::string& hostName) {
    FInfo info{};
    info.fdType = FileTypeForName(hostName);
    info.fdCreator = kUnknownType;
    if (!hostName.empty() && hostName[0] == '.') info.fdFlags = kIsInvisible;
    return info;
}

// Tries the attribute, then the side file, then the name, and the first that answers wins. A file
// without stored information therefore still gives noErr, with derived values.
OSErr ReadFinderInfo(const std::string& path, FInfo* info) {
    if (!gSideFileOnly) {
        // Room for four times the stored size, 64 bytes. A longer value fails with ERANGE, and one
        // shorter than 8 bytes is passed over too; in both cases the side file is asked next.
        unsigned char stored[kStoredFInfoSize * 4];
        const ssize_t n = getxattr(path.c_str(), kFinderInfoAttribute, stored, sizeof stored);
        if (n >= static_cast<ssize_t>(kStoredFInfoMinimum)) {
            *info = LoadFInfo(stored, static_cast<size_t>(n));
            return noErr;
        }
        // ENODATA: none kept, ERANGE: not ours; both fall through to the other sources.
        if (n < 0 && errno != ENODATA && errno != ERANGE && !NoAttributesHere(errno))
            return MacErrorFromErrno(errno);
    }
    std::vector<SideEntry> entries = ReadSideFile(ParentPath(path));
    auto found = FindSideEntry(entries, LeafName(path));
    if (found != entries.end()) {
        *info = LoadFInfo(reinterpret_cast<const unsigned char*>(found->stored.data()), found->stored.size());
        return noErr;
    }
    *info = DerivedFinderInfo(LeafName(path));
    return noErr;
}

// The side file is used just where attributes are unsupported or switched off; other failures,
// such as a refused permission, go back to the caller. An older side entry may stay behind after
// the attribute is written, but ReadFinderInfo asks the attribute first.
OSErr WriteFinderInfo(const std::string& path, const FInfo& info) {
    const std::string stored = StoreFInfo(info);
    if (!gSideFileOnly) {
        if (setxattr(path.c_str(), kFinderInfoAttribute, stored.data(), stored.size(), 0) == 0) return noErr;
        if (!NoAttributesHere(errno)) return MacErrorFromErrno(errno);
    }
    return PutSideEntry(path, stored);
}

// Just the side entry needs moving, since an extended attribute belongs to the file and goes along
// with a rename. The entry is taken out and written back before PutSideEntry reads, which matters
// when both paths share a folder and so a side file. Without an entry nothing is written.
void MoveFinderInfo(const std::string& oldPath, const std::string& newPath) {
    std::string stored;
    if (TakeSideEntry(oldPath, &stored)) PutSideEntry(newPath, stored);
}

// Keeps a later file of the same name from picking up this one's side entry. Taking out the last
// entry also removes the side file.
void ForgetFinderInfo(const std::string& path) { TakeSideEntry(path, nullptr); }

void UseFinderInfoSideFileOnly(bool sideFileOnly) { gSideFileOnly = sideFileOnly; }
