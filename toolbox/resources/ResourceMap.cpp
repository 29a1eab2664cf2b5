// toolbox/resources/ResourceMap.cpp
// The stored layout of a resource file, big-endian:
//   header (16 bytes): data offset, map offset, data length, map length (32 bits each);
//   240 bytes of system and application data, kept as they were;
//   data area: per resource a 32-bit length and that many bytes;
//   map: a copy of the header (16), next-map handle (4), file refnum (2), file
//   attributes (2), type list offset (2), name list offset (2), then the type list
//   (count - 1, then 8-byte entries: type, count - 1, reference list offset from the
//   type list), the reference lists (12-byte entries: id, name offset or -1, attributes
//   byte and 24-bit data offset, 4-byte handle) and the name list (length-prefixed).
// Every offset is computed in 64 bits and checked before it is used.
#include "toolbox/resources/ResourceMap.h"
#include "toolbox/resources/Resources.h"

#include <algorithm>

namespace resmap {

namespace {

constexpr uint64_t kHeaderSize = 16;
constexpr uint64_t kHeaderPadSize = 240;
// Covers the map up to its two list offsets. The type count that follows isn't included, hence the
// separate + 2 in the sums below.
constexpr uint64_t kMapHeaderSize = 28;
constexpr uint64_t kTypeEntrySize = 8;
constexpr uint64_t kRefEntrySize = 12;
constexpr uint16_t kNoName = 0xFFFF;

uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
uint32_t Get24(const uint8_t* p) {
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}
// Each byte is widened to uint32_t first, as a byte of 0x80 or more shifted by 24 would not fit an
// int.
uint32_t Get32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void Put8(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
}
void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x >> 8));
    v.push_back(static_cast<uint8_t>(x));
}
// The Put functions drop the bits above their width, so the low 16 can go through Put16: 0x012345
// gives 01 23 45.
void Put24(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x >> 16));
    Put16(v, x);
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x >> 16);
    Put16(v, x);
}
// Overwrites four bytes that must already be there; it fills the headers once the lengths are
// known.
void Set32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    v[at] = static_cast<uint8_t>(x >> 24);
    v[at + 1] = static_cast<uint8_t>(x >> 16);
    v[at + 2] = static_cast<uint8_t>(x >> 8);
    v[at + 3] = static_cast<uint8_t>(x);
}

// A stored count-minus-one word: 0xFFFF stands for none.
uint64_t CountFromWord(uint16_t w) {
    // A word of 0 means one item, 2 means three, and 0xFFFF none.
    return w == 0xFFFF ? 0 : uint64_t{w} + 1;
}

}  // namespace

ResTypeList* ResFile::FindType(ResType type) const {
    for (const auto& t : types)
        if (t->type == type) return t.get();
    return nullptr;
}

// An id is unique only within its type, so both are needed; the first match is answered.
ResEntry* ResFile::Find(ResType type, int16_t id) const {
    if (ResTypeList* t = FindType(type))
        for (const auto& e : t->entries)
            if (e->id == id) return e.get();
    return nullptr;
}

