// model/blocks/SenseStuff.cpp
#include "model/blocks/SenseStuff.h"

#include <cstring>

#include "framework/core/CArray.h"
#include "framework/core/Failure.h"
#include "model/blocks/CBlock.h"
#include "blockcall/NoValue.h"

namespace {

// Turns sensitivity records between their stored 368 bytes and the senseStuff struct, and looks
// them up, replaces, adds and removes them in a block's list. Every access to the list starts at
// SensitivityList, which decides whether the block has a usable one. Positions are 1-based, so 0
// can mean not found. Storing searches by dialog item first, then overwrites the record at the
// position found or appends a new one.
int32_t SenseStuffGet32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void SenseStuffPut32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

// Copies with memcpy because the slots are packed: a double at 66 is not aligned for a direct
// load. Offsets and sizes must stay in step with WriteSenseStuff.
void ReadSenseStuff(const uint8_t* b, senseStuff* r) {
    r->randomOn = SenseStuffGet32(b + 0);
    r->fileOn = SenseStuffGet32(b + 4);
    r->stepOn = SenseStuffGet32(b + 8);
    r->exponentialDist = SenseStuffGet32(b + 12);
    r->normalDist = SenseStuffGet32(b + 16);
    r->uniformIntDist = SenseStuffGet32(b + 20);
    r->uniformRealDist = SenseStuffGet32(b + 24);
    r->logNormalDist = SenseStuffGet32(b + 28);
    r->fileColumn = SenseStuffGet32(b + 32);
    r->senseItem = SenseStuffGet32(b + 36);
    r->senseDataOffset = SenseStuffGet32(b + 40);
    r->senseSeed = SenseStuffGet32(b + 44);
    r->senseActive = SenseStuffGet32(b + 48);
    r->senseSeedState = SenseStuffGet32(b + 52);
    double* reals[4] = {&r->startValue, &r->stepValue, &r->distParam1, &r->distParam2};
    for (int i = 0; i < 4; ++i) {                                     // 56, 66, 76, 86
        std::memcpy(reals[i], b + 56 + 10 * i, 8);   // copied as bits: NoValue codes stay
        // The two tail bytes follow the double in its 10-byte slot: for i = 2 the value takes 76
        // to 83 and the tail 84 and 85.
        std::memcpy(r->realTails[i], b + 64 + 10 * i, 2);
    }
    std::memcpy(r->senseFileName, b + 96, 256);                        // 96
    std::memcpy(&r->senseMstaIndex, b + 352, 2);                       // 352
    std::memcpy(r->unused, b + 354, 14);                               // 354
}

// Fills all 368 bytes (the last field runs from 354 for 14), so callers may pass an uninitialised
// buffer.
void WriteSenseStuff(const senseStuff& r, uint8_t* b) {
    SenseStuffPut32(b + 0, r.randomOn);
    SenseStuffPut32(b + 4, r.fileOn);
    SenseStuffPut32(b + 8, r.stepOn);
    SenseStuffPut32(b + 12, r.exponentialDist);
    SenseStuffPut32(b + 16, r.normalDist);
    SenseStuffPut32(b + 20, r.uniformIntDist);
    SenseStuffPut32(b + 24, r.uniformRealDist);
    SenseStuffPut32(b + 28, r.logNormalDist);
    SenseStuffPut32(b + 32, r.fileColumn);
    SenseStuffPut32(b + 36, r.senseItem);
    SenseStuffPut32(b + 40, r.senseDataOffset);
    SenseStuffPut32(b + 44, r.senseSeed);
    SenseStuffPut32(b + 48, r.senseActive);
    SenseStuffPut32(b + 52, r.senseSeedState);
    const double* reals[4] = {&r.startValue, &r.stepValue, &r.distParam1, &r.distParam2};
    for (int i = 0; i < 4; ++i) {                                     // 56, 66, 76, 86
        std::memcpy(b + 56 + 10 * i, reals[i], 8);
        std::memcpy(b + 64 + 10 * i, r.realTails[i], 2);
    }
    std::memcpy(b + 96, r.senseFileName, 256);                         // 96
    std::memcpy(b + 352, &r.senseMstaIndex, 2);                        // 352
    std::memcpy(b + 354, r.unused, 14);                                // 354
}

// senseItem and senseDataOffset stay 0 here; the caller has to set them before storing, since
// StoreSensitivity matches by senseItem.
senseStuff DefaultSenseStuff(double currentValue) {
    senseStuff r;
    r.stepOn = 1;
    r.exponentialDist = 1;
    r.fileColumn = 1;
    r.senseActive = 1;
    r.startValue = isNan(currentValue) ? 0.0 : currentValue;
    r.stepValue = 1.0;
    r.distParam1 = 0.0;
    r.distParam2 = 1.0;
    return r;
}

CArray* SensitivityList(CBlock* block) {
    if (block == nullptr || !member(block->sensitivity, CArray)) return nullptr;
    auto* list = static_cast<CArray*>(block->sensitivity);
    // Callers copy elements into buffers of kSenseStuffSize bytes, so a list with another element
    // size is treated as no list.
    return list->elementSize == kSenseStuffSize ? list : nullptr;
}

// On false `record` is left untouched. CBlock::checkSensitivity counts up from 1 and takes false
// as the end of the list.
Boolean GetSensitivityAt(CBlock* block, int32_t index, senseStuff* record) {
    CArray* list = SensitivityList(block);
    if (list == nullptr || index < 1 || index > list->GetNumItems()) return false;
    uint8_t bytes[kSenseStuffSize];
    list->GetArrayItem(bytes, index);
    ReadSenseStuff(bytes, record);
    return true;
}

// An index outside the list is ignored without a report.
void SetSensitivityAt(CBlock* block, int32_t index, const senseStuff& record) {
    CArray* list = SensitivityList(block);
    if (list == nullptr || index < 1 || index > list->GetNumItems()) return;
    uint8_t bytes[kSenseStuffSize];
    WriteSenseStuff(record, bytes);
    list->SetArrayItem(bytes, index);
}

// A linear search in which the first match wins. `record` may be null when only the position is
// wanted, and is not written when nothing matches.
int32_t FindSensitivity(CBlock* block, int32_t item, senseStuff* record) {
    CArray* list = SensitivityList(block);
    if (list == nullptr) return 0;
    senseStuff r;
    for (int32_t i = 1; i <= list->GetNumItems(); ++i) {
        GetSensitivityAt(block, i, &r);
        if (r.senseItem == item) {
            if (record != nullptr) *record = r;
            return i;
        }
    }
    return 0;
}

void StoreSensitivity(CBlock* block, const senseStuff& record) {
    if (block == nullptr) return;
    if (int32_t at = FindSensitivity(block, record.senseItem, nullptr)) {
        SetSensitivityAt(block, at, record);
        return;
    }
    CArray* list = SensitivityList(block);
    if (list == nullptr) {
        list = new CArray;
        list->IArray(kSenseStuffSize);
        __ForgetObject(block->sensitivity);   // anything else held there is not a list of records
        block->sensitivity = list;
    }
    uint8_t bytes[kSenseStuffSize];
    WriteSenseStuff(record, bytes);
    // One past the count appends: with 2 records the new one becomes number 3.
    list->InsertAtIndex(bytes, list->GetNumItems() + 1);
}

void RemoveSensitivity(CBlock* block, int32_t item) {
    int32_t at = FindSensitivity(block, item, nullptr);
    if (at == 0) return;
    // Not null here, because a nonzero position can only come from an existing list.
    CArray* list = SensitivityList(block);
    list->DeleteItem(at);
    if (list->GetNumItems() == 0) __ForgetObject(block->sensitivity);
}
