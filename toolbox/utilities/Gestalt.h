// toolbox/utilities/Gestalt.h
#pragma once
// What the system says about itself: Gestalt selectors and the SysEnvirons record.
#include "toolbox/MacTypes.h"

enum : OSErr {
    gestaltUnknownErr = -5550,
    gestaltUndefSelectorErr = -5551,
    envNotPresent = -5500,
    envBadVers = -5501,
    envVersTooBig = -5502,
};

// Answers the value of a selector this system knows; gestaltUndefSelectorErr for the
// others (managers that are not there: editions, help balloons).
OSErr Gestalt(OSType selector, int32_t* response);

struct SysEnvRec {
    int16_t environsVersion;
    int16_t machineType;
    int16_t systemVersion;
    int16_t processor;
    Boolean hasFPU;
    Boolean hasColorQD;
    int16_t keyBoardType;
    int16_t atDrvrVersNum;
    int16_t sysVRefNum;
};

constexpr int16_t kSysEnvironsVersion = 2;

// Fills the record for versions 1 and 2; a version above 2 is answered as version 2 with
// envVersTooBig, a version below 1 with envBadVers and nothing filled.
OSErr SysEnvirons(int16_t versionRequested, SysEnvRec* theWorld);
