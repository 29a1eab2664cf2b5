// toolbox/resources/ResourceByteSwap.cpp
#include "toolbox/resources/ResourceByteSwap.h"

#include <bit>
#include <cstring>
#include <utility>

#include "toolbox/resources/Resources.h"

namespace resswap {

namespace {

constexpr bool kHostIsBigEndian = std::endian::native == std::endian::big;

// The fields of one resource's data. Every access is checked against the size, so a
// short or damaged resource converts what it holds and nothing beyond.
class Fields {
public:
    Fields(uint8_t* data, uint64_t size, Direction direction)
        : data_(data), size_(size), direction_(direction) {}

    bool Has(uint64_t offset, uint64_t width) const { return offset + width <= size_; }
    uint8_t Byte(uint64_t offset) const { return Has(offset, 1) ? data_[offset] : 0; }

    void S16(uint64_t offset) {
        if (!kHostIsBigEndian && Has(offset, 2)) std::swap(data_[offset], data_[offset + 1]);
    }
    void S32(uint64_t offset) {
        if (!kHostIsBigEndian && Has(offset, 4)) {
            std::swap(data_[offset], data_[offset + 3]);
            std::swap(data_[offset + 1], data_[offset + 2]);
        }
    }
    void Rect(uint64_t offset) {
        for (uint64_t i = 0; i < 4; ++i) S16(offset + 2 * i);
    }
    // Converts a 16-bit field and answers its value as this machine reads it: counts
    // that walk the data are read before a write's conversion and after a load's.
    uint16_t Count16(uint64_t offset) {
        if (!Has(offset, 2)) return 0;
        if (direction_ == Direction::kToMemory) S16(offset);
        uint16_t v;
        std::memcpy(&v, data_ + offset, 2);
        if (direction_ == Direction::kToFile) S16(offset);
        return v;
    }

private:
    uint8_t* data_;
    uint64_t size_;
    Direction direction_;
};

// A stored count-minus-one word (-1: none).
uint64_t ItemsFromCountMinusOne(uint16_t w) {
    return w == 0xFFFF ? 0 : uint64_t{w} + 1;
}

// Offset after a length-prefixed string at offset, rounded up to an even offset.
uint64_t AfterEvenPString(const Fields& f, uint64_t offset) {
    const uint64_t end = offset + 1 + f.Byte(offset);
    return end + (end & 1);
}

// 'WIND': bounds, procID, visible, goAwayFlag, refCon (32), title, positioning.
void ConvertWIND(Fields& f) {
    f.Rect(0);
    f.S16(8);
    f.S16(10);
    f.S16(12);
    f.S32(14);
    f.S16(AfterEvenPString(f, 18));
}

// 'DLOG': bounds, procID, visible, goAwayFlag, refCon (32), item list id, title, positioning.
void ConvertDLOG(Fields& f) {
    f.Rect(0);
    f.S16(8);
    f.S16(10);
    f.S16(12);
    f.S32(14);
    f.S16(18);
    f.S16(AfterEvenPString(f, 20));
}

// 'ALRT': bounds, item list id, stages, positioning.
void ConvertALRT(Fields& f) {
    f.Rect(0);
    f.S16(8);
    f.S16(10);
    f.S16(12);
}

// 'CNTL': bounds, value, visible, max, min, procID, refCon (32); the title stays bytes.
void ConvertCNTL(Fields& f) {
    f.Rect(0);
    for (uint64_t at = 8; at <= 16; at += 2) f.S16(at);
    f.S32(18);
}

// 'DITL': count - 1, then items: placeholder (32), rect, kind byte, data length byte,
// data padded to even. Control, icon and picture items hold a 16-bit resource id.
void ConvertDITL(Fields& f) {
    constexpr uint8_t kResCtrl = 7, kIconItem = 32, kPicItem = 64;
    const uint64_t items = ItemsFromCountMinusOne(f.Count16(0));
    uint64_t at = 2;
    for (uint64_t i = 0; i < items && f.Has(at, 14); ++i) {
        f.S32(at);
        f.Rect(at + 4);
        const uint8_t kind = f.Byte(at + 12) & 0x7F;
        const uint8_t length = f.Byte(at + 13);
        if ((kind == kResCtrl || kind == kIconItem || kind == kPicItem) && length == 2)
            f.S16(at + 14);
        at += 14 + length + (length & 1);
    }
}

// 'MENU': id, width, height, menuProc (32), enableFlags (32); title and items stay bytes.
void ConvertMENU(Fields& f) {
    f.S16(0);
    f.S16(2);
    f.S16(4);
    f.S32(6);
    f.S32(10);
}

// 'MBAR': count, then that many menu ids.
void ConvertMBAR(Fields& f) {
    const uint64_t count = f.Count16(0);
    for (uint64_t i = 0; i < count; ++i) f.S16(2 + 2 * i);
}

// 'STR#' and 'PAT#': the count; the items are bytes.
void ConvertCount(Fields& f) {
    f.Count16(0);
}

// 'CURS': data and mask are bytes; the hot spot (v, h) at 64.
void ConvertCURS(Fields& f) {
    f.S16(64);
    f.S16(66);
}

// 'acur': frame count, a used-frame word, then per frame the cursor id and a filler word.
void ConvertAcur(Fields& f) {
    const uint64_t count = f.Count16(0);
    f.S16(2);
    for (uint64_t i = 0; i < count; ++i) {
        f.S16(4 + 4 * i);
        f.S16(6 + 4 * i);
    }
}

// 'vers': four version bytes, the 16-bit country code, then two strings.
void ConvertVers(Fields& f) {
    f.S16(4);
}

// 'clut': seed (32), flags, size - 1, then entries of value and red, green, blue.
void ConvertClut(Fields& f) {
    f.S32(0);
    f.S16(4);
    const uint64_t entries = ItemsFromCountMinusOne(f.Count16(6));
    for (uint64_t i = 0; i < entries; ++i)
        for (uint64_t w = 0; w < 4; ++w) f.S16(8 + 8 * i + 2 * w);
}

// 'PICT': the header (size and frame) only; the opcodes are a big-endian stream.
void ConvertPICT(Fields& f) {
    for (uint64_t at = 0; at < 10; at += 2) f.S16(at);
}

// 'PtGd' (the program's pattern grids): the eleven header words; the index list after
// them stays as stored, and the grid turns it itself.
void ConvertPtGd(Fields& f) {
    for (uint64_t at = 0; at < 22; at += 2) f.S16(at);
}

struct StandardType {
    ResType type;
    void (*convert)(Fields&);
};

// The standard Toolbox types whose fields the program and the toolbox read natively.
constexpr StandardType kStandardTypes[] = {
    {'WIND', ConvertWIND},  {'DLOG', ConvertDLOG},  {'ALRT', ConvertALRT},
    {'CNTL', ConvertCNTL},  {'DITL', ConvertDITL},  {'MENU', ConvertMENU},
    {'MBAR', ConvertMBAR},  {'STR#', ConvertCount}, {'PAT#', ConvertCount},
    {'CURS', ConvertCURS},  {'acur', ConvertAcur},  {'vers', ConvertVers},
    {'clut', ConvertClut},  {'PICT', ConvertPICT},  {'PtGd', ConvertPtGd},
};

const StandardType* FindStandard(ResType type) {
    for (const StandardType& s : kStandardTypes)
        if (s.type == type) return &s;
    return nullptr;
}

const ResType* gAppTypes = nullptr;
ResByteSwapProc gAppProc = nullptr;

int AppTypeIndex(ResType type) {
    if (!gAppTypes || !gAppProc) return -1;
    for (int i = 0; i < 0x7FFF && gAppTypes[i] != 0; ++i)
        if (gAppTypes[i] == type) return i;
    return -1;
}

}  // namespace

bool IsStandardType(ResType type) {
    return FindStandard(type) != nullptr;
}

bool IsConverted(ResType type) {
    return AppTypeIndex(type) >= 0 || IsStandardType(type);
}

bool Convert(ResType type, Direction direction, uint8_t* data, int32_t size) {
    if (size < 0) return false;
    // The application's table comes first: it knows its own types best.
    if (int index = AppTypeIndex(type); index >= 0) {
        gAppProc(direction == Direction::kToFile ? 0 : 1, static_cast<int16_t>(index), size, data);
        return true;
    }
    if (const StandardType* s = FindStandard(type)) {
        Fields f(data, static_cast<uint64_t>(size), direction);
        s->convert(f);
        return true;
    }
    return false;
}

}  // namespace resswap

void SetAppByteSwap(const ResType* typeTable, ResByteSwapProc proc) {
    resswap::gAppTypes = typeTable;
    resswap::gAppProc = proc;
}
