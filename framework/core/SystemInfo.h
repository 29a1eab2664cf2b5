// framework/core/SystemInfo.h
#pragma once
// The system capability record (gSystem) that the application's InspectSystem fills and
// the file classes read; all zero until then.
#include <cstdint>

struct SystemInfo {
    uint8_t flags1;          // bit 0 WaitNextEvent, 1 always, 2 Gestalt, 3 Apple events, 4 alias
                             // manager, 5 edition manager, 6 help manager, 7 script manager
    uint8_t flags2;          // bit 0 always
    int16_t scriptsInstalled;
    int16_t systemVersion;   // fixed at 800
};
constexpr uint8_t kHasWaitNextEvent = 1 << 0;
constexpr uint8_t kHasGestalt = 1 << 2;
constexpr uint8_t kHasAppleEvents = 1 << 3;

extern SystemInfo gSystem;
