// shell/DialogFilter.cpp
#include "shell/DialogFilter.h"

#include "toolbox/events/Events.h"
#include "toolbox/controls/Controls.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Handles keys and the cursor for a modal dialog, one event per call. Each event is copied to
// dEvent first; Return, Enter and the editing commands are then used up, and anything else falls
// through to the cursor choice. textRgn has to be in the current port's local coordinates, as
// GetMouse answers in those.
EventRecord dEvent;
RgnHandle textRgn = nullptr;

namespace {

constexpr char kReturn = 0x0D, kEnter = 0x03;
constexpr uint8_t kInactive = 255;
constexpr int16_t kIBeamCursor = 1;

bool DefaultButtonActive(DialogPtr dialog) {
    DialogItemType type;
    Handle item;
    Rect box;
    GetDialogItem(dialog, 1, &type, &item, &box);
    // The mask drops the disabled flag; 4 to 7 are controls. Another kind of item has no control
    // record to look at and counts as active.
    if (item == nullptr || (type & 0x7F) < ctrlItem || (type & 0x7F) > ctrlItem + resCtrl) return true;
    return (*reinterpret_cast<ControlHandle>(item))->contrlHilite != kInactive;
}

}  // namespace

Boolean myFilter(GrafPort* dialog, EventRecord* event, int16_t* itemHit) {
    dEvent = *event;
    *itemHit = kNoItemHit;
    if (event->what == keyDown || event->what == autoKey) {
        const char c = static_cast<char>(event->message & charCodeMask);
        if (c == kReturn || c == kEnter) {
            // With an inactive button the key is still used up, but itemHit stays kNoItemHit.
            if (DefaultButtonActive(dialog)) *itemHit = 1;
            return true;
        }
        if (event->modifiers & cmdKey) {
            switch (c) {
                case 'c': DialogCopy(dialog); return true;
                case 'v': DialogPaste(dialog); return true;
                case 'x': DialogCut(dialog); return true;
                default: break;
            }
        }
    }
    Point mouse;
    GetMouse(&mouse);
    CursHandle iBeam = nullptr;
    if (textRgn != nullptr && PtInRgn(mouse, textRgn)) iBeam = MacGetCursor(kIBeamCursor);
    if (iBeam != nullptr && *iBeam != nullptr) SetCursor(*iBeam);
    else SetCursor(&qd.arrow);
    return false;
}
