// framework/menus/CColorBartender.cpp
#include "framework/menus/CColorBartender.h"

// The colour calls keep no state, so a command given a colour is still not found by it: the search
// answers 0.
DEFINE_CLASS_INFO(CColorBartender, CBartender)

RGBColor CColorBartender::GetCmdColor(int32_t, int16_t) { return RGBColor{0, 0, 0}; }

void CColorBartender::SetCmdColor(int32_t, const RGBColor&) {}

int32_t CColorBartender::FindMatchingColorCmd(const RGBColor&, int16_t) { return 0; }

CColorBartender* TheColorBartender() { return dynamic_cast<CColorBartender*>(gBartender); }
