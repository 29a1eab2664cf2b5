// toolbox/memory/ArenaPoisoning.h
#pragma once
// Under AddressSanitizer the arena marks the bytes of freed blocks as unusable, so that a
// use after Free is reported where it happens; elsewhere the marks cost nothing.
#if defined(__SANITIZE_ADDRESS__)
#define KORVAN_ARENA_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVAN_ARENA_POISONING 1
#endif
#endif

namespace arena {
// Under AddressSanitizer a freed block waits in a quarantine before it is reused; this ends
// the wait for every freed block at once, so that the next Allocate of the size freed last
// hands that block out again, as it does without the sanitizer. For a caller that means the
// memory's reuse (code freed and its memory given to other code); otherwise nothing.
void ReleaseQuarantine();
}  // namespace arena

#ifdef KORVAN_ARENA_POISONING
#include <sanitizer/asan_interface.h>
namespace arena {
inline constexpr bool kArenaPoisoning = true;
// True when the byte at `p` is marked unusable.
inline bool IsPoisoned(const void* p) { return __asan_address_is_poisoned(p) != 0; }
}  // namespace arena
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
namespace arena {
inline constexpr bool kArenaPoisoning = false;
inline bool IsPoisoned(const void*) { return false; }
}  // namespace arena
#endif
