// dialogs/items/CGaugeKorvan.cpp
#include "dialogs/items/CGaugeKorvan.h"

#include "model/blocks/CBlock.h"

DEFINE_CLASS_INFO(CGaugeKorvan, CGaugePane)

namespace {
constexpr int16_t kPrintOffsetH = 10;
constexpr int16_t kPrintOffsetV = 5;
}  // namespace

void CGaugeKorvan::IGaugeKorvan(int16_t h, int16_t v, CView* anEnclosure, CBureaucrat* aSupervisor) {
    IGaugePane(anEnclosure, aSupervisor, 0.0, 0.0, 1.0, Point{v, h});
    itsBlock = nullptr;
    dataOffset = 0;
    itemMessage = 0;
    tabNumber = 0;
}

void CGaugeKorvan::SetPValue(const double* values, Boolean redraw) {
    SetDMinValue(values[0]);
    SetDMaxValue(values[1]);
    SetDValue(values[2], redraw);
}

void CGaugeKorvan::DoGoodClick(int16_t) {
    if (itsBlock != nullptr && enclosure != nullptr) enclosure->BecomeGopher(true);
}

void CGaugeKorvan::DrawBlock(const Rect* r) { CGaugePane::Draw(const_cast<Rect*>(r)); }

void CGaugeKorvan::Dispose() {
    if (itsBlock != nullptr) itsBlock->RemoveServerItem(this);
    CGaugePane::Dispose();
}

void CGaugeKorvan::ChangeSize(const Rect*, Boolean) {}

void CGaugeKorvan::Draw(Rect* area) {
    if (itsBlock != nullptr && itsBlock->controlPane == this) return;   // the control block draws it
    CGaugePane::Draw(area);
}

void CGaugeKorvan::Refresh() { CPane::Refresh(); }

void CGaugeKorvan::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    if (itsBlock != nullptr && itsBlock->controlPane == this) {
        savedHEncl = horizEncl;
        savedVEncl = vertEncl;
        Rect r{};
        itsBlock->GetModWhere(&r, false, false);
        Place(r.left + kPrintOffsetH, r.top + kPrintOffsetV, false);
    }
    CGaugePane::AboutToPrint(firstPage, lastPage);
}

void CGaugeKorvan::DonePrinting() {
    CGaugePane::DonePrinting();
    if (itsBlock != nullptr && itsBlock->controlPane == this) Place(savedHEncl, savedVEncl, false);
}
