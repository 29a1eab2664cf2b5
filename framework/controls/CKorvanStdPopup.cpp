// framework/controls/CKorvanStdPopup.cpp
#include "framework/controls/CKorvanStdPopup.h"

#include <algorithm>

#include "framework/core/ToolboxUtils.h"
#include "framework/menus/CBartender.h"
#include "framework/views/CPaneBorder.h"
#include "framework/views/ViewTemplate.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Lays out and runs a popup control made of a title, a bordered box and an arrow. Both
// initialisers end in IKorvanStdPopupX, where CalcDimensions has to settle the title width and the
// pane's size before MakePopupBox can place the box by them. Drawing and clicks then work from
// those stored measurements. The base class and the menu object handle the choice itself, and the
// code here adds the hit test on the box and the inverted title.
DEFINE_CLASS_INFO(CKorvanStdPopup, CPopupPane)

namespace {

constexpr int16_t kMinPopupHeight = 21;
constexpr int16_t kArrowWidth = 16;        // the part of the box the arrow takes
constexpr uint32_t kKeyFlashTicks = 8;
constexpr int16_t kAllSides = 15;

}  // namespace

void CKorvanStdPopup::IKorvanStdPopup(int16_t menuID, CView* anEnclosure, CBureaucrat* aSupervisor,
                                      int16_t aWidth, int16_t aHeight, int16_t aHEncl, int16_t aVEncl) {
    // Asked before the base initialiser runs, so that the answer tells whether the bartender knew
    // the menu beforehand. It decides later whether InstallHook is called.
    const bool newMenu = gBartender->FindMacMenu(menuID) == nullptr;
    IPopupPane(menuID, true, false, anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, sizFIXEDSTICKY,
               sizFIXEDSTICKY);
    IKorvanStdPopupX(newMenu);
}

void CKorvanStdPopup::IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) {
    const TemplateReader t(viewData);
    const bool newMenu = gBartender->FindMacMenu(t.Word(kTemplPopupMenuID)) == nullptr;
    auto* bytes = reinterpret_cast<unsigned char*>(viewData);
    // Zeroes the size word in the caller's own template data before the base class reads it. A
    // size of 0 is what CalcDimensions takes as the request to compute that side.
    if (t.Word(kTemplPopupAutoWidth) != 0) bytes[kTemplWidth] = bytes[kTemplWidth + 1] = 0;
    if (t.Word(kTemplPopupAutoHeight) != 0) bytes[kTemplHeight] = bytes[kTemplHeight + 1] = 0;
    CPopupPane::IViewTemp(anEnclosure, aSupervisor, viewData);
    IKorvanStdPopupX(newMenu);
}

Size CKorvanStdPopup::TemplateSize() { return kStdPopupTemplateSize; }

void CKorvanStdPopup::IKorvanStdPopupX(Boolean newMenu) {
    // CalcDimensions measures text through Prepare, which applies these three fields, so they are
    // set first.
    fontNum = 0;
    fontSize = 12;
    fontFace = 0;
    CalcDimensions();
    MakePopupBox();
    if (newMenu) InstallHook();
}

void CKorvanStdPopup::InstallHook() {}

void CKorvanStdPopup::Prepare() {
    CPopupPane::Prepare();
    TextFont(fontNum);
    TextSize(fontSize);
    TextFace(static_cast<Style>(fontFace));
}

