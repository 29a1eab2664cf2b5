// toolbox/utilities/Gestalt.cpp
#include "toolbox/utilities/Gestalt.h"

namespace {

struct Selector {
    OSType selector;
    int32_t value;
};

// Versions as binary-coded decimal, the Toolbox's way (0x0710 is 7.1).
constexpr int16_t kSystemVersion = 0x0710;

constexpr Selector kSelectors[] = {
    {'evnt', 0x1},       // Apple Event Manager present
    {'alis', 0x1},       // aliases: the File Manager resolves symbolic links as alias files
    {'qd  ', 0x0230},    // Color QuickDraw with 32-bit pixels
    {'scr#', 1},         // one installed script: Roman
    {'sysv', kSystemVersion},
};

}  // namespace

OSErr Gestalt(OSType selector, int32_t* response) {
    if (response == nullptr) return paramErr;
    for (const Selector& s : kSelectors) {
        if (s.selector == selector) {
            *response = s.value;
            return noErr;
        }
    }
    return gestaltUndefSelectorErr;
}

OSErr SysEnvirons(int16_t versionRequested, SysEnvRec* theWorld) {
    if (theWorld == nullptr) return paramErr;
    if (versionRequested < 1) return envBadVers;
    theWorld->environsVersion = kSysEnvironsVersion;
    theWorld->machineType = 0;        // a machine of no classic kind, but not an old one (negative)
    theWorld->systemVersion = kSystemVersion;
    theWorld->processor = 5;          // the newest processor kind the record names
    theWorld->hasFPU = kTrue;
    theWorld->hasColorQD = kTrue;
    theWorld->keyBoardType = 5;       // extended keyboard
    theWorld->atDrvrVersNum = 0;      // no network driver
    theWorld->sysVRefNum = 0;
    if (versionRequested > kSysEnvironsVersion) return envVersTooBig;
    return noErr;
}
