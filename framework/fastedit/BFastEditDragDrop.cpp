// framework/fastedit/BFastEditDragDrop.cpp: dragging selected text out of the editor and
// dropping text into it, with what undoing a drop needs.
#include <algorithm>
#include <cstring>

#include "framework/core/Failure.h"
#include "framework/fastedit/BFastEdit.h"
#include "framework/windows/CDragDesktop.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"

namespace {

// A pointer holding a copy of the bytes.
Ptr CopyOf(const unsigned char* bytes, int32_t length) {
    // At least one byte is asked for, so an empty text still yields a real pointer that the caller
    // can pass on and dispose of. The caller owns the result.
    Ptr p = NewPtr(length > 0 ? length : 1);
    FailNIL(p);
    if (length > 0) std::memcpy(p, bytes, static_cast<size_t>(length));
    return p;
}

}  // namespace

// Reads the mouse at the moment of the call, so two calls in one drop can give different offsets,
// both because the mouse moves and because the text may have changed.
int32_t BFastEdit::OffsetUnderMouse() {
    Point mouse;
    GetMouse(&mouse);
    LongPt pt;
    QDToFrame(mouse, &pt);
    const int16_t line = LineAtV(pt.v);
    int16_t character;
    int32_t h = pt.h;
    int32_t offset;
    GetCharPosOffset(line, &character, &h, &offset);
    return offset;
}

// A drag may start only from inside the selection. On its first and last lines the horizontal
// edges count too; on the lines between, any h will do.
Boolean BFastEdit::ReadyToDrag(Point windowPt) {
    if (selStart == selEnd) return false;
    LongPt pt;
    WindToFrame(windowPt, &pt);
    const int32_t line = pt.v / LineHeight() + position.v;
    if (line == hiliteStartLine && pt.h < hiliteStartH) return false;
    if (line == hiliteEndLine && pt.h > hiliteEndH) return false;
    return hiliteStartLine <= line && line <= hiliteEndLine;
}

Boolean BFastEdit::PackageDragStuff(DragReference theDrag, Point* pt, Rect* r) {
    sourceOffset = selStart;
    const int32_t length = selEnd - selStart;
    Ptr copy = CopyOf(Text() + selStart, length);
    const OSErr err = AddDragItemFlavor(theDrag, reinterpret_cast<ItemReference>(GetMacPort()), 'TEXT', copy, length, 0);
    DisposePtr(copy);   // the Drag Manager keeps its own copy
    // Checked only after the copy is released, because a failure leaves from here and would
    // otherwise leak it.
    FailOSErr(err);
    *r = Rect{pt->v, pt->h, static_cast<int16_t>(pt->v + 12), static_cast<int16_t>(pt->h + 6 * length)};
    return true;
}

// The block handed out in text is a fresh copy that passes to the caller. Styles are optional
// outputs: each is cleared only when its pointer is given.
void BFastEdit::OLEDragStuff(Ptr* text, int32_t* textLength_, Ptr* styles, int32_t* stylesLength) {
    *textLength_ = selEnd - selStart;
    sourceOffset = selStart;
    *text = CopyOf(Text() + selStart, *textLength_);
    if (styles != nullptr) *styles = nullptr;
    if (stylesLength != nullptr) *stylesLength = 0;
}

OSErr BFastEdit::UnwrapDragStuff(DragReference theDrag, ItemReference theItem) {
    Size size = 0;
    // The size is asked for first to fit the buffer. A failure here leaves before anything is
    // allocated.
    FailOSErr(GetFlavorDataSize(theDrag, theItem, 'TEXT', &size));
    Ptr bytes = NewPtr(size > 0 ? size : 1);
    FailNIL(bytes);
    const OSErr err = GetFlavorData(theDrag, theItem, 'TEXT', bytes, &size, 0);
    if (err == noErr) DealWithDroppedData(bytes, static_cast<int32_t>(size), nullptr, 0);
    DisposePtr(bytes);
    return err;
}

void BFastEdit::ClearDragSource(Boolean copy) {
    Prepare();
    if (theSource == theDestination) dropOffset = OffsetUnderMouse();
    // Kept one higher than the offset, so a source at offset 0 gives 1 and passes the test for a
    // mark below 1 in AddDraggedStuff.
    dragSourceMark = selStart + 1;
    sourceKept = copy;
    if (!copy) FastTextDelete(false);
}

OSErr BFastEdit::DealWithDroppedData(Ptr text, int32_t length, Ptr, int32_t) {
    Prepare();
    insertOffset = OffsetUnderMouse();
    if (theSource == this && theDestination == this && !sourceKept) {
        // The moved text has gone from before the drop point: the drop point, taken before
        // it went, lies that much earlier now.
        const int32_t s = dragSourceMark - 1;
        if (s < dropOffset) dropOffset = std::max(s, dropOffset - length);
    }
    droppedLength = length;
    SetSelect(insertOffset, insertOffset);
    return InsertTextPtr(text, length, true);
}

void BFastEdit::RemoveDraggedStuff(Ptr* data, Ptr* styles) {
    *styles = nullptr;
    SetSelect(insertOffset, insertOffset + droppedLength);
    *data = CopyOf(Text() + insertOffset, droppedLength);
    FastTextDelete(false);
    if (theSource == theDestination) {
        // Within one editor the two offsets trade places, so the same pair of calls serves undo
        // and redo. With source 10 and drop 30, this sets insertOffset to 10, and AddDraggedStuff
        // inserts at 10 and then sets sourceOffset to 30; the next round moves the text back to
        // 30.
        savedOffset = insertOffset;
        insertOffset = sourceOffset;
    }
}

void BFastEdit::AddDraggedStuff(Ptr data, Ptr) {
    if (dragSourceMark < 1) return;
    SetSelect(sourceOffset, sourceOffset);
    InsertTextPtr(data, droppedLength, true);
    if (theSource == theDestination) sourceOffset = savedOffset;
}

void BFastEdit::DropLocation(Point windowPt) {
    Prepare();
    LongPt pt;
    WindToFrame(windowPt, &pt);
    const int16_t line = LineAtV(pt.v);
    int16_t character;
    int32_t h = pt.h;
    int32_t offset;
    GetCharPosOffset(line, &character, &h, &offset);
    const int16_t top = static_cast<int16_t>((line - position.v) * LineHeight());
    PenState saved;
    GetPenState(&saved);
    PenMode(patXor);
    PenPat(&qd.black);
    // Drawing the line twice in xor mode restores the pixels beneath it, so the marker blinks for
    // a tick and leaves no trace.
    for (int pass = 0; pass < 2; ++pass) {
        MoveTo(static_cast<int16_t>(h), top);
        Line(0, static_cast<int16_t>(LineHeight() - 1));
        if (pass == 0) Delay(1, nullptr);
    }
    SetPenState(&saved);
}
