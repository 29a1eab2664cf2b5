// modelwindow/CWorkShtPane.cpp
#include "modelwindow/CWorkShtPane.h"

#include <algorithm>

#include "draw/CDrawList.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/CSpinner.h"
#include "framework/core/CTask.h"
#include "framework/views/CPaneBorder.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/CloneClientList.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/CReduceTask.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/WorksheetClones.h"
#include "shell/ErrorAlert.h"
#include "shell/Scaling.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/events/Events.h"
#include "toolbox/sound/Sound.h"

DEFINE_CLASS_INFO(CWorkShtPane, CPanorama)

namespace {

// Ticks between the idle steps of a polygon being drawn.
constexpr int32_t kPolygonSleep = 20;

// The pane's drawing scale in gCurrentScale for the life of the guard.
class ScaleInEffect {
public:
    explicit ScaleInEffect(int16_t scale) : saved_(gCurrentScale) { gCurrentScale = scale; }
    ~ScaleInEffect() { gCurrentScale = saved_; }
    ScaleInEffect(const ScaleInEffect&) = delete;
    ScaleInEffect& operator=(const ScaleInEffect&) = delete;

private:
    int16_t saved_;
};

// Drawing reaches this far past the area asked for, so that labels and wires that
// straddle its edge are whole.
constexpr int16_t kDrawSlop = 20;

}  // namespace

int16_t StoredScale(int16_t scale) {
    return scale > kNormalBandLow && scale < kNormalBandHigh ? 0 : scale;
}

int16_t ReducedScale(int16_t stored) {
    const int16_t old = stored == 0 ? 100 : stored;
    return static_cast<int16_t>(std::max(1, old / 2));
}

int16_t ExpandedScale(int16_t stored) {
    const int16_t old = stored == 0 ? 100 : stored;
    return static_cast<int16_t>(std::min<int>(kMaxScale, old * 2));
}

void CWorkShtPane::IWorkShtPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t, int16_t, int16_t aHEncl,
                                int16_t aVEncl, SizingOption, SizingOption, CWorkSht* aWorkSht) {
    IPanorama(anEnclosure, aSupervisor, kWorkShtPaneSize, kWorkShtPaneSize, aHEncl, aVEncl, sizELASTIC, sizELASTIC,
              false, false);
    worksheet = aWorkSht;
    SetWantsClicks(true);
    SetCanBeGopher(true);
    SetPrintClip(clipPAGE);
    lastArrowTool = 1;
    // Before a click new blocks go from the worksheet's corner, 8 apart while it is in view.
    lastClick = Point{0, 0};
    if (worksheet != nullptr) {
        worksheet->DoDocOpening(worksheet->windowDoc, this);
        SetScale(worksheet->GetScale());
        // The clone panes are built again for this pane.
        ClearClientPanes(worksheet->cloneList);
    }
    CalculateWorksheetBounds();
}

void CWorkShtPane::Dispose() {
    __ForgetObject(cloneSelection);
    CPanorama::Dispose();
}

void CWorkShtPane::DrawAll(Rect* area) {
    CPanorama::DrawAll(area);
    // Over the clone panes: their frames and selection with the clone tool, their boxes
    // at a zoom.
    if (!printing && worksheet != nullptr) TheWorksheetClones().DrawClones(this, area);
}

Boolean CWorkShtPane::ClipOutClones() {
    // At a zoom the clones are parked and their boxes drawn by the pane over its contents.
    if (printing || worksheet == nullptr || worksheet->cloneList == nullptr || GetScale() != 0) return false;
    RgnHandle covered = nullptr;
    for (int32_t i = 0; i < GetClientCount(worksheet->cloneList); ++i) {
        CloneClientRec rec;
        if (!GetClientRecord(worksheet->cloneList, i, &rec) || rec.pane == nullptr) continue;
        CObject* o = static_cast<CObject*>(rec.pane);
        if (!member(o, CPane)) continue;
        CPane* clone = static_cast<CPane*>(o);
        if (clone->enclosure != this || !clone->ReallyVisible()) continue;
        LongRect f = clone->frame;
        clone->FrameToEnclR(&f);
        Rect r;
        FrameToQDR(&f, &r);
        if (clone->border != nullptr) clone->border->CalcBorderRect(&r);
        if (covered == nullptr) covered = NewRgn();
        RgnHandle one = NewRgn();
        RectRgn(one, &r);
        UnionRgn(covered, one, covered);
        DisposeRgn(one);
    }
    if (covered == nullptr) return false;
    RgnHandle clip = NewRgn();
    GetClip(clip);
    DiffRgn(clip, covered, clip);
    SetClip(clip);
    DisposeRgn(clip);
    DisposeRgn(covered);
    return true;
}

void CWorkShtPane::DispatchClick(EventRecord* macEvent) {
    if (worksheet != nullptr && TheWorksheetClones().Click(this, macEvent)) return;
    CPanorama::DispatchClick(macEvent);
}

