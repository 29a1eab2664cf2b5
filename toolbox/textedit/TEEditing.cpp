// toolbox/textedit/TEEditing.cpp
// Typing, clicking and the scrap.
#include <algorithm>
#include <cstring>

#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/scrap/Scrap.h"
#include "toolbox/textedit/TEInternal.h"

using namespace te;

namespace {

enum : int16_t {
    kBackspace = 8,
    kLeftArrow = 28,
    kRightArrow = 29,
    kUpArrow = 30,
    kDownArrow = 31,
    kForwardDelete = 127,
};

// Replaces the selection; the caret goes after what was put in.
bool ReplaceSelection(TEHandle hTE, const unsigned char* bytes, int32_t length,
                      const std::vector<TextStyle>* styles) {
    // The highlight must come off while the offsets and line layout it was drawn with still hold.
    HideSelection(hTE);
    TEPtr te = *hTE;
    const int32_t at = te->selStart;
    const bool done = Replace(hTE, at, te->selEnd, bytes, length, styles);
    // If Replace fails, the selection is not moved here; Changed runs in both cases.
    if (done) {
        te = *hTE;
        te->selStart = te->selEnd = static_cast<int16_t>(at + length);
    }
    Changed(hTE);
    return done;
}

// The word around an offset: the characters between word breaks, or the one break
// character there.
void WordAt(TEPtr te, int32_t offset, int32_t* a, int32_t* b) {
    const int32_t length = TextLength(te);
    int32_t c = offset;
    // An offset lies between two characters. At the end of the text, or on a break right after a
    // word, the character before it counts: in "ab cd" offset 2 gives the word 0..2, not the
    // space.
    if (c >= length || (c > 0 && IsWordBreak(te, c) && !IsWordBreak(te, c - 1))) c = offset - 1;
    // Reached only with empty text, where there is no character to take.
    if (c < 0) {
        *a = *b = 0;
        return;
    }
    if (IsWordBreak(te, c)) {
        *a = c;
        *b = c + 1;
        return;
    }
    *a = c;
    while (*a > 0 && !IsWordBreak(te, *a - 1)) --*a;
    *b = c + 1;
    while (*b < length && !IsWordBreak(te, *b)) ++*b;
}

// The selection from the anchor range to an offset (whole words in word mode).
void SelectTo(TEHandle hTE, int32_t anchorA, int32_t anchorB, int32_t offset) {
    TEPtr te = *hTE;
    int32_t a = offset, b = offset;
    if (te->clikStuff) WordAt(te, offset, &a, &b);
    // Taking the outer ends keeps the anchor selected whichever way the mouse goes: anchor 4..7
    // with offset 2 selects 2..7.
    TESetSelect(std::min(anchorA, a), std::max(anchorB, b), hTE);
}

// Moves the caret by whole lines, keeping the horizontal position of selStart. That position is
// measured anew on each call, not remembered from earlier moves.
void MoveVertically(TEHandle hTE, int32_t lines) {
    TEPtr te = *hTE;
    int32_t line = 0;
    Point p;
    int32_t target;
    {
        PortScope scope(te);
        p = OffsetPoint(te, te->selStart, &line);
        target = line + lines;
        // Going up from the first line leads to the start of the text, and going down from the
        // last line leads to its end.
        if (target < 0) {
            TESetSelect(0, 0, hTE);
            return;
        }
        const int32_t length = TextLength(te);
        const int32_t lastLine = LineOf(te, length);
        if (target > lastLine) {
            TESetSelect(length, length, hTE);
            return;
        }
        // One pixel below the top of the target line, so that the point falls inside that line
        // when TEGetOffset looks it up.
        p.v = static_cast<int16_t>(LineTop(te, target) + 1);
    }
    const int16_t offset = TEGetOffset(p, hTE);
    TESetSelect(offset, offset, hTE);
}

void ScrapToBigEndian(std::vector<unsigned char>& bytes) {
    StyleScrapByteOrder(true, bytes.data(), int32_t(bytes.size()));
}

}  // namespace

