// framework/fastedit/BFastTextDraw.cpp: drawing and measuring the fast text view's lines.
#include <algorithm>

#include "framework/fastedit/BFastText.h"
#include "framework/views/ShellForViews.h"
#include "toolbox/memory/Memory.h"

namespace {

// Printable runs are drawn and measured in pieces of at most this many bytes, since the
// QuickDraw text calls take 16-bit counts.
constexpr int32_t kChunk = 2048;

bool IsControl(unsigned char c) { return c < 32; }

// The offset of the first "//" or "**" in a run, or -1.
int32_t CommentStart(const unsigned char* p, int32_t n) {
    for (int32_t i = 0; i + 1 < n; ++i)
        if ((p[i] == '/' && p[i + 1] == '/') || (p[i] == '*' && p[i + 1] == '*')) return i;
    return -1;
}

int16_t PenH() {
    Point pen;
    GetPen(&pen);
    return pen.h;
}

// Keeps a handle locked while it lives and gives back its former state.
class DrawHandleLock {
public:
    explicit DrawHandleLock(Handle h) : h_(h), state_(HGetState(h)) { HLock(h); }
    ~DrawHandleLock() { HSetState(h_, state_); }
    DrawHandleLock(const DrawHandleLock&) = delete;
    DrawHandleLock& operator=(const DrawHandleLock&) = delete;

private:
    Handle h_;
    SignedByte state_;
};

// Saves the port's clip and gives it back.
class ClipSaver {
public:
    ClipSaver() : saved_(NewRgn()) { GetClip(saved_); }
    ~ClipSaver() {
        SetClip(saved_);
        DisposeRgn(saved_);
    }
    ClipSaver(const ClipSaver&) = delete;
    ClipSaver& operator=(const ClipSaver&) = delete;

private:
    RgnHandle saved_;
};

// The right edge beyond which nothing drawn can show.
int16_t ClipRight() {
    GrafPtr port = nullptr;
    GetPort(&port);
    return port != nullptr && port->clipRgn != nullptr ? (**port->clipRgn).rgnBBox.right : INT16_MAX;
}

}  // namespace

// Draws a printable run from the pen in pieces, and stops once the pen is past what can
// show, so that a line of any length draws without overflowing 16-bit coordinates.
static void DrawRun(const unsigned char* p, int32_t n, int16_t right) {
    for (int32_t done = 0; done < n; done += kChunk) {
        if (PenH() > right) return;
        MacDrawText(p, static_cast<int16_t>(done), static_cast<int16_t>(std::min(kChunk, n - done)));
    }
}

void BFastText::DrawTextPtr(const unsigned char* text, int32_t length) {
    FontInfo info;
    GetFontInfo(&info);
    const int16_t right = ClipRight();
    bool inComment = false;
    ForeColor(blackColor);
    int32_t i = 0;
    while (i < length) {
        if (PenH() > right) break;
        if (!IsControl(text[i])) {
            int32_t end = i;
            while (end < length && !IsControl(text[end])) ++end;
            const int32_t n = end - i;
            const int32_t comment = showVorlCode && !inComment ? CommentStart(text + i, n) : -1;
            if (comment >= 0) {
                DrawRun(text + i, comment, right);
                ForeColor(kCommentColor);
                DrawRun(text + i + comment, n - comment, right);
                inComment = true;
            } else {
                DrawRun(text + i, n, right);
            }
            i = end;
            continue;
        }
        const unsigned char c = text[i++];
        switch (c) {
        case 8:
            if (drawStyle & drawBackspace) Move(static_cast<int16_t>(-bsPixels), 0);
            break;
        case 9: {
            const int16_t h = PenH();
            if (showCtrlStyle & showTab) DrawChar(0xC6);
            const int16_t stop = static_cast<int16_t>(h + tabPixels - (h % tabPixels));
            if (drawStyle & eraseTabs) {
                Point pen;
                GetPen(&pen);
                const Rect r{static_cast<int16_t>(pen.v - info.ascent), pen.h,
                             static_cast<int16_t>(pen.v + info.descent + info.leading), stop};
                if (r.left < r.right) TheShellForViews().EraseRectKorvan(&r);
            }
            Point pen;
            GetPen(&pen);
            MoveTo(stop, pen.v);
            break;
        }
        case 10:
            if (showCtrlStyle & showLF) DrawChar(0x9C);
            break;
        case 13:
            if (showCtrlStyle & showCR) DrawChar(0xAA);
            break;
        default:
            if (showCtrlStyle & showOtherCtrl) {
                const unsigned char pair[2] = {'^', static_cast<unsigned char>(c + 64)};
                MacDrawText(pair, 0, 2);
            }
            break;
        }
    }
    ForeColor(blackColor);
}

