// framework/text/StyleTextDragDrop.cpp: the styled pane's drags carry the style runs of
// the dragged text ('STYL' in a drag, the style record in a drop), so that a styled drop
// keeps its fonts, faces, sizes and colours; runs that do not fit the text are not used.
#include <algorithm>

#include "framework/core/Failure.h"
#include "framework/text/DropCaret.h"
#include "framework/text/CStyleText.h"
#include "framework/windows/CDragDesktop.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

constexpr FlavorType kStyleTextDragDropTextFlavor = 'TEXT';
constexpr FlavorType kStyleFlavor = 'STYL';

// At least one byte is allocated, so a length of 0 still gives a real pointer, which the caller
// must dispose of. A failed allocation raises a failure.
Ptr StyleCopyOf(const void* bytes, int32_t length) {
    Ptr p = NewPtr(std::max<int32_t>(length, 1));
    FailNIL(p);
    if (length > 0) BlockMove(bytes, p, length);
    return p;
}

// The style scrap of the pane's selection copied into a new pointer; none when the
// selection has no runs.
Ptr ScrapCopy(CStyleText* pane, int32_t* size) {
    // The scrap is a new handle that belongs to this function, which disposes of it below; the
    // caller gets a pointer of its own.
    StScrpHandle scrap = pane->GetTheStyleScrap();
    const Size bytes = GetHandleSize(reinterpret_cast<Handle>(scrap));
    Ptr copy = nullptr;
    *size = 0;
    // The run count takes the first 2 bytes, so the size is tested before the count is read.
    if (bytes >= 2 && (**scrap).scrpNStyles > 0) {
        // NewPtr may move unlocked handles, and the copy reads through *scrap after it.
        HLock(reinterpret_cast<Handle>(scrap));
        copy = NewPtr(bytes);
        if (copy != nullptr) BlockMove(*scrap, copy, bytes);
        HUnlock(reinterpret_cast<Handle>(scrap));
        *size = static_cast<int32_t>(bytes);
    }
    DisposeHandle(reinterpret_cast<Handle>(scrap));
    if (bytes >= 2 && copy == nullptr) FailNIL(copy);
    return copy;
}

}  // namespace

// The same line is passed as first and last, so the result is the height of that one line.
int32_t CStyleText::LineHeightAt(int32_t offset) {
    const int32_t line = FindLine(offset);
    return TEGetHeight(line, line, macTE);
}

// Without runs the text goes in plain. With runs the bytes are copied into a temporary handle,
// because InsertWithStyles takes a handle; it is disposed of on the failing path and on the normal
// one. Both pointers stay the caller's.
void CStyleText::InsertDropped(Ptr text, int32_t length, Ptr styles, int32_t stylesLength) {
    if (styles == nullptr || stylesLength < 1) {
        InsertTextPtr(text, length, true);
        return;
    }
    Handle runs = nullptr;
    FailOSErr(PtrToHand(styles, &runs, stylesLength));
    TRY {
        InsertWithStyles(text, length, reinterpret_cast<StScrpHandle>(runs));
    } CATCH {
        DisposeHandle(runs);
    } ENDTRY
    DisposeHandle(runs);
    Refresh();
}

Boolean CStyleText::ReadyToDrag(Point windowPt) {
    const TEPtr te = *macTE;
    const int32_t start = te->selStart, end = te->selEnd;
    if (start == end) return false;
    LongPt p, ps, pe;
    WindToFrame(windowPt, &p);
    GetCharPoint(start, &ps);
    GetCharPoint(end, &pe);
    ps.v -= LineHeightAt(end);   // the top of the selection
    const int32_t line = FindLine(GetCharOffset(&p));
    if (line == FindLine(start) && p.h < ps.h) return false;
    if (line == FindLine(end) && p.h > pe.h) return false;
    return ps.v <= p.v && p.v <= pe.v;
}

Boolean CStyleText::PackageDragStuff(DragReference theDrag, Point* pt, Rect* r) {
    CEditText::PackageDragStuff(theDrag, pt, r);
    int32_t size = 0;
    Ptr runs = ScrapCopy(this, &size);
    const OSErr err = AddDragItemFlavor(theDrag, reinterpret_cast<ItemReference>(macPort), kStyleFlavor, runs,
                                        runs != nullptr ? size : 0, 0);
    // Released before the error is raised, so that a refused flavor leaks nothing.
    if (runs != nullptr) DisposePtr(runs);
    FailOSErr(err);
    return true;
}