void CWorkShtPane::Draw(Rect* area) {
    if (worksheet == nullptr) return;
    if (worksheet->objects == nullptr) {
        SysBeep(1);
        return;
    }
    const Rect given = *area;
    ScaleInEffect scale(printing ? 0 : worksheet->GetScale());
    ForeColor(blackColor);
    BackColor(whiteColor);
    if (!printing) EraseRect(area);
    if (!printing && worksheet->modelDoc != nullptr && worksheet->modelDoc->document.doc.showPageBreaks != 0)
        DrawPageBreaks();
    InsetRect(area, -kDrawSlop, -kDrawSlop);
    if (worksheet->drawList != nullptr) worksheet->drawList->DrawObjects(area, !printing, false);
    // Selected objects lie over unselected ones, and each one's texts over its body.
    CKorvanArray* objects = worksheet->objects;
    for (int pass = 0; pass < 4; ++pass) {
        const bool selected = pass >= 2, texts = (pass % 2) == 1;
        for (int32_t i = 1; i <= objects->GetNumItems(); ++i) {
            auto* o = static_cast<CWorkShtObj*>(objects->NthItem(i));
            if (o == nullptr || (o->selected != 0) != selected) continue;
            if (texts) o->DrawBlockText(area, printing);
            else o->DrawBlock(area, printing);
        }
    }
    if (worksheet->nets != nullptr)
        for (int32_t n = 1; n <= worksheet->nets->GetNumItems(); ++n)
            if (auto* net = static_cast<CNetList*>(worksheet->nets->NthItem(n)))
                worksheet->DrawNetList(area, net, kWireDraw, printing);
    if (!printing && worksheet->selectedWires != nullptr && worksheet->selectedWires->GetNumItems() > 0)
        worksheet->DrawSelectedNetList();
    *area = given;
}

void CWorkShtPane::Dawdle(int32_t* maxSleep) {
    CPanorama::Dawdle(maxSleep);
    if (worksheet != nullptr && worksheet->drawList != nullptr && worksheet->drawList->polyPoints != nullptr) {
        worksheet->drawList->DawdlePoly();
        if (*maxSleep > kPolygonSleep) *maxSleep = kPolygonSleep;
    }
}

Boolean CWorkShtPane::BecomeGopher(Boolean fBecoming) {
    CPanorama::BecomeGopher(fBecoming);
    if (fBecoming && gDrawTool >= 13 && gDrawTool <= 16) {
        TheWorksheetView().SelectTool(1);
        gDrawTool = 1;
        lastArrowTool = 1;
    }
    // Drawing on this worksheet takes its model's colour.
    if (fBecoming && worksheet != nullptr && worksheet->modelDoc != nullptr) worksheet->modelDoc->TakeDrawColor();
    return true;
}

void CWorkShtPane::SetScale(int16_t scale) {
    if (scale == 100) scale = 0;
    if (worksheet == nullptr) return;
    worksheet->CloseAllTextAnimation();
    worksheet->SetScale(scale);
    ForceNextPrepare();
    Refresh();
    // Clones are live panes at normal size only; at any other scale they are parked far
    // to the left and drawn by the pane at the scale.
    for (int32_t i = 1; subviews != nullptr && i <= subviews->GetNumItems(); ++i) {
        if (gSpinCursor != nullptr) gSpinCursor->Spin();
        auto* sub = static_cast<CView*>(subviews->NthItem(i));
        if (!member(sub, CPane)) continue;
        auto* p = static_cast<CPane*>(sub);
        LongRect f = p->frame;
        p->FrameToEnclR(&f);
        if (scale == 0 && f.right < kParkedRight) p->Offset(kParkShift, 0, false);
        else if (scale != 0 && f.right > 0) p->Offset(-kParkShift, 0, false);
    }
    CalculateWorksheetBounds();
}

int32_t CWorkShtPane::GetScale() { return worksheet == nullptr ? 0 : worksheet->GetScale(); }

void CWorkShtPane::Reduce() {
    if (worksheet == nullptr) return;
    CReduceTask* task = new CReduceTask;
    task->IReduceTask(this);
    const int16_t scaled = ReducedScale(worksheet->GetScale());
    const int16_t stored = StoredScale(scaled);
    const int32_t factor = stored == 0 ? 100 : scaled;
    // The position is scaled by the new factor over 100, whatever the old scale.
    LongPt pos = {static_cast<int32_t>(position.v * factor / 100), static_cast<int32_t>(position.h * factor / 100)};
    ScrollTo(&pos, false);
    SetScale(stored);
    GetSupervisor()->Notify(task);
}

