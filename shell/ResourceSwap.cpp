// shell/ResourceSwap.cpp
#include "shell/ResourceSwap.h"

#include <array>
#include <cstring>
#include <iterator>

#include "shell/ByteOrder.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/sound/Sound.h"

namespace {

struct FieldSpec {
    int16_t offset;
    int16_t width;   // 2 or 4
};

// 'FOND': the 52-byte family record header.
constexpr FieldSpec kFONDFields[] = {
    {0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 2}, {14, 2},
    {16, 4}, {20, 4}, {24, 4},
    {28, 2}, {30, 2}, {32, 2}, {34, 2}, {36, 2}, {38, 2},
    {40, 2}, {42, 2}, {44, 2}, {46, 2}, {48, 2}, {50, 2},
};
// 'ChGd': ten 16-bit values of a picture grid's layout.
constexpr FieldSpec kChGdFields[] = {
    {0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 2}, {14, 2}, {16, 2}, {18, 2},
};
// 'PtGd': eleven 16-bit values of a pattern grid's layout; the pattern index list after
// them stays as stored.
constexpr FieldSpec kPtGdFields[] = {
    {0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 2}, {14, 2}, {16, 2}, {18, 2}, {20, 2},
};

// 'PARM': the fields after the version, the same in every accepted version.
constexpr int32_t kPARMVersionOffset = 2;
constexpr int16_t kPARMOldestVersion = 2050;
constexpr int16_t kPARMNewestVersion = 2800;
constexpr FieldSpec kPARMFields[] = {{4, 4}, {8, 4}, {12, 2}, {20, 4}, {24, 2}, {26, 4}};
constexpr int32_t kPARMConnectorSize = 10;   // 16-bit value left as stored, rectangle at 2

// 'MSTA' and 'MSTT': a header, a 16-bit count, then records of 8 bytes followed by a
// length-prefixed name padded to an even size.
struct ItemTableLayout {
    const FieldSpec* header;
    int headerCount;
    int32_t countOffset;
    int32_t firstRecord;
    const FieldSpec* record;
    int recordCount;
};
constexpr FieldSpec kMSTAHeader[] = {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 4}, {12, 4}};
constexpr FieldSpec kMSTARecord[] = {{4, 2}, {6, 2}};   // bytes 0 to 3 are single bytes
constexpr FieldSpec kMSTTHeader[] = {{0, 4}, {4, 4}};
constexpr FieldSpec kMSTTRecord[] = {{2, 2}, {4, 4}};
constexpr ItemTableLayout kMSTALayout = {kMSTAHeader, 6, 16, 18, kMSTARecord, 2};
constexpr ItemTableLayout kMSTTLayout = {kMSTTHeader, 2, 8, 12, kMSTTRecord, 2};
constexpr int32_t kItemNameOffset = 8;

// 'MOBJ': 44-byte object headers; the flags at 14 and 18 are only tested against zero.
constexpr int32_t kMOBJHeaderSize = 44;
constexpr FieldSpec kMOBJHeader[] = {
    {0, 2}, {2, 2}, {4, 2}, {6, 2},          // rectangle
    {8, 2}, {10, 2}, {12, 2},
    {28, 2}, {30, 2}, {32, 2}, {34, 2},      // second rectangle
    {36, 2}, {40, 2}, {42, 2},
};
constexpr int32_t kMOBJShapeFlag = 14;
constexpr int32_t kMOBJStyleFlag = 18;
constexpr int32_t kMOBJKind = 23;
constexpr uint8_t kKindPolygon = 8;
constexpr uint8_t kKindPicture = 17;
constexpr uint8_t kKindMovie = 19;
constexpr ResType kMOBJEndMarker = 'endM';

// Converts within the resource's bytes only; a field that would reach past them is left
// and remembered, so that the callback sounds the alert once.
class Walker {
public:
    Walker(bool loading, void* data, int32_t size)
        : loading_(loading), data_(static_cast<uint8_t*>(data)), size_(size) {}

    bool loading() const { return loading_; }
    int32_t size() const { return size_; }
    uint8_t* at(int64_t offset) const { return data_ + offset; }
    bool overran() const { return overran_; }
    void Overrun() { overran_ = true; }

    bool Fits(int64_t offset, int64_t width) const {
        return offset >= 0 && width >= 0 && offset + width <= size_;
    }

    bool Swap(int64_t offset, int width) {
        if (!Fits(offset, width)) {
            overran_ = true;
            return false;
        }
        if (width == 2)
            ByteSwapShort(at(offset));
        else
            ByteSwapLong(at(offset));
        return true;
    }

