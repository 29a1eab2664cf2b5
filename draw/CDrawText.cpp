// draw/CDrawText.cpp
#include "draw/CDrawText.h"

#include <cstring>

#include "draw/CDrawList.h"
#include "draw/CDrawTextEdBox.h"
#include "draw/CustomProcs.h"
#include "draw/DrawTools.h"
#include "framework/core/Failure.h"
#include "framework/views/CPane.h"
#include "framework/views/CView.h"
#include "shell/Scaling.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/KeptPortState.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Shows a piece of styled text that moves between two forms. At rest the characters are in data1
// and the style runs in data2; OpenTextResources moves them into a TextEdit record, liveText, and
// CloseTextResources moves them back, each releasing the form it leaves. Drawing opens the record
// on demand and lends it the current port. A click that starts editing hands the object to a text
// editor and takes it out of the list. In a scaled list the style runs are dropped, and one font,
// size and colour apply to the whole text.
DEFINE_CLASS_INFO(CDrawText, CDrawObj)

namespace {

constexpr int16_t kTextSize = 9;
constexpr int16_t kDrawTextApplFont = 1;
constexpr int16_t kNotWhileZoomedAlert = 453;
constexpr RGBColor kDrawTextBlack = {0, 0, 0};
constexpr RGBColor kDrawTextWhite = {0xFFFF, 0xFFFF, 0xFFFF};

}  // namespace

// DrawObject draws a shadow 2b wide below and to the right of the frame, so the far sides need
// twice the inset. With b = 1, 0 to 100 becomes 2 to 96.
void InsetForTextBorder(Rect* r, int16_t b) {
    r->top = static_cast<int16_t>(r->top + 2 * b);
    r->left = static_cast<int16_t>(r->left + 2 * b);
    r->bottom = static_cast<int16_t>(r->bottom - 4 * b);
    r->right = static_cast<int16_t>(r->right - 4 * b);
}

void CDrawText::IDrawText(CDrawList* list) {
    IDrawObj(list);
    kind = kDrawText;
    CObject* doc = list != nullptr ? list->modelDoc : nullptr;
    const DrawTextDefaults defaults = TheDrawHost().TextDefaults(doc);
    // Without a document the text starts with no border and with pattern 1, which the text editor
    // reads as opaque.
    penSize = doc != nullptr && defaults.border ? 1 : 0;
    patternNum = doc != nullptr && defaults.transparent ? 0 : 1;
}

int16_t CDrawText::ShownSize() const {
    // A scale of 150 gives 14, and 100 gives 10 rather than 9.
    if (InScaledList() && gCurrentScale != 0) return static_cast<int16_t>(gCurrentScale * kTextSize / 100 + 1);
    return kTextSize;
}

int32_t CDrawText::GetSize(Boolean selectedOnly) {
    if (selectedOnly && !selected) return 0;
    // While the record is live the data handles are released, so the size is an estimate of two
    // bytes a character.
    if (liveText != nullptr) return kDrawRecordSize + 2 * (**liveText).teLength;
    return kDrawRecordSize + (data1 != nullptr ? GetHandleSize(data1) : 0) + (data2 != nullptr ? GetHandleSize(data2) : 0);
}

void CDrawText::OpenTextResources(int16_t dh, int16_t dv, Boolean) {
    if (liveText != nullptr) return;
    if (InScaledList()) __ForgetHandle(data2);   // worksheet texts are unstyled
    const int16_t size = ShownSize();
    Rect r;
    GetBoundsRect(&r);
    OffsetRect(&r, dh, dv);
    // A text without style runs gets no border.
    if (data2 == nullptr) penSize = 0;
    if (penSize != 0) InsetForTextBorder(&r, penSize);
    TextFont(kDrawTextApplFont);
    TextFace(0);
    TextSize(size);
    SpaceExtra(0);
    RGBForeColor(TheDrawHost().ColorScreen() ? &color : &kDrawTextBlack);
    TEHandle te = TEStyleNew(&r, &r);
    // On failure data1 is untouched, so the characters are kept and a later call can try again.
    if (te == nullptr) return;
    TEDeactivate(te);
    // TextEdit can draw as it inserts and restyles; with the pen hidden none of it shows. The
    // ShowPen below must balance this call.
    HidePen();
    TESetAlignment(just, te);
    const int32_t length = data1 != nullptr ? GetHandleSize(data1) : 0;
    // The insertion can move memory while it reads through the dereferenced pointer, so the handle
    // is locked around it.
    if (data1 != nullptr) HLock(data1);
    TEStyleInsert(length > 0 ? *data1 : "", length, reinterpret_cast<StScrpHandle>(data2), te);
    if (data1 != nullptr) HUnlock(data1);
    if (data2 == nullptr) {
        // Unstyled text takes one style over its whole range, and the selection then collapses to
        // the end.
        TESetSelect(0, 32767, te);
        TextStyle style{};
        style.tsFont = kDrawTextApplFont;
        style.tsFace = 0;
        style.tsSize = size;
        style.tsColor = color;
        TESetStyle(doAll, &style, false, te);
        TESetSelect(32767, 32767, te);
    }
    // A text outside a block is fitted to its contents: text 36 high in a rectangle 24 high gives
    // a change of 12, which is added to the object's bounds after any scale is undone. The change
    // can be negative. A block's text keeps the rectangle it was given.
    if (itsList == nullptr || itsList->itsBlock == nullptr) {
        const int32_t height = TEGetHeight(32000, 0, te);
        const int16_t change = static_cast<int16_t>(height - (r.bottom - r.top));
        r.bottom = static_cast<int16_t>(r.bottom + change);
        (**te).destRect = r;
        (**te).viewRect = r;
        TECalText(te);
        bounds.bottom = static_cast<int16_t>(bounds.bottom + (InScaledList() ? InverseScaleWValue(change) : change));
    }
    ShowPen();
    // From here the record alone holds the text, so these handles may go only after the insertion.
    __ForgetHandle(data1);
    __ForgetHandle(data2);
    (**te).inPort = nullptr;   // each drawing lends it the port it draws in
    liveText = te;
    RGBForeColor(&kDrawTextBlack);
}

