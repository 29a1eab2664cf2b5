// dialogs/items/ItemTips.h
#pragma once
// The tips of the instrument items: each kind names itself (the object names' list)
// while tool tips are on and a window of the program is in front.
#include <cstdint>

constexpr int16_t kObjectNames = 200;
constexpr int16_t kSliderName = 7;
constexpr int16_t kSwitchName = 8;
constexpr int16_t kMeterName = 9;

void AskForItemTip(int16_t name);