void CStyleText::OLEDragStuff(Ptr* text, int32_t* textLength, Ptr* styles, int32_t* stylesLength) {
    // The inherited method gets null for the styles and so supplies just the text; the runs are
    // added here. If that fails, the text is disposed of and cleared, so the caller never holds
    // half a result.
    CEditText::OLEDragStuff(text, textLength, nullptr, nullptr);
    if (styles == nullptr || stylesLength == nullptr) return;
    TRY {
        *styles = ScrapCopy(this, stylesLength);
    } CATCH {
        DisposePtr(*text);
        *text = nullptr;
    } ENDTRY
}

// An item whose text size is not reported inserts nothing.
OSErr CStyleText::UnwrapDragStuff(DragReference theDrag, ItemReference theItem) {
    Size size = 0;
    GetFlavorDataSize(theDrag, theItem, kStyleTextDragDropTextFlavor, &size);
    Ptr bytes = NewPtr(std::max<Size>(size, 1));
    FailNIL(bytes);
    // A failed read counts as an empty text, which inserts nothing.
    if (GetFlavorData(theDrag, theItem, kStyleTextDragDropTextFlavor, bytes, &size, 0) != noErr) size = 0;
    Size styleSize = 0;
    Ptr runs = nullptr;
    // The runs are optional: when they are absent, find no memory or cannot be read, styleSize is
    // 0 and the text is dropped plain. The pointer may still exist then, so it is freed by its own
    // test below.
    if (GetFlavorDataSize(theDrag, theItem, kStyleFlavor, &styleSize) == noErr && styleSize > 0) {
        runs = NewPtr(styleSize);
        if (runs == nullptr || GetFlavorData(theDrag, theItem, kStyleFlavor, runs, &styleSize, 0) != noErr)
            styleSize = 0;
    }
    TRY {
        if (size > 0)
            DealWithDroppedData(bytes, static_cast<int32_t>(size), styleSize > 0 ? runs : nullptr,
                                static_cast<int32_t>(styleSize));
    } CATCH {
        DisposePtr(bytes);
        if (runs != nullptr) DisposePtr(runs);
    } ENDTRY
    DisposePtr(bytes);
    if (runs != nullptr) DisposePtr(runs);
    return noErr;
}

OSErr CStyleText::DealWithDroppedData(Ptr text, int32_t textLength, Ptr styles, int32_t stylesLength) {
    Prepare();
    PlaceDrop(textLength);
    // insertOffset is read after PlaceDrop. The selection is collapsed there so that the insertion
    // replaces nothing.
    SetSelection(insertOffset, insertOffset, true);
    InsertDropped(text, textLength, styles, stylesLength);
    return noErr;
}

void CStyleText::RemoveDraggedStuff(Ptr* data, Ptr* styles) {
    *styles = nullptr;
    // The end is held within the text: with insertOffset 10, droppedLength 8 and a text of 15, the
    // end is 15 and droppedLength becomes 5.
    const int32_t end = std::min<int32_t>(insertOffset + droppedLength, (*macTE)->teLength);
    droppedLength = end - insertOffset;
    SetSelection(insertOffset, end, true);
    *data = StyleCopyOf(*TEGetText(macTE) + insertOffset, droppedLength);
    int32_t size = 0;
    TRY {
        *styles = ScrapCopy(this, &size);
    } CATCH {
        DisposePtr(*data);
        *data = nullptr;
    } ENDTRY
    Prepare();
    TEDeactivate(macTE);
    TEDelete(macTE);
    TEActivate(macTE);
    AdjustBounds();
    Refresh();
    // Together with AddDraggedStuff this exchanges the two offsets. With insertOffset 20 and
    // sourceOffset 5, the text leaves 20 and insertOffset becomes 5; the other method inserts at 5
    // and sets sourceOffset to 20. The next pair of calls then moves the text back the other way.
    if (MovedInside()) {
        savedOffset = insertOffset;
        insertOffset = sourceOffset;
    }
}

void CStyleText::AddDraggedStuff(Ptr data, Ptr styles) {
    if (dragSourceMark < 1 || data == nullptr) return;
    Prepare();
    SetSelection(sourceOffset, sourceOffset, true);
    // The length of the runs is taken from the pointer's own size; null counts as 0 and gives a
    // plain insertion.
    InsertDropped(data, droppedLength, styles, styles != nullptr ? static_cast<int32_t>(GetPtrSize(styles)) : 0);
    if (MovedInside()) sourceOffset = savedOffset;
}

void CStyleText::DropLocation(Point windowPt) {
    Prepare();
    LongPt at;
    const int32_t offset = DropPointOf(windowPt, &at);
    Point qdAt;
    FrameToQD(&at, &qdAt);
    // The height is negative because the caret runs upwards from the foot of the line.
    FlashDropCaret(qdAt, static_cast<int16_t>(-LineHeightAt(offset)));
}