void CDrawText::CloseTextResources() {
    if (liveText == nullptr) return;
    // TEGetStyleScrapHandle covers the selection, so everything is selected first to save every
    // style run.
    TESetSelect(0, 32767, liveText);
    Handle text = (**liveText).hText;
    const int32_t length = (**liveText).teLength;
    __ForgetHandle(data1);
    data1 = NewHandle(length);
    // liveText is still set if this fails, so the characters remain in the record.
    FailNIL(data1);
    if (length > 0) std::memcpy(*data1, *text, static_cast<size_t>(length));
    __ForgetHandle(data2);
    // The style runs must be taken before TEDispose destroys the record they come from.
    if (!InScaledList()) data2 = reinterpret_cast<Handle>(TEGetStyleScrapHandle(liveText));
    TEDispose(liveText);
    liveText = nullptr;
}

int16_t CDrawText::PtInObjectHandle(Point) { return 0; }

void CDrawText::DrawRgn(RgnHandle rgn) {
    Rect r;
    GetBoundsRect(&r);
    OpenRgn();
    FrameRect(&r);
    CloseRgn(rgn);
}

void CDrawText::DrawObject(const Rect* area, int16_t dh, int16_t dv, Boolean showSelection) {
    SetObjectBackground();
    Rect r;
    GetBoundsRect(&r);
    OffsetRect(&r, dh, dv);
    Rect common;
    if (area != nullptr && !SectRect(&r, area, &common)) return;
    CDrawObj::DrawObject(area, dh, dv, showSelection);
    // Opening can change the height of the bounds, so the rectangle is computed again afterwards.
    // Text outside the area has already returned and is not opened for this drawing.
    OpenTextResources(dh, dv, false);
    GetBoundsRect(&r);
    OffsetRect(&r, dh, dv);
    const int16_t b = penSize;
    const Rect outer = r;
    if (b != 0) InsetForTextBorder(&r, b);
    if (liveText != nullptr) {
        GrafPtr port;
        GetPort(&port);
        (**liveText).destRect = r;
        (**liveText).viewRect = r;
        (**liveText).inPort = port;
        const KeptTextState kept;   // what is drawn after the text finds the port's mode
        const Boolean transparent = patternPtr == nullptr;
        if (transparent) {
            TextMode(srcOr);
            (**liveText).txMode = srcOr;
        } else {
            TextMode(srcCopy);
            (**liveText).txMode = srcCopy;
            RGBBackColor(&kDrawTextWhite);
            EraseRect(&r);
        }
        {
            const TransparentTextScope noErasing(liveText);
            TEUpdate(&r, liveText);
        }
        // The port is only lent for this drawing: a printing or off-screen port is gone
        // once the drawing ends, and the record is still asked about its text later.
        (**liveText).inPort = nullptr;
    }
    RGBForeColor(&kDrawTextBlack);
    if (b != 0) {
        PenSize(b, b);
        // With an outer rectangle 100 wide and 50 high at 0, 0 and b = 1, the frame ends at 98 and
        // 48. The 2 by 2 pen hangs below and to the right of its position, so the shadow fills 98
        // to 100 across and 48 to 50 down, starting 2 in from the left and the top.
        Rect frame = {outer.top, outer.left, static_cast<int16_t>(outer.bottom - 2 * b),
                      static_cast<int16_t>(outer.right - 2 * b)};
        FrameRect(&frame);
        PenSize(static_cast<int16_t>(2 * b), static_cast<int16_t>(2 * b));
        MoveTo(static_cast<int16_t>(outer.left + 2 * b), static_cast<int16_t>(outer.bottom - 2 * b));
        LineTo(static_cast<int16_t>(outer.right - 2 * b), static_cast<int16_t>(outer.bottom - 2 * b));
        LineTo(static_cast<int16_t>(outer.right - 2 * b), static_cast<int16_t>(outer.top + 2 * b));
        PenNormal();
    }
    if (showSelection && selected) {
        PenPat(&gCarbonGray);
        FrameRect(&r);
        PenNormal();
    }
    RGBForeColor(&kDrawTextBlack);
}

Boolean CDrawText::DoClickObj(Point p, int16_t modifiers, int32_t when) {
    Boolean handled;
    // A double click, or any click with the text tool, goes on towards editing; the rest is
    // ordinary object handling.
    if (gClicks < 2 && gDrawTool != kToolText) {
        handled = CDrawObj::DoClickObj(p, modifiers, when);
    } else if (InScaledList() && gCurrentScale != 0 && gCurrentScale != 100) {
        TheDrawHost().NoteAlert(kNotWhileZoomedAlert);
        handled = false;
    } else {
        CDrawList* list = itsList;
        list->UnselectAll();
        CDrawTextEdBox* editor = new CDrawTextEdBox;
        list->textEditor = editor;
        editor->IDrawTextEdBox(this, list, p);
        // The position has to be read before Remove takes the object out. From then on the editor
        // holds the object through its textObject.
        formerIndex = static_cast<int16_t>(list->FindIndex(this));
        list->Remove(this);
        editor->ClickAt(p, modifiers, when);
        handled = true;
    }
    if (gDrawTool != kToolBothArrow) TheDrawHost().SelectTool(kToolDrawArrow);
    return handled;
}
