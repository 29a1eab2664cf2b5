// model/worksheet/FreeValueSlots.h
#pragma once
// Where the next free value slot of an in-use map is, without walking its flags: the
// slots released below the high-water mark, kept in order, and the mark itself, above
// which every slot is free. The in-use map stays what decides; a slot this index names
// is checked against its flag before it is handed out.
#include <cstdint>
#include <set>

class FreeValueSlots {
public:
    // Built from the flags of a map of `capacity` slots.
    FreeValueSlots(const uint8_t* flags, int32_t capacity);

    // The lowest free slot at or above `from`, below `capacity`; `capacity` when none.
    int32_t FindFrom(int32_t from, const uint8_t* flags, int32_t capacity);
    void Taken(int32_t slot, const uint8_t* flags);
    void Released(int32_t slot);

private:
    std::set<int32_t> released_;   // free slots below the mark
    int32_t highWater_ = 0;        // every slot from here up was never handed out
};

// The index of the in-use map `track`, shared by every worksheet of one model; made the
// first time it is asked for.
FreeValueSlots& FreeValueSlotsOf(const void* track, const uint8_t* flags, int32_t capacity);
void ForgetFreeValueSlots(const void* track);