// Deletions and typed characters go through ReplaceSelection and return from their case; only the
// arrow keys reach the TESelView at the end.
void TEKey(int16_t key, TEHandle hTE) {
    if (!hTE) return;
    TEPtr te = *hTE;
    const int32_t length = TextLength(te);
    const int32_t a = te->selStart, b = te->selEnd;
    const unsigned char ch = static_cast<unsigned char>(key & 0xFF);
    switch (ch) {
        case kBackspace:
        case kForwardDelete:
            if (a == b) {
                // With just a caret, the character to delete is selected first. Backspace at the
                // start and forward delete at the end have none, and return with nothing changed.
                const int32_t from = ch == kBackspace ? a - 1 : a;
                if (from < 0 || from >= length) return;
                // HideSelection tells a caret from a range by the offsets, so it has to run before
                // they become a range.
                HideSelection(hTE);
                (*hTE)->selStart = static_cast<int16_t>(from);
                (*hTE)->selEnd = static_cast<int16_t>(from + 1);
            }
            ReplaceSelection(hTE, nullptr, 0, nullptr);
            return;
        case kLeftArrow: {
            // A range collapses to its left end without a further step; a caret moves one
            // character and stops at 0. The right arrow mirrors this with the right end and the
            // text length.
            const int32_t to = a < b ? a : std::max(a - 1, 0);
            TESetSelect(to, to, hTE);
            break;
        }
        case kRightArrow: {
            const int32_t to = a < b ? b : std::min(b + 1, length);
            TESetSelect(to, to, hTE);
            break;
        }
        case kUpArrow:
            MoveVertically(hTE, -1);
            break;
        case kDownArrow:
            MoveVertically(hTE, 1);
            break;
        default:
            ReplaceSelection(hTE, &ch, 1, nullptr);
            return;
    }
    TESelView(hTE);
}

void TEClick(Point pt, Boolean fExtend, TEHandle hTE) {
    if (!hTE) return;
    TEPtr te = *hTE;
    const int32_t offset = TEGetOffset(pt, hTE);
    te = *hTE;
    const uint32_t now = TickCount();
    // The time runs from the end of the previous click, and the unsigned subtraction stays right
    // when the tick count wraps.
    const bool doubleClick =
        !fExtend && now - uint32_t(te->clickTime) < GetDblTime() && offset == te->clickLoc;
    int32_t anchorA = offset, anchorB = offset;
    if (doubleClick) {
        te->clikStuff = 1;
        WordAt(te, offset, &anchorA, &anchorB);
    } else if (fExtend) {
        // The end farther from the click stays.
        anchorA = anchorB = offset < (te->selStart + te->selEnd) / 2 ? te->selEnd : te->selStart;
        // An extension keeps the mode of the click before it: after a double click clikStuff is
        // still set, so the anchor widens to its whole word.
        if (te->clikStuff) WordAt(te, anchorA, &anchorA, &anchorB);
    } else {
        te->clikStuff = 0;
    }
    SelectTo(hTE, anchorA, anchorB, offset);
    while (StillDown()) {
        te = *hTE;
        // A clickLoop that returns zero ends the tracking while the button is still down.
        if (te->clickLoop && !te->clickLoop()) break;
        Point mouse;
        {
            // GetMouse answers in the local coordinates of the current port, so the record's port
            // has to be the current one.
            PortScope scope(*hTE);
            GetMouse(&mouse);
        }
        SelectTo(hTE, anchorA, anchorB, TEGetOffset(mouse, hTE));
    }
    te = *hTE;
    // The time is taken after the release, but clickLoc is where the button went down, not where a
    // drag ended.
    te->clickTime = int32_t(TickCount());
    te->clickLoc = static_cast<int16_t>(offset);
}

