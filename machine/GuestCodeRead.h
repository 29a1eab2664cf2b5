// machine/GuestCodeRead.h
#pragma once

// Guest memory is the arena: a damaged block's code may run on into a neighbouring block
// that is free. Reading it stays inside the guest's bounds, so the arena's poisoning of
// freed blocks, meant for the host's own uses of them, does not apply to the machine's
// fetches of guest code.
#if defined(__SANITIZE_ADDRESS__)
#define GUEST_CODE_READ __attribute__((no_sanitize_address))
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GUEST_CODE_READ __attribute__((no_sanitize("address")))
#endif
#endif
#ifndef GUEST_CODE_READ
#define GUEST_CODE_READ
#endif
