// framework/fastedit/BFastEditDrag.cpp
#include "framework/fastedit/BFastEditDrag.h"

#include <algorithm>

#include "framework/fastedit/BFastEdit.h"
#include "framework/views/CView.h"

// Turns a mouse drag into a selection that grows from an anchor. InitTracking selects a place,
// word or line by click count, and SetSelRoot records it as the anchor. KeepTracking then moves
// the end named by movingEnd and has StretchHilite repaint just the difference.
DEFINE_CLASS_INFO(BFastEditDrag, CMouseTask)

void BFastEditDrag::IFastEditDrag(int16_t aNameIndex, BFastEdit* anEditor) {
    IMouseTask(aNameIndex);
    editor = anEditor;
    clickCount = 0;
}

void BFastEditDrag::InitTracking(LongPt* pt) {
    clickCount = gClicks;
    // A fourth or later click leaves the selection alone; KeepTracking then drags by lines.
    if (clickCount > 3) return;
    BFastEdit* e = editor;
    const int16_t line = static_cast<int16_t>(
        std::clamp<int32_t>(pt->v / e->LineHeight() + e->position.v, 0, std::max<int32_t>(e->numLines - 1, 0)));
    int16_t character;
    int32_t h = pt->h;
    int32_t offset;
    e->GetCharPosOffset(line, &character, &h, &offset);
    if (clickCount == 2) {
        e->selStart = e->FindWordBreak(offset, hiliteStart);
        e->selEnd = e->FindWordBreak(offset, hiliteEnd);
    } else if (clickCount == 3) {
        e->selStart = e->FindLineBreak(line, hiliteStart);
        e->selEnd = e->FindLineBreak(line, hiliteEnd);
    } else {
        e->selStart = e->selEnd = offset;
    }
    SetSelRoot();
}

// Also called by the editor's SetSelect, so a Shift-click extends from a selection made in code
// too.
void BFastEditDrag::SetSelRoot() {
    BFastEdit* e = editor;
    e->InitHilite();
    anchorStart = e->selStart;
    anchorEnd = e->selEnd;
    int16_t character;
    e->GetLineCharLoc(anchorStart, &anchorStartLine, &character, &anchorStartH);
    e->GetLineCharLoc(anchorEnd, &anchorEndLine, &character, &anchorEndH);
    movingEnd = hiliteEnd;
}

// A Shift-click skips InitTracking and would otherwise keep an earlier click's count.
void BFastEditDrag::BeginTracking(LongPt*) { clickCount = gClicks; }

void BFastEditDrag::KeepTracking(LongPt* currPt, LongPt*, LongPt*) {
    BFastEdit* e = editor;
    LongPt pt = *currPt;
    // While scrolling, a point outside the frame counts as the left edge of its top or bottom.
    if (e->AutoScroll(pt)) {
        if (pt.v > e->frame.bottom) {
            pt.v = e->frame.bottom;
            pt.h = e->frame.left;
        } else if (pt.v < e->frame.top) {
            pt.v = e->frame.top;
            pt.h = e->frame.left;
        }
    }
    int16_t line = static_cast<int16_t>(
        std::clamp<int32_t>(pt.v / e->LineHeight() + e->position.v, 0, std::max<int32_t>(e->numLines - 1, 0)));
    int16_t character;
    int32_t h = pt.h;
    int32_t offset;
    e->GetCharPosOffset(line, &character, &h, &offset);
    if (offset > e->textLength) {
        offset = e->textLength;
        e->GetLineCharLoc(offset, &line, &character, &h);
    }
    // Words and lines round towards the side of the anchor the mouse is on, so that the
    // first step back past the anchor already lands on a word or line start.
    const HiliteExt side = offset >= anchorEnd ? hiliteEnd : offset < anchorStart ? hiliteStart : movingEnd;
    if (clickCount == 2) {
        offset = e->FindWordBreak(offset, side);
        e->GetLineCharLoc(offset, &line, &character, &h);
    } else if (clickCount != 1) {
        offset = e->FindLineBreak(line, side);
        e->GetLineCharLoc(offset, &line, &character, &h);
    }
    lastOffset = offset;
    // When the mouse crosses the anchor, the old moving end first returns to it. With anchor 10 to
    // 14 and the mouse going from 20 to 6, the highlight's end goes back to 14, then its start
    // moves from 10 to 6.
    if (offset >= anchorEnd) {
        if (movingEnd == hiliteStart) {
            e->StretchHilite(anchorStartLine, anchorStartH, hiliteStart);
            movingEnd = hiliteEnd;
        }
        e->selStart = anchorStart;
        e->selEnd = offset;
    } else if (offset <= anchorStart) {
        if (movingEnd == hiliteEnd) {
            e->StretchHilite(anchorEndLine, anchorEndH, hiliteEnd);
            movingEnd = hiliteStart;
        }
        e->selStart = offset;
        e->selEnd = anchorEnd;
    }
    e->StretchHilite(line, h, movingEnd);
}

void BFastEditDrag::EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) {
    // One last step, so the selection ends where the button was released.
    KeepTracking(currPt, prevPt, startPt);
}
