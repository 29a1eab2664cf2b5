// model/blocks/DialogDefaults.cpp
// The defaults of a block's dialog values, written into the dialog-value area of data
// handle 0 item by item in the order of the block type's 'MSTA' records.
#include <cstring>

#include "model/blocks/CBlock.h"
#include "model/blocktypes/VocabTables.h"
#include "shell/TextToNumber.h"
#include "toolbox/memory/Memory.h"

namespace {

void PutInt16(Ptr at, int16_t v) { std::memcpy(at, &v, 2); }
void PutDouble(Ptr at, double v) { std::memcpy(at, &v, 8); }
void PutNoValue(Ptr at) { std::memcpy(at, &kDoubleNanUBits, 8); }

}  // namespace

void CBlock::CreateData0(Handle msta, Ptr dest, int32_t start) {
    if (msta == nullptr || *msta == nullptr)
        return;
    SignedByte state = HGetState(msta);
    HLock(msta);
    bool groupSeen[256] = {};
    const int32_t size = GetHandleSize(msta);
    const unsigned char* base = reinterpret_cast<const unsigned char*>(*msta);
    int16_t count = size >= kMstaFirstRecord ? GetMstaNumItems(msta) : 0;
    int32_t at = kMstaFirstRecord;
    int32_t running = 0;
    // The area ends where the block's dialog values end; no item is written past it.
    const int32_t limit = dialogSize;
    for (int16_t i = 0; i < count; ++i) {
        if (at + kMstaNameOffset + 1 > size)
            break;   // a record cut short ends the table
        const unsigned char* rec = base + at;
        const int32_t itemSize = MstaDataSize(rec);
        const bool write = running >= start && running + itemSize <= limit;
        switch (rec[0]) {
        case kMstaCheckBox:
        case kMstaSwitch:
            if (write) PutInt16(dest, 0);
            break;
        case kMstaRadio: {
            bool first = !groupSeen[rec[1]];
            groupSeen[rec[1]] = true;
            if (write) PutInt16(dest, first ? 1 : 0);
            break;
        }
        case kMstaMeter:
        case kMstaSlider:
            if (write) {
                PutDouble(dest, 0);
                PutDouble(dest + 8, 1);
                PutDouble(dest + 16, 0);
            }
            break;
        case kMstaNumber:
            if (write) PutNoValue(dest);
            break;
        case kMstaDataTable:
            if (write)
                for (int32_t k = 0; k < itemSize; k += 8) PutNoValue(dest + k);
            break;
        case kMstaText:
            if (write && itemSize > 0) dest[0] = 0;
            break;
        case kMstaTextTable:
            if (write)
                for (int32_t k = 0; k < itemSize; k += 16) dest[k] = 0;
            break;
        case kMstaPopup:
        case kMstaEmbedded:
            if (write) PutInt16(dest, 1);
            break;
        default:
            break;
        }
        dest += itemSize;
        running += itemSize;
        at += ItemRecordLength(rec);
    }
    HSetState(msta, state);
}