void TECopy(TEHandle hTE) {
    if (!hTE) return;
    TEPtr te = *hTE;
    const int32_t a = te->selStart, b = std::min<int32_t>(te->selEnd, TextLength(te));
    if (a >= b) return;
    Handle scrap = TEScrapHandle();
    if (!scrap) return;
    SetHandleSize(scrap, b - a);
    if (MemError() != noErr) return;
    // Resizing a handle can move memory, so the record is read again before its text is copied.
    te = *hTE;
    std::memcpy(*scrap, TextBytes(te) + a, size_t(b - a));
    // For a record without styles the copy ends in the private scrap; TEToScrap passes that on to
    // the desk scrap.
    if (!te->styles) return;
    // A styled record puts its text and runs on the desk scrap as well.
    ZeroScrap();
    PutScrap(b - a, 'TEXT', *scrap);
    StScrpHandle styles = TEGetStyleScrapHandle(hTE);
    if (!styles) return;
    const Size size = GetHandleSize(reinterpret_cast<Handle>(styles));
    // The bytes are copied out so that the handle can be disposed at once and the byte order
    // changed in the copy.
    std::vector<unsigned char> bytes(reinterpret_cast<unsigned char*>(*styles),
                                     reinterpret_cast<unsigned char*>(*styles) + size);
    DisposeHandle(reinterpret_cast<Handle>(styles));
    ScrapToBigEndian(bytes);
    PutScrap(int32_t(bytes.size()), 'styl', bytes.data());
}

void TECut(TEHandle hTE) {
    if (!hTE || (*hTE)->selStart >= (*hTE)->selEnd) return;
    TECopy(hTE);
    TEDelete(hTE);
}

void TEPaste(TEHandle hTE) {
    if (!hTE) return;
    Handle scrap = TEScrapHandle();
    if (!scrap) return;
    const int32_t length = GetHandleSize(scrap);
    // Working from a copy keeps the edit independent of where the scrap's memory lies meanwhile.
    std::vector<unsigned char> bytes(length > 0 ? reinterpret_cast<unsigned char*>(*scrap) : nullptr,
                                     length > 0 ? reinterpret_cast<unsigned char*>(*scrap) + length : nullptr);
    ReplaceSelection(hTE, bytes.data(), length, nullptr);
}

// Unlike TEPaste, this reads the desk scrap, not the private one. Without any text there it
// returns and leaves the selection alone.
void TEStylePaste(TEHandle hTE) {
    if (!hTE) return;
    Handle text = NewHandle(0);
    if (!text) return;
    int32_t offset = 0;
    const int32_t length = GetScrap(text, 'TEXT', &offset);
    if (length <= 0) {
        DisposeHandle(text);
        return;
    }
    std::vector<unsigned char> bytes(reinterpret_cast<unsigned char*>(*text),
                                     reinterpret_cast<unsigned char*>(*text) + length);
    DisposeHandle(text);
    std::vector<TextStyle> styles;
    if ((*hTE)->styles) {
        Handle runs = NewHandle(0);
        StScrpHandle scrap = nullptr;
        if (runs) {
            const int32_t size = GetScrap(runs, 'styl', &offset);
            // When the runs are absent or StyleScrapByteOrder refuses them, scrap stays null and
            // StylesFromScrap is called without runs; the text is pasted all the same.
            if (size > 0 && StyleScrapByteOrder(false, *runs, size)) scrap = reinterpret_cast<StScrpHandle>(runs);
        }
        styles = StylesFromScrap(*hTE, scrap, length);
        if (runs) DisposeHandle(runs);
    }
    ReplaceSelection(hTE, bytes.data(), length, (*hTE)->styles ? &styles : nullptr);
}

OSErr TEFromScrap() {
    Handle scrap = TEScrapHandle();
    if (!scrap) return memFullErr;
    int32_t offset = 0;
    const int32_t length = GetScrap(scrap, 'TEXT', &offset);
    // A negative length is an error code. The private scrap is emptied, so a later TEPaste does
    // not insert older text.
    if (length < 0) {
        SetHandleSize(scrap, 0);
        return static_cast<OSErr>(length);
    }
    return noErr;
}

// The desk scrap is not cleared here, so a caller that wants only this text on it calls ZeroScrap
// first.
OSErr TEToScrap() {
    Handle scrap = TEScrapHandle();
    if (!scrap) return memFullErr;
    return PutScrap(GetHandleSize(scrap), 'TEXT', *scrap);
}
