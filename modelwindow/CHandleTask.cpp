// modelwindow/CHandleTask.cpp
#include "modelwindow/CHandleTask.h"

#include <algorithm>

#include "framework/views/CPanorama.h"
#include "framework/views/CTextBorder.h"
#include "framework/views/ModelWindowForViews.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Drags a text border by applying, at each mouse step, the difference between the current and
// previous points to its frame. IHandleTask records the frame before the drag starts, and Undo
// swaps that record with the present frame. Both are held in the enclosure's coordinates, so they
// can be compared after the border has moved. InstallHandleTasks gives the view code a factory
// that makes these tasks.
DEFINE_CLASS_INFO(CHandleTask, CMouseTask)

namespace {

// The nearest the dragged side comes to the interior's other side.
constexpr int32_t kMinimumWidth = 4;

LongRect InEnclosure(CPane* pane, LongRect r) {
    pane->FrameToEnclR(&r);
    return r;
}

Rect Narrow(const LongRect& r) {
    // Holds values within 16 bits instead of letting them wrap: 40000 becomes 32767.
    auto n = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32767, 32767)); };
    return Rect{n(r.top), n(r.left), n(r.bottom), n(r.right)};
}

class HandleTasks : public ModelWindowForViews {
public:
    CMouseTask* NewHandleTask(int16_t taskNameIndex, CTextBorder* border) override {
        CHandleTask* task = new CHandleTask;
        task->IHandleTask(taskNameIndex, border);
        return task;
    }
};

HandleTasks sHandleTasks;

}  // namespace

void InstallHandleTasks() { SetModelWindowForViews(sHandleTasks); }

void CHandleTask::IHandleTask(int16_t aNameIndex, CTextBorder* aBorder) {
    IMouseTask(aNameIndex);
    border = aBorder;
    savedFrame = Narrow(InEnclosure(border, border->frame));
}

void CHandleTask::KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt*) {
    CPane* encl = member(border->enclosure, CPane) ? static_cast<CPane*>(border->enclosure) : nullptr;
    Boolean scrolled = false;
    if (encl != nullptr && member(encl, CPanorama)) scrolled = static_cast<CPanorama*>(encl)->AutoScroll(*currPt);
    // A still mouse counts as movement if the panorama has just scrolled under it.
    if (!scrolled && currPt->h == prevPt->h && currPt->v == prevPt->v) return;
    const LongRect before = InEnclosure(border, border->frame);
    LongRect interior;
    border->GetInterior(&interior);
    interior = InEnclosure(border, interior);
    switch (border->grabbedHandle) {
    case 0:
    case 3:
    case 6: {
        // The limit goes into currPt itself, so the difference uses the limited point. With the
        // interior's right at 200, a previous point of 190 and the mouse at 210, h becomes 196:
        // the border moves 6 right and narrows by 6, and its right edge stays.
        currPt->h = std::min(currPt->h, interior.right - kMinimumWidth);
        const int32_t dh = currPt->h - prevPt->h;
        border->Offset(dh, 0, false);
        const Rect grow = {0, 0, 0, static_cast<int16_t>(-dh)};
        border->ChangeSize(&grow, false);
        break;
    }
    case 2:
    case 5:
    case 7: {
        // Only the size changes, so the left edge stays. With the interior's left at 50 and the
        // mouse at 40, h becomes 54.
        currPt->h = std::max(currPt->h, interior.left + kMinimumWidth);
        const Rect grow = {0, 0, 0, static_cast<int16_t>(currPt->h - prevPt->h)};
        border->ChangeSize(&grow, false);
        break;
    }
    case kGrabbedFrame: border->Offset(currPt->h - prevPt->h, currPt->v - prevPt->v, false); break;
    default: return;
    }
    if (encl != nullptr) {
        encl->Prepare();
        // The border has already changed, so the area to erase comes from the frame taken
        // beforehand.
        Rect old = Narrow(before);
        encl->FrameToQDR(&before, &old);
        EraseRect(&old);
        encl->RefreshRect(&old);
    }
    border->Refresh();
}

void CHandleTask::Undo() {
    const Rect current = Narrow(InEnclosure(border, border->frame));
    const Rect old = savedFrame;
    // Swapped before anything moves, so the next undo leads back here. From left 30, width 80 to a
    // saved left 10, width 100, the border moves by -20 and grows by 20.
    savedFrame = current;
    border->Offset(old.left - current.left, old.top - current.top, true);
    const Rect grow = {0, 0, static_cast<int16_t>((old.bottom - old.top) - (current.bottom - current.top)),
                       static_cast<int16_t>((old.right - old.left) - (current.right - current.left))};
    border->ChangeSize(&grow, true);
    CMouseTask::Undo();
}