void CKorvanStdPopup::CalcDimensions() {
    Prepare();
    Str255 title;
    popupMenu->GetTitle(title);
    titleWidth = StringWidth(title);
    FontInfo info;
    GetFontInfo(&info);
    baseline = static_cast<int16_t>(info.ascent + 1);

    const int16_t lineHeight = static_cast<int16_t>(info.ascent + info.descent + info.leading);
    // With a menu 80 wide and a title of 40 this gives 142. The box then gets 142 - 40 - 8 = 94,
    // the menu's width plus the 14 pixels by which Draw indents the item.
    const int16_t newWidth = width == 0 ? static_cast<int16_t>(popupMenu->GetWidth() + titleWidth + 22) : width;
    const int16_t newHeight = height == 0 ? std::max(lineHeight, kMinPopupHeight) : height;
    // Only the bottom and right edges move, and a side that was given a size gets a delta of 0.
    const Rect delta{0, 0, static_cast<int16_t>(newHeight - height), static_cast<int16_t>(newWidth - width)};
    ChangeSize(&delta, false);

    titleRect = Rect{1, 0, static_cast<int16_t>(lineHeight + 1), static_cast<int16_t>(titleWidth + 6)};
    // Counted from the right edge, so it must follow ChangeSize: a final width of 142 puts the
    // arrow at 121.
    arrowPoint = Point{6, static_cast<int16_t>(width - 21)};
}

void CKorvanStdPopup::MakePopupBox() {
    popupPoint = Point{1, static_cast<int16_t>(titleWidth + 6)};
    popupBox = new CPane;
    // The box ends 2 pixels short of the pane's right and bottom edges.
    popupBox->IPane(this, this, static_cast<int16_t>(width - titleWidth - 8), static_cast<int16_t>(height - 3),
                    static_cast<int16_t>(titleWidth + 6), 1, sizFIXEDSTICKY, sizFIXEDSTICKY);
    CPaneBorder* boxBorder = new CPaneBorder;
    boxBorder->IPaneBorder(kAllSides, this);
    boxBorder->SetShadow(2, 2, 1, 1);
    popupBox->SetBorder(boxBorder);
}

void CKorvanStdPopup::InvertTitle() {
    Prepare();
    // Inverting twice restores the title, so callers must call this in pairs.
    MacInvertRect(&titleRect);
}

void CKorvanStdPopup::Draw(Rect* area) {
    Str255 text;
    popupMenu->GetTitle(text);
    MoveTo(0, baseline);
    DrawString(text);
    DrawSICN(kPopupArrowSICN, kPopupArrowIcon, arrowPoint);
    popupMenu->GetCurrItemString(text);
    MoveTo(static_cast<int16_t>(popupPoint.h + 14), baseline);
    DrawString(text);
    CPopupPane::Draw(area);
}

// Only the box opens the menu, which then pops up over the box.
void CKorvanStdPopup::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    // The box is tested in window coordinates, so the point goes from QuickDraw to frame to window
    // coordinates first.
    LongPt framePt;
    QDToLongPt(hitPt, &framePt);
    Point windPt;
    FrameToWind(&framePt, &windPt);
    if (!popupBox->Contains(windPt)) return;
    InvertTitle();
    CPopupPane::DoClick(popupPoint, modifierKeys, when);
    InvertTitle();
}

void CKorvanStdPopup::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    int32_t command = 0;
    int16_t item = 0;
    popupMenu->CheckCmdKey(theChar, keyCode, macEvent, &command, &item);
    // No item of this menu answers to the key, and the key press ends here.
    if (command == 0) return;
    InvertTitle();
    DoCommand(command);
    popupMenu->SelectItem(item, kPMToggle);
    uint32_t finalTicks = 0;
    // Holds the inverted title for 8 ticks, about an eighth of a second, so that the flash can be
    // seen.
    Delay(kKeyFlashTicks, &finalTicks);
    InvertTitle();
}

// The box's interior less the arrow.
void CKorvanStdPopup::NewMenuSelection(int16_t) {
    LongRect interior;
    popupBox->GetInterior(&interior);
    // The arrow is the same for every item, so its strip needs no redraw.
    interior.right -= kArrowWidth;
    popupBox->RefreshLongRect(&interior);
}

void CKorvanStdPopup::Activate() {
    CPopupPane::Activate();
    if (CPaneBorder* b = popupBox->GetBorder()) b->SetPattern(&gCarbonBlack);
}

void CKorvanStdPopup::Deactivate() {
    CPopupPane::Deactivate();
    if (CPaneBorder* b = popupBox->GetBorder()) b->SetPattern(&gCarbonGray);
}