// A map that doesn't fit its bounds fails the whole file, while bad data only marks its own entry
// as damaged. The types are collected apart and file is filled in at the end, so after an error it
// is as it was.
OSErr ParseResourceFile(std::vector<uint8_t> image, ResFile& file) {
    if (image.empty()) return eofErr;
    const uint64_t size = image.size();
    if (size < kHeaderSize) return mapReadErr;
    const uint8_t* img = image.data();
    const uint64_t dataOffset = Get32(img + 0);
    const uint64_t mapOffset = Get32(img + 4);
    const uint64_t dataLength = Get32(img + 8);
    const uint64_t mapLength = Get32(img + 12);
    // In 32 bits an offset of 0xFFFFFFF0 and a length of 0x20 would add up to 0x10 and pass; in 64
    // bits the sum exceeds the size and is refused.
    if (dataOffset < kHeaderSize || dataOffset + dataLength > size) return mapReadErr;
    if (mapOffset < kHeaderSize || mapOffset + mapLength > size) return mapReadErr;
    // 30 bytes is the least a map can have, and it also makes the fixed reads at 22 to 27 stay
    // inside.
    if (mapLength < kMapHeaderSize + 2) return mapReadErr;

    const uint8_t* map = img + mapOffset;
    const uint16_t fileAttrs = Get16(map + 22);         // 22
    const uint64_t typeListOffset = Get16(map + 24);    // 24
    const uint64_t nameListOffset = Get16(map + 26);    // 26
    // A name list that starts right at the end of the map is allowed, as a file may have no names.
    if (typeListOffset + 2 > mapLength || nameListOffset > mapLength) return mapReadErr;
    const uint64_t typeCount = CountFromWord(Get16(map + typeListOffset));
    if (typeListOffset + 2 + typeCount * kTypeEntrySize > mapLength) return mapReadErr;

    std::vector<std::unique_ptr<ResTypeList>> types;
    for (uint64_t t = 0; t < typeCount; ++t) {
        const uint8_t* te = map + typeListOffset + 2 + t * kTypeEntrySize;
        auto list = std::make_unique<ResTypeList>();
        list->type = Get32(te + 0);                              // 0 type
        const uint64_t refCount = CountFromWord(Get16(te + 4));  // 4 count - 1
        // The offset counts from the type count word. With the type list at 28 and one type, a
        // stored 10 gives 38, just after the single 8-byte entry.
        const uint64_t refList = typeListOffset + Get16(te + 6); // 6 offset from type list
        if (refList + refCount * kRefEntrySize > mapLength) return mapReadErr;
        for (uint64_t r = 0; r < refCount; ++r) {
            const uint8_t* re = map + refList + r * kRefEntrySize;
            auto e = std::make_unique<ResEntry>();
            e->type = list->type;
            e->id = static_cast<int16_t>(Get16(re + 0));     // 0 id
            const uint16_t nameOffset = Get16(re + 2);       // 2 name offset or -1
            e->attrs = re[4];                                // 4 attributes
            const uint64_t dataRel = Get24(re + 5);          // 5 data offset (24 bits)
                                                             // 8 handle, not read
            if (nameOffset != kNoName) {
                const uint64_t at = nameListOffset + nameOffset;
                // The length byte must lie inside the map before it is read, and the characters it
                // promises are checked after that.
                if (at + 1 > mapLength) return mapReadErr;
                const uint64_t len = map[at];
                if (at + 1 + len > mapLength) return mapReadErr;
                e->hasName = true;
                e->name.assign(reinterpret_cast<const char*>(map + at + 1), len);
            }
            e->hasDiskData = true;
            // The entry keeps its id, name and attributes, so the rest of the file stays usable;
            // LoadEntry answers mapReadErr for this one.
            if (dataRel + 4 > dataLength) {
                e->diskDamaged = true;
            } else {
                const uint64_t len = Get32(img + dataOffset + dataRel);
                if (dataRel + 4 + len > dataLength) {
                    e->diskDamaged = true;
                } else {
                    // Counted from the start of the image and past the length word: with the data
                    // area at 256, a stored 0 gives 260.
                    e->diskOffset = dataOffset + dataRel + 4;
                    e->diskSize = static_cast<uint32_t>(len);
                }
            }
            list->entries.push_back(std::move(e));
        }
        // Types without entries are dropped here, as BuildResourceFile leaves them out when
        // writing.
        if (!list->entries.empty()) types.push_back(std::move(list));
    }

    file.headerPad.assign(kHeaderPadSize, 0);
    // The data area may begin before byte 256. With an offset of 100 only 84 bytes are copied and
    // the remaining 156 stay zero. The earlier check that dataOffset is at least 16 keeps the
    // range from running backwards.
    const uint64_t padEnd = std::min<uint64_t>(dataOffset, kHeaderSize + kHeaderPadSize);
    std::copy(img + kHeaderSize, img + padEnd, file.headerPad.begin());
    file.attrs = fileAttrs;
    file.types = std::move(types);
    file.image = std::move(image);
    return noErr;
}

