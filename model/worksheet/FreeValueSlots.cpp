// model/worksheet/FreeValueSlots.cpp
#include "model/worksheet/FreeValueSlots.h"

#include <algorithm>
#include <unordered_map>

// Proposes the next free value slot from an ordered set of gaps and a high-water mark, while the
// caller's flags have the last word. The constructor lowers the mark past the free tail and
// collects the gaps below it: flags 1 0 1 0 0 give mark 3 and gap 1. FindFrom reserves nothing;
// the caller reports back through Taken and Released. One index is kept per in-use map, keyed by
// its address.
FreeValueSlots::FreeValueSlots(const uint8_t* flags, int32_t capacity) {
    highWater_ = capacity;
    while (highWater_ > 0 && flags[highWater_ - 1] == 0)
        --highWater_;
    for (int32_t slot = 0; slot < highWater_; ++slot)
        if (flags[slot] == 0)
            released_.insert(slot);
}

int32_t FreeValueSlots::FindFrom(int32_t from, const uint8_t* flags, int32_t capacity) {
    auto it = released_.lower_bound(from);
    while (it != released_.end() && flags[*it] != 0)   // taken since by another way
        it = released_.erase(it);
    if (it != released_.end() && *it < capacity)
        return *it;
    // No gap fits, so the search goes on above the mark, where flags may also have been set
    // without Taken being told.
    int32_t slot = std::max(from, highWater_);
    while (slot < capacity && flags[slot] != 0)
        ++slot;
    return std::min(slot, capacity);
}

// With mark 3, taking slot 6 records 3, 4 and 5 as gaps if free and moves the mark to 7.
void FreeValueSlots::Taken(int32_t slot, const uint8_t* flags) {
    if (slot < highWater_) {
        released_.erase(slot);
        return;
    }
    // Slots skipped on the way up stay findable.
    for (int32_t skipped = highWater_; skipped < slot; ++skipped)
        if (flags[skipped] == 0)
            released_.insert(skipped);
    highWater_ = slot + 1;
}

void FreeValueSlots::Released(int32_t slot) {
    // Slots from the mark up already count as free and need no entry.
    if (slot < highWater_)
        released_.insert(slot);
}

namespace {
std::unordered_map<const void*, FreeValueSlots>& Indexes() {
    static auto* indexes = new std::unordered_map<const void*, FreeValueSlots>;
    return *indexes;
}
}  // namespace

FreeValueSlots& FreeValueSlotsOf(const void* track, const uint8_t* flags, int32_t capacity) {
    auto& indexes = Indexes();
    auto it = indexes.find(track);
    // Flags and capacity matter only on the first call for a track; a map replaced at the same
    // address needs ForgetFreeValueSlots first.
    if (it == indexes.end())
        it = indexes.emplace(track, FreeValueSlots(flags, capacity)).first;
    return it->second;
}

void ForgetFreeValueSlots(const void* track) { Indexes().erase(track); }
