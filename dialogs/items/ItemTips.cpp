// dialogs/items/ItemTips.cpp
#include "dialogs/items/ItemTips.h"

#include "shell/Preferences.h"
#include "shell/host/FrameWindow.h"
#include "shell/tips/CCpChore.h"

namespace {

// Preference flag 21, set when tool tips are turned off.
constexpr int32_t kTipsOff = 21;

}  // namespace

void AskForItemTip(int16_t name) {
    if (getPreference(kTipsOff) == 0 && OurWindowOnTop()) AskForToolTip(kObjectNames, name, 0, nullptr);
}