// data holds one element for each entry, in the order of file.types. The data area is built in v
// and the map in m, and out is set only when everything fits.
OSErr BuildResourceFile(const ResFile& file, const std::vector<std::vector<uint8_t>>& data,
                        std::vector<uint8_t>* out) {
    std::vector<uint8_t> v;
    v.resize(kHeaderSize);                                   // filled in below
    if (file.headerPad.size() == kHeaderPadSize)
        v.insert(v.end(), file.headerPad.begin(), file.headerPad.end());
    else
        v.resize(kHeaderSize + kHeaderPadSize, 0);

    // Data area, in map order.
    const uint64_t dataOffset = v.size();
    std::vector<uint32_t> dataRel;
    for (const auto& d : data) {
        const uint64_t rel = v.size() - dataOffset;
        // The map has 24 bits for this offset, so each resource must begin within the first
        // 16777216 bytes of the data area, though the last may run past them.
        if (rel > 0xFFFFFF || d.size() > 0xFFFFFFFFull) return addResFailed;
        dataRel.push_back(static_cast<uint32_t>(rel));
        Put32(v, static_cast<uint32_t>(d.size()));
        v.insert(v.end(), d.begin(), d.end());
    }
    const uint64_t mapOffset = v.size();
    const uint64_t dataLength = mapOffset - dataOffset;

    uint64_t typeCount = 0, refCount = 0;
    for (const auto& t : file.types) {
        if (t->entries.empty()) continue;
        if (t->entries.size() > 0x10000) return addResFailed;
        ++typeCount;
        refCount += t->entries.size();
    }
    // Guards dataRel[k++] below, which would otherwise run past the end or leave data without an
    // entry.
    if (refCount != data.size()) return addResFailed;
    // One type with two resources gives 28 + 2 + 8 + 24 = 62. The sum has to fit a 16-bit field,
    // which limits how many resources a file can hold.
    const uint64_t nameListOffset = kMapHeaderSize + 2 + typeCount * kTypeEntrySize + refCount * kRefEntrySize;
    if (typeCount > 0x10000 || nameListOffset > 0xFFFF) return addResFailed;

    std::vector<uint8_t> m;
    m.resize(16);                                            //  0 copy of the header
    Put32(m, 0);                                             // 16 next map handle
    Put16(m, 0);                                             // 20 file refnum
    // These two bits describe the map in memory and have no meaning in a stored file.
    Put16(m, file.attrs & ~(mapChanged | mapCompact) & 0xFFFF); // 22 attributes
    Put16(m, kMapHeaderSize);                                // 24 type list offset
    Put16(m, static_cast<uint32_t>(nameListOffset));         // 26 name list offset
    // With no types the subtraction wraps, and its low 16 bits are the 0xFFFF that CountFromWord
    // reads as none.
    Put16(m, static_cast<uint32_t>(typeCount - 1));          // 28 types - 1 (0xFFFF: none)
    // The first list follows the type entries. For two types with 3 and 1 resources the lists lie
    // at 18 and 18 + 36 = 54.
    uint64_t refListRel = 2 + typeCount * kTypeEntrySize;
    for (const auto& t : file.types) {
        if (t->entries.empty()) continue;
        Put32(m, t->type);                                   // 0 type
        Put16(m, static_cast<uint32_t>(t->entries.size() - 1)); // 4 count - 1
        Put16(m, static_cast<uint32_t>(refListRel));         // 6 reference list offset
        refListRel += t->entries.size() * kRefEntrySize;
    }
    std::vector<uint8_t> names;
    size_t k = 0;
    for (const auto& t : file.types) {
        for (const auto& e : t->entries) {
            Put16(m, static_cast<uint16_t>(e->id));          //  0 id
            if (e->hasName) {
                // An offset of 0xFFFF would read back as no name, so a name must start below it.
                if (names.size() >= kNoName) return addResFailed;
                Put16(m, static_cast<uint32_t>(names.size())); // 2 name offset
                // The length is stored in one byte, so a longer name is cut to 255.
                const size_t len = std::min<size_t>(e->name.size(), 255);
                Put8(names, static_cast<uint32_t>(len));
                names.insert(names.end(), e->name.begin(), e->name.begin() + len);
            } else {
                Put16(m, kNoName);                           //  2 no name
            }
            Put8(m, e->attrs & ~resChanged & 0xFF);          //  4 attributes
            Put24(m, dataRel[k++]);                          //  5 data offset
            Put32(m, 0);                                     //  8 handle
        }
    }
    m.insert(m.end(), names.begin(), names.end());
    const uint64_t mapLength = m.size();
    if (mapOffset + mapLength > 0xFFFFFFFFull) return addResFailed;

    // The header and its copy in the map are filled alike, and only now, when both lengths are
    // known.
    for (std::vector<uint8_t>* h : {&v, &m}) {
        Set32(*h, 0, static_cast<uint32_t>(dataOffset));
        Set32(*h, 4, static_cast<uint32_t>(mapOffset));
        Set32(*h, 8, static_cast<uint32_t>(dataLength));
        Set32(*h, 12, static_cast<uint32_t>(mapLength));
    }
    v.insert(v.end(), m.begin(), m.end());
    *out = std::move(v);
    return noErr;
}

// Without types or data the result is 286 bytes: 256 of header and padding, an empty data area,
// and a 30-byte map at 256. None of the limits in BuildResourceFile can be reached, so its result
// isn't looked at.
std::vector<uint8_t> EmptyResourceFile() {
    ResFile empty;
    std::vector<uint8_t> out;
    BuildResourceFile(empty, {}, &out);
    return out;
}

}  // namespace resmap