    void SwapFields(int64_t base, const FieldSpec* fields, int count) {
        for (int i = 0; i < count; ++i)
            Swap(base + fields[i].offset, fields[i].width);
    }
    template <size_t N>
    void SwapFields(int64_t base, const FieldSpec (&fields)[N]) {
        SwapFields(base, fields, int(N));
    }

    // A count that steers the walk, in memory order: read before the swap when writing,
    // after it when loading. Answers -1 when it lies outside the data; a negative count
    // walks nothing.
    int32_t Count16(int64_t offset) {
        if (!Fits(offset, 2)) {
            overran_ = true;
            return -1;
        }
        int16_t before;
        std::memcpy(&before, at(offset), 2);
        ByteSwapShort(at(offset));
        int16_t after;
        std::memcpy(&after, at(offset), 2);
        return loading_ ? after : before;
    }
    int64_t Count32(int64_t offset) {
        if (!Fits(offset, 4)) {
            overran_ = true;
            return -1;
        }
        int32_t before;
        std::memcpy(&before, at(offset), 4);
        ByteSwapLong(at(offset));
        int32_t after;
        std::memcpy(&after, at(offset), 4);
        return loading_ ? after : before;
    }

private:
    bool loading_;
    uint8_t* data_;
    int32_t size_;
    bool overran_ = false;
};

// 'PRTO': entries of a padded name, three 16-bit values (the third n), n 4-byte items.
void WalkPRTO(Walker& w) {
    if (!w.loading())
        return;   // the program never writes its prototypes
    int32_t count = w.Count16(0);
    int64_t pos = 2;
    for (int32_t i = 0; i < count; ++i) {
        if (!w.Fits(pos, 1)) {
            w.Overrun();
            return;
        }
        int32_t nameLength = *w.at(pos);
        pos += (1 + nameLength + 1) & ~1;
        if (!w.Swap(pos, 2) || !w.Swap(pos + 2, 2))
            return;
        int32_t items = w.Count16(pos + 4);
        if (items < 0)
            return;
        pos += 6 + 4 * int64_t(items);
        if (pos > w.size()) {
            w.Overrun();
            return;
        }
    }
}

// 'PARM': answers false for a version the program cannot read.
bool SwapPARM(Walker& w) {
    if (!w.Fits(kPARMVersionOffset, 2)) {
        w.Overrun();   // too short to hold a version
        return true;
    }
    int32_t version = w.Count16(kPARMVersionOffset);
    if (version < kPARMOldestVersion || version > kPARMNewestVersion) {
        SysBeep(1);
        SysBeep(1);
        return false;
    }
    w.SwapFields(0, kPARMFields);
    // Version 2800 inserted 16 bytes at offset 30.
    int32_t countOffset = version < kPARMNewestVersion ? 30 : 46;
    int32_t count = w.Count16(countOffset);
    int64_t record = countOffset + 2;
    for (int32_t i = 0; i < count; ++i, record += kPARMConnectorSize) {
        if (!w.Fits(record, kPARMConnectorSize)) {
            w.Overrun();
            break;
        }
        ByteSwapRect(w.at(record + 2));
    }
    return true;
}

void SwapItemTable(Walker& w, const ItemTableLayout& layout) {
    w.SwapFields(0, layout.header, layout.headerCount);
    int32_t count = w.Count16(layout.countOffset);
    int64_t record = layout.firstRecord;
    for (int32_t i = 0; i < count; ++i) {
        if (!w.Fits(record, kItemNameOffset + 1)) {
            w.Overrun();
            return;
        }
        int32_t nameLength = *w.at(record + kItemNameOffset);
        int64_t next = record + 10 + (nameLength & ~1);
        if (next > w.size()) {
            w.Overrun();
            return;
        }
        w.SwapFields(record, layout.record, layout.recordCount);
        record = next;
    }
}

bool IsEndMarker(const Walker& w, int64_t pos) {
    const uint8_t* p = w.at(pos);
    uint32_t value;
    if (w.loading())   // still in file order: big-endian
        value = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    else
        std::memcpy(&value, p, 4);
    return value == kMOBJEndMarker;
}

// One length-prefixed part of an object record (its shape or style data). Answers the
// position after it, or -1 when it does not lie inside the resource.
int64_t SwapMOBJPart(Walker& w, int64_t pos, bool (*convert)(bool, void*, int32_t)) {
    int64_t length = w.Count32(pos);
    if (length < 0 || !w.Fits(pos + 4, length)) {
        w.Overrun();
        return -1;
    }
    if (convert != nullptr && !convert(w.loading(), w.at(pos + 4), int32_t(length)))
        w.Overrun();
    return pos + 4 + length;
}

