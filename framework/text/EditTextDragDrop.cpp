// framework/text/EditTextDragDrop.cpp: dragging an edit pane's selection out and dropping
// text into it, with what undoing a drop needs. A drop inside the pane it came from moves
// the text unless Option was held; a drop into another pane copies it.
#include <algorithm>

#include "framework/core/Failure.h"
#include "framework/text/DropCaret.h"
#include "framework/text/CEditText.h"
#include "framework/windows/CDragDesktop.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

constexpr FlavorType kTextFlavor = 'TEXT';
// A Drag Manager item whose size is not reported is read up to this many bytes.
constexpr Size kUnreportedTextSize = 5000;
// The drag image of a text: 12 pixels high, 6 a byte wide.
constexpr int16_t kItemHeight = 12;
constexpr int16_t kItemWidthPerByte = 6;
// The flashed insertion line starts this far above the character's point.
constexpr int16_t kCaretLift = 3;

// A new pointer holding a copy of the bytes.
Ptr CopyOf(const char* bytes, int32_t length) {
    Ptr p = NewPtr(std::max<int32_t>(length, 1));
    FailNIL(p);
    if (length > 0) BlockMove(bytes, p, length);
    return p;
}

}  // namespace

int32_t CEditText::OffsetUnderMouse() {
    Prepare();
    Point mouse;
    GetMouse(&mouse);
    LongPt at;
    QDToFrame(mouse, &at);
    return GetCharOffset(&at);
}

bool CEditText::MovedInside() { return theSource == this && theDestination == this && sourceKept == 0; }

void CEditText::PlaceDrop(int32_t length) {
    insertOffset = OffsetUnderMouse();
    const int32_t sourceStart = dragSourceMark - 1;
    if (MovedInside() && sourceStart < dropOffset)
        insertOffset = std::max(dropOffset - length, sourceStart);
    droppedLength = length;
}

int32_t CEditText::DropPointOf(Point windowPt, LongPt* at) {
    LongPt p;
    WindToFrame(windowPt, &p);
    const int32_t offset = GetCharOffset(&p);
    GetCharPoint(offset, at);
    return offset;
}

Boolean CEditText::ReadyToDrag(Point windowPt) {
    const TEPtr te = *macTE;
    const int32_t start = te->selStart, end = te->selEnd;
    if (start == end) return false;
    LongPt p, ps, pe;
    WindToFrame(windowPt, &p);
    GetCharPoint(start, &ps);
    GetCharPoint(end, &pe);
    ps.v -= (*macTE)->txSize;   // the top of the first line
    const int32_t line = FindLine(GetCharOffset(&p));
    if (line == FindLine(start) && p.h < ps.h) return false;
    if (line == FindLine(end) && p.h > pe.h) return false;
    return ps.v <= p.v && p.v <= pe.v;
}

Boolean CEditText::PackageDragStuff(DragReference theDrag, Point* pt, Rect* r) {
    const int32_t start = (*macTE)->selStart, length = (*macTE)->selEnd - start;
    sourceOffset = start;
    Ptr bytes = CopyOf(*TEGetText(macTE) + start, length);
    *r = Rect{pt->v, pt->h, static_cast<int16_t>(pt->v + kItemHeight),
              static_cast<int16_t>(pt->h + kItemWidthPerByte * length)};
    const OSErr err =
        AddDragItemFlavor(theDrag, reinterpret_cast<ItemReference>(macPort), kTextFlavor, bytes, length, 0);
    DisposePtr(bytes);   // the drag keeps its own copy
    FailOSErr(err);
    return true;
}

void CEditText::OLEDragStuff(Ptr* text, int32_t* textLength, Ptr* styles, int32_t* stylesLength) {
    const int32_t start = (*macTE)->selStart;
    *textLength = (*macTE)->selEnd - start;
    *text = CopyOf(*TEGetText(macTE) + start, *textLength);
    sourceOffset = start;
    if (styles != nullptr) *styles = nullptr;
    if (stylesLength != nullptr) *stylesLength = 0;
}

// Only the bytes the drag actually gave are inserted: an item that cannot be read
// inserts nothing.
OSErr CEditText::UnwrapDragStuff(DragReference theDrag, ItemReference theItem) {
    Size size = kUnreportedTextSize;
    GetFlavorDataSize(theDrag, theItem, kTextFlavor, &size);
    Ptr bytes = NewPtr(std::max<Size>(size, 1));
    FailNIL(bytes);
    const OSErr err = GetFlavorData(theDrag, theItem, kTextFlavor, bytes, &size, 0);
    TRY {
        if (err == noErr && size > 0) DealWithDroppedData(bytes, static_cast<int32_t>(size), nullptr, 0);
    } CATCH {
        DisposePtr(bytes);
    } ENDTRY
    DisposePtr(bytes);
    return noErr;
}

OSErr CEditText::DealWithDroppedData(Ptr text, int32_t textLength, Ptr, int32_t) {
    Prepare();
    PlaceDrop(textLength);
    SetSelection(insertOffset, insertOffset, true);
    InsertTextPtr(text, textLength, true);
    return noErr;
}

void CEditText::ClearDragSource(Boolean copied) {
    Prepare();
    if (theSource == theDestination) dropOffset = OffsetUnderMouse();
    TEDeactivate(macTE);
    dragSourceMark = (*macTE)->selStart + 1;
    sourceKept = 1;
    if (!copied) {
        TEDelete(macTE);
        sourceKept = 0;
        AdjustBounds();
    }
    TEActivate(macTE);
}

void CEditText::RemoveDraggedStuff(Ptr* data, Ptr* styles) {
    *styles = nullptr;
    const int32_t end = std::min<int32_t>(insertOffset + droppedLength, (*macTE)->teLength);
    droppedLength = end - insertOffset;   // what is put back is what was taken
    *data = CopyOf(*TEGetText(macTE) + insertOffset, end - insertOffset);
    SetSelection(insertOffset, end, false);
    Prepare();
    TEDeactivate(macTE);
    TEDelete(macTE);
    TEActivate(macTE);
    AdjustBounds();
    Refresh();
    // A copy inside the pane is taken out and put back at the drop point, like any drop.
    if (MovedInside()) {
        savedOffset = insertOffset;
        insertOffset = sourceOffset;
    }
}

void CEditText::AddDraggedStuff(Ptr data, Ptr) {
    if (dragSourceMark < 1 || data == nullptr) return;
    Prepare();
    SetSelection(sourceOffset, sourceOffset, false);
    InsertTextPtr(data, droppedLength, true);
    if (MovedInside()) sourceOffset = savedOffset;
}

void CEditText::DropLocation(Point windowPt) {
    Prepare();
    LongPt at;
    DropPointOf(windowPt, &at);
    Point qdAt;
    FrameToQD(&at, &qdAt);
    FlashDropCaret(Point{static_cast<int16_t>(qdAt.v - kCaretLift), qdAt.h}, static_cast<int16_t>(-(*macTE)->txSize));
}
