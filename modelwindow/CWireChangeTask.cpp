// modelwindow/CWireChangeTask.cpp
#include "modelwindow/CWireChangeTask.h"

#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Applies one style command to the selected connections by rewriting bit fields in each record's
// attributes word. The init call copies the selection, then writes each changed record both to its
// net and to the selection. Undo walks the copy and swaps its records with those in the nets, so
// the copy holds whichever style is not showing. Both passes redraw just the area around each
// connection they change.
DEFINE_CLASS_INFO(CWireChangeTask, CTask)

namespace {

// The style word of a connection, as the style commands read it.
constexpr uint32_t kArrowMask = 0xC0;
constexpr int kArrowShift = 6;
constexpr uint32_t kWidthMask = 0xF000;
constexpr int kWidthShift = 12;
constexpr uint32_t kColorMask = 0xFF0000;
constexpr int kColorShift = 16;
constexpr uint32_t kHollow = 1u << 28;
constexpr uint32_t kDashed = 1u << 29;
constexpr uint32_t kRightAngle = 1u << 30;
// The area a changed connection is drawn again in, around its end points.
constexpr int16_t kWireChangeTaskRedrawMargin = 10;

// Width and hollow are set together, so choosing a plain width also ends hollow. The width has to
// fit four bits, as it is shifted in unmasked.
uint32_t WithWidth(uint32_t a, uint32_t width, bool hollow) {
    a = (a & ~kWidthMask) | (width << kWidthShift);
    return hollow ? (a | kHollow) : (a & ~kHollow);
}

// Arrow `kind` toggled on a right-angle connection; others keep theirs.
uint32_t ToggledArrow(uint32_t a, uint32_t kind) {
    if (!(a & kRightAngle)) return a;
    const uint32_t now = (a & kArrowMask) >> kArrowShift;
    // Choosing the arrow already there removes it, while choosing the other replaces it: with 1
    // set, kind 1 gives 0 and kind 2 gives 2.
    return (a & ~kArrowMask) | ((now == kind ? 0 : kind) << kArrowShift);
}

// Returns 0 for anything but a colour command. For example, -203161605 negates to 3100 x 65536 +
// 5, which gives item 5.
int32_t ColorItem(int32_t command) {
    if (command >= 0) return 0;
    const int32_t c = -command;
    return (c >> 16) == kColorMenu ? (c & 0xFFFF) : 0;
}

void RedrawBetween(CWorkSht* ws, const Point& a, const Point& b) {
    if (ws->pane == nullptr) return;
    Rect r;
    Pt2Rect(a, b, &r);
    // A negative inset widens the rectangle, so a level or upright connection still has an area to
    // redraw.
    InsetRect(&r, -kWireChangeTaskRedrawMargin, -kWireChangeTaskRedrawMargin);
    TheWorksheetView().RefreshRect(ws->pane, &r);
}

}  // namespace

bool IsWireStyleCommand(int32_t command) {
    return (command >= kCmdWireWidth1 && command <= kCmdWireArrow2) || ColorItem(command) != 0;
}

uint32_t ChangedWireStyle(uint32_t a, int32_t command) {
    switch (command) {
    case kCmdWireWidth1: return WithWidth(a, 1, false);
    case kCmdWireWidth2: return WithWidth(a, 2, false);
    case kCmdWireWidth4: return WithWidth(a, 4, false);
    case kCmdWireHollow: return WithWidth(a, 3, true);
    case kCmdWireSolid: return a & ~kDashed;
    case kCmdWireDashed: return a | kDashed;
    case kCmdWireArrow1: return ToggledArrow(a, 1);
    case kCmdWireArrow2: return ToggledArrow(a, 2);
    default: break;
    }
    // The no-change command also gets here, yields item 0 and leaves the style as it is.
    if (const int32_t item = ColorItem(command); item != 0)
        return (a & ~kColorMask) | ((static_cast<uint32_t>(item) & 0xFF) << kColorShift);
    return a;
}

void CWireChangeTask::IWireChangeTask(int16_t aNameIndex, CWorkSht* aWorkSht, int32_t command) {
    ITask(aNameIndex);
    workSht = aWorkSht;
    oldWires = nullptr;
    CNetList* selected = workSht->selectedWires;
    if (selected == nullptr) return;
    oldWires = static_cast<CNetList*>(selected->Copy());
    for (int32_t i = 1; i <= oldWires->GetNumItems(); ++i) {
        NetRec2 old;
        oldWires->GetNet(i, &old);
        int32_t index = 0;
        CNetList* net = workSht->FindNetList(&old, &index);
        Point a, b;
        if (net == nullptr || !workSht->GetWirePts(&old, &a, &b, false)) continue;
        NetRec2 fresh = old;
        fresh.attributes = ChangedWireStyle(old.attributes, command);
        net->SetNet(index, &fresh);
        // The next style command starts from the attributes in the selection, so they must match
        // the net's.
        selected->SetNet(i, &fresh);
        RedrawBetween(workSht, a, b);
    }
}

void CWireChangeTask::Undo() {
    if (oldWires != nullptr)
        for (int32_t i = 1; i <= oldWires->GetNumItems(); ++i) {
            NetRec2 kept;
            oldWires->GetNet(i, &kept);
            int32_t index = 0;
            CNetList* net = workSht->FindNetList(&kept, &index);
            Point a, b;
            if (net == nullptr || !workSht->GetWirePts(&kept, &a, &b, false)) continue;
            NetRec2 live;
            // The live record is read before it is overwritten, since the next undo or redo needs
            // it.
            net->GetNet(index, &live);
            net->SetNet(index, &kept);
            oldWires->SetNet(i, &live);
            if (workSht->selectedWires != nullptr && workSht->selectedWires->GetNumItems() >= i)
                workSht->selectedWires->SetNet(i, &kept);
            RedrawBetween(workSht, a, b);
        }
    CTask::Undo();
}

void CWireChangeTask::Dispose() {
    __ForgetObject(oldWires);
    CTask::Dispose();
}
