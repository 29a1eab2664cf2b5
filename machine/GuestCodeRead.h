// machine/GuestCodeRead.h
#pragma once

// Guest memory is the arena: a damaged block's code may run on into a neighbouring block
// that is free, and its loads and stores may reach one through a damaged address. Both stay
// inside the guest's bounds, so the arena's poisoning of freed blocks, meant for the host's
// own uses of them, does not apply to the machine's fetches of guest code nor to the loads
// and stores it makes for block code.
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define GUEST_CODE_READ __attribute__((no_sanitize_address))
#define GUEST_CODE_READ_BY_HAND 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GUEST_CODE_READ __attribute__((no_sanitize("address")))
#define GUEST_CODE_READ_BY_HAND 1
#endif
#endif
#ifndef GUEST_CODE_READ
#define GUEST_CODE_READ
#define GUEST_CODE_READ_BY_HAND 0
#endif

namespace machine {

// Words of guest memory as the machine reads and writes them for block code: plain accesses
// of unaligned types, so that no checked memcpy is called at any optimisation level.
using Guest16 = uint16_t __attribute__((may_alias, aligned(1)));
using Guest32 = uint32_t __attribute__((may_alias, aligned(1)));
using GuestF64 = double __attribute__((may_alias, aligned(1)));
GUEST_CODE_READ inline uint32_t GuestWord(const uint8_t* p) { return *reinterpret_cast<const Guest32*>(p); }

// Copies and compares of guest code. Under AddressSanitizer they read the bytes themselves:
// the library's memcpy and memcmp are checked whoever calls them.
GUEST_CODE_READ inline void CopyGuestCode(uint8_t* to, const uint8_t* code, size_t n) {
#if GUEST_CODE_READ_BY_HAND
    const volatile uint8_t* from = code;
    for (size_t k = 0; k < n; ++k) to[k] = from[k];
#else
    if (n > 0) std::memcpy(to, code, n);
#endif
}

GUEST_CODE_READ inline bool SameGuestCode(const uint8_t* code, const uint8_t* kept, size_t n) {
#if GUEST_CODE_READ_BY_HAND
    const volatile uint8_t* from = code;
    uint8_t diff = 0;
    for (size_t k = 0; k < n; ++k) diff |= static_cast<uint8_t>(from[k] ^ kept[k]);
    return diff == 0;
#else
    return std::memcmp(code, kept, n) == 0;
#endif
}

}  // namespace machine