void CWorkShtPane::Expand(Boolean normal) {
    if (worksheet == nullptr) return;
    CReduceTask* task = new CReduceTask;
    task->IReduceTask(this);
    const int16_t old = worksheet->GetScale() == 0 ? 100 : worksheet->GetScale();
    const int16_t fresh = normal ? 100 : ExpandedScale(worksheet->GetScale());
    auto scaled = [&](int32_t c) {
        const int32_t v = c * fresh / old;
        return v < 1 ? 0 : v;
    };
    if (normal && old >= 100) {
        LongPt pos = {scaled(position.v), scaled(position.h)};
        ScrollTo(&pos, false);
        SetScale(StoredScale(fresh));
    } else {
        // The user places the rectangle that the new scale will fill the window with.
        LongPt pos = PlaceZoomRect(fresh, old);
        pos = LongPt{scaled(pos.v), scaled(pos.h)};
        ScrollTo(&pos, false);
        SetScale(StoredScale(fresh));
        FlushEvents(mDownMask | mUpMask, 0);
    }
    GetSupervisor()->Notify(task);
}

Boolean CWorkShtPane::WheelZoom(int16_t direction) {
    if (worksheet == nullptr) return false;
    const int16_t stored = worksheet->GetScale();
    const int16_t old = stored == 0 ? 100 : stored;
    // The same ends as the commands' enabling: no larger than the largest step, no
    // smaller than 1 %.
    if (direction > 0 ? old >= kMaxScale : old <= 1) return true;
    const int16_t fresh = direction > 0 ? ExpandedScale(stored) : ReducedScale(stored);
    const int16_t factor = StoredScale(fresh) == 0 ? 100 : fresh;
    CReduceTask* task = new CReduceTask;
    task->IReduceTask(this);
    // What lies under the pointer stays there; with the pointer outside the pane, what
    // the middle of the pane shows.
    LongPt at = {(aperture.bottom - aperture.top) / 2, (aperture.right - aperture.left) / 2};
    Prepare();
    Point local{};
    GetMouse(&local);   // where the wheel turned: the event is the newest
    LongPt inFrame{};
    QDToFrame(local, &inFrame);
    if (inFrame.h >= aperture.left && inFrame.h < aperture.right && inFrame.v >= aperture.top &&
        inFrame.v < aperture.bottom)
        at = LongPt{inFrame.v - aperture.top, inFrame.h - aperture.left};
    auto scaled = [&](int32_t c, int32_t offset) {
        const int32_t v = (c + offset) * factor / old - offset;
        return v < 1 ? 0 : v;
    };
    const LongPt pos = {scaled(position.v, at.v), scaled(position.h, at.h)};
    // The bounds of the new scale first, so that the scroll bars take the new position
    // within them.
    SetScale(StoredScale(fresh));
    CalculateWorksheetBounds();
    ScrollTo(&pos, false);
    Refresh();
    GetSupervisor()->Notify(task);
    return true;
}

void CWorkShtPane::ReduceToFit() {
    if (worksheet == nullptr) return;
    CReduceTask* task = new CReduceTask;
    task->IReduceTask(this);
    // Unscaled: preparing the pane to measure the labels would put its zoom in effect.
    Rect r = {0, 0, 1, 1};
    worksheet->GetSizeRect(&r, false, true);
    if (EmptyRect(&r)) r = Rect{0, 0, 1, 1};
    const int32_t right = std::max<int32_t>(1, r.right), bottom = std::max<int32_t>(1, r.bottom);
    const int32_t fw = frame.right - frame.left, fh = frame.bottom - frame.top;
    const int32_t v = std::min<int32_t>(100, fh * 98 / bottom);
    const int32_t h = std::min<int32_t>(100, fw * 98 / right);
    SetScale(static_cast<int16_t>(std::min(v, h)));
    LongPt origin = {0, 0};
    ScrollTo(&origin, false);
    GetSupervisor()->Notify(task);
}

void CWorkShtPane::GetWorkShtSize(Rect* r) {
    *r = Rect{0, 0, 1, 1};
    if (worksheet == nullptr) return;
    worksheet->GetSizeRect(r, false, false);
    if (EmptyRect(r)) *r = Rect{0, 0, 1, 1};
}

void CWorkShtPane::CalculateWorksheetBounds() {
    Rect size;
    {
        ScaleInEffect scale(static_cast<int16_t>(GetScale()));
        GetWorkShtSize(&size);
    }
    const int32_t fw = frame.right - frame.left, fh = frame.bottom - frame.top;
    const int32_t wantW = std::max<int32_t>(size.right + fw - kBoundsMargin, fw + kBoundsMargin);
    const int32_t wantH = std::max<int32_t>(size.bottom + fh - kBoundsMargin, fh + kBoundsMargin);
    LongRect current;
    GetBounds(&current);
    bool refused = false;
    if (current.right >= kWorkShtBoundsLimit && wantW - current.right > kBoundsMargin) {
        error(kTooWideError, nullptr, false);
        refused = true;
    }
    if (current.bottom >= kWorkShtBoundsLimit && wantH - current.bottom > kBoundsMargin) {
        error(kTooLongError, nullptr, false);
        refused = true;
    }
    if (refused) return;
    LongRect wanted = current;
    wanted.right = wantW;
    wanted.bottom = wantH;
    SetBounds(&wanted);
}