bool SwapPictHeader(bool, void* data, int32_t size) {
    if (size < 10)
        return false;
    ByteSwapPict(data);
    return true;
}

void WalkMOBJ(Walker& w) {
    int64_t pos = 0;
    while (pos < w.size()) {
        if (w.Fits(pos, 4) && IsEndMarker(w, pos)) {
            ByteSwapLong(w.at(pos));
            return;
        }
        if (!w.Fits(pos, kMOBJHeaderSize)) {
            w.Overrun();
            return;
        }
        w.SwapFields(pos, kMOBJHeader);
        uint32_t shapeFlag, styleFlag;
        std::memcpy(&shapeFlag, w.at(pos + kMOBJShapeFlag), 4);
        std::memcpy(&styleFlag, w.at(pos + kMOBJStyleFlag), 4);
        uint8_t kind = *w.at(pos + kMOBJKind);
        pos += kMOBJHeaderSize;
        if (shapeFlag != 0) {
            auto convert = kind == kKindPicture ? SwapPictHeader
                         : kind == kKindPolygon ? ByteSwapPoly
                         : nullptr;
            pos = SwapMOBJPart(w, pos, convert);
            if (pos < 0)
                return;
        }
        if (styleFlag != 0) {
            // A picture's and a movie's second part is their name, bytes of text.
            const bool named = kind == kKindPicture || kind == kKindMovie;
            pos = SwapMOBJPart(w, pos, named ? nullptr : ByteSwapStyle);
            if (pos < 0)
                return;
        }
    }
}

bool SwapPRTO(Walker& w) { WalkPRTO(w); return true; }
bool SwapMOBJ(Walker& w) { WalkMOBJ(w); return true; }
bool SwapFOND(Walker& w) { w.SwapFields(0, kFONDFields); return true; }
bool SwapChGd(Walker& w) { w.SwapFields(0, kChGdFields); return true; }
bool SwapPtGd(Walker& w) { w.SwapFields(0, kPtGdFields); return true; }
bool SwapMSTA(Walker& w) { SwapItemTable(w, kMSTALayout); return true; }
bool SwapMSTT(Walker& w) { SwapItemTable(w, kMSTTLayout); return true; }
bool SwapStyl(Walker& w) {
    if (!ByteSwapStyle(w.loading(), w.at(0), w.size()))
        w.Overrun();
    return true;
}

// The program's types in table order with their conversions; types without one hold
// bytes and text, or are converted by their readers. A conversion answers false when it
// refuses the data.
struct SwapEntry {
    ResType type;
    bool (*convert)(Walker&);
};
constexpr SwapEntry kSwapEntries[] = {
    {'FOND', SwapFOND}, {'ChGd', SwapChGd}, {'PtGd', SwapPtGd}, {'SIZE', nullptr},
    {'PRTO', SwapPRTO}, {'PARM', SwapPARM},
    {'MSTA', SwapMSTA}, {'MSTT', SwapMSTT}, {'HELP', nullptr}, {'styl', SwapStyl},
    {'Estr', nullptr}, {'MOBJ', SwapMOBJ}, {'CLST', nullptr}, {'VORL', nullptr},
    {'MCOD', nullptr}, {'Kprf', nullptr}, {'WKST', nullptr}, {'DLGX', nullptr},
    {'useV', nullptr},
};
constexpr int kSwapEntryCount = int(std::size(kSwapEntries));

constexpr std::array<ResType, kSwapEntryCount + 1> kTypeTable = [] {
    std::array<ResType, kSwapEntryCount + 1> table{};   // the last entry stays 0
    for (int i = 0; i < kSwapEntryCount; ++i)
        table[i] = kSwapEntries[i].type;
    return table;
}();

}  // namespace

const ResType* AppSwapTypes() {
    return kTypeTable.data();
}

int16_t AppSwapTypeIndex(ResType type) {
    for (int i = 0; i < kSwapEntryCount; ++i)
        if (kSwapEntries[i].type == type)
            return int16_t(i);
    return -1;
}

int32_t myAppByteSwap(int16_t direction, int16_t typeIndex, int32_t size, void* data) {
    if (typeIndex < 0 || typeIndex >= kSwapEntryCount || data == nullptr || size <= 0)
        return 1;
    Walker w(direction != 0, data, size);
    const SwapEntry& entry = kSwapEntries[typeIndex];
    int32_t result = entry.convert == nullptr || entry.convert(w) ? 1 : 0;
    if (w.overran())
        SysBeep(1);
    return result;
}

void InstallResourceSwap() {
    SetAppByteSwap(AppSwapTypes(), myAppByteSwap);
}