int32_t BFastText::MeasureTextPtr(const unsigned char* text, int32_t length) {
    int32_t w = 0;
    int32_t i = 0;
    while (i < length) {
        if (!IsControl(text[i])) {
            int32_t end = i;
            while (end < length && !IsControl(text[end])) ++end;
            for (int32_t done = i; done < end; done += kChunk)
                w += TextWidth(text + done, 0, static_cast<int16_t>(std::min(kChunk, end - done)));
            i = end;
            continue;
        }
        const unsigned char c = text[i++];
        switch (c) {
        case 8:
            if (drawStyle & drawBackspace) w -= bsPixels;
            break;
        case 9:
            w += tabPixels - (w % tabPixels);
            break;
        case 10:
            if (showCtrlStyle & showLF) w += CharWidth(0x9C);
            break;
        case 13:
            if (showCtrlStyle & showCR) w += CharWidth(0xAA);
            break;
        default:
            if (showCtrlStyle & showOtherCtrl) {
                const unsigned char pair[2] = {'^', static_cast<unsigned char>(c + 64)};
                w += TextWidth(pair, 0, 2);
            }
            break;
        }
    }
    return w;
}

void BFastText::Draw(Rect* area) {
    FontInfo info;
    GetFontInfo(&info);
    int32_t first, last;
    GetLinesFromArea(area, &first, &last);
    last = std::min<int32_t>(last, numLines);
    first = std::max<int32_t>(first, 0);

    ClipSaver clipSaver;
    Rect clip = *area;
    if (!printing) {
        Rect ap{};
        FrameToQDR(&aperture, &ap);
        SectRect(&ap, area, &clip);
        ClipRect(&clip);
    }
    DrawHandleLock textLock(hText);
    DrawHandleLock linesLock(hLines);
    const int16_t lh = LineHeight();
    for (int32_t line = first; line < last; ++line) {
        const int32_t top = (line - position.v) * lh;
        const int32_t start = LineStart(line);
        // The band is erased first: glyphs are drawn over what is there, and a line that
        // got shorter must not keep its old text.
        const Rect band{static_cast<int16_t>(top), clip.left, static_cast<int16_t>(top + lh), clip.right};
        if (band.left < band.right) TheShellForViews().EraseRectKorvan(&band);
        MoveTo(0, static_cast<int16_t>(top + info.ascent));
        DrawTextPtr(Text() + start, LineEnd(line) - start);
    }
    // Below the last line, the pane's own background, also when the area lies wholly
    // there (a window uncovered below the text) or there is no text at all.
    const int32_t below = (numLines - position.v) * lh;
    if (below < area->bottom) {
        const Rect rest{static_cast<int16_t>(std::max<int32_t>(below, clip.top)), clip.left, area->bottom, clip.right};
        if (rest.top < rest.bottom && rest.left < rest.right) TheShellForViews().EraseRectKorvan(&rest);
    }
}

void BFastText::DrawLineBand(int32_t line, int32_t lines) {
    Rect ap{};
    FrameToQDR(&aperture, &ap);
    const int32_t top = (line - position.v) * LineHeight();
    Rect band{static_cast<int16_t>(std::clamp<int32_t>(top, INT16_MIN, INT16_MAX)), ap.left,
              static_cast<int16_t>(std::clamp<int32_t>(top + lines * LineHeight(), INT16_MIN, INT16_MAX)), ap.right};
    if (band.bottom > ap.top && band.top < ap.bottom) Draw(&band);
}
