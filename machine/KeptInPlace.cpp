// machine/KeptInPlace.cpp
#include "machine/KeptInPlace.h"

#include <unordered_set>

namespace machine {

namespace {
std::unordered_set<uint32_t>& Kept() {
    // Built on the first call, so even marks made during static initialisation find it ready.
    static std::unordered_set<uint32_t> kept;
    return kept;
}
}  // namespace

void KeepInPlace(uint32_t address) {
    // Zero is never marked; marking an address twice keeps one entry.
    if (address != 0) Kept().insert(address);
}

bool KeptInPlace(uint32_t address) { return !Kept().empty() && Kept().contains(address); }

void ForgetKeptInPlace(uint32_t address) {
    // One call drops the mark however often it was set.
    if (!Kept().empty()) Kept().erase(address);
}

}  // namespace machine
