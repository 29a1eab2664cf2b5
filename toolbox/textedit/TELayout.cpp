// toolbox/textedit/TELayout.cpp
// Breaking the text into lines, and the geometry of lines, offsets and points.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/textedit/TEInternal.h"

namespace te {

// Fills out with one width per character, so out[k] belongs to character a + k. Characters are
// measured one run at a time, with the font set once per run, because StyleAt and UseStyle would
// be wasteful for every byte. The range ends at the text's length, so out can be shorter than b -
// a, and it is empty for an empty range.
void CharWidths(TEPtr te, int32_t a, int32_t b, std::vector<int16_t>& out) {
    out.clear();
    const unsigned char* text = TextBytes(te);
    b = std::min(b, TextLength(te));
    if (!text || a >= b) return;
    out.reserve(size_t(b - a));
    int32_t i = a;
    while (i < b) {
        const TextStyle s = StyleAt(te, i);
        int32_t j = i + 1;
        if (te->styles)
            while (j < b && SameStyle(te->styles->chars[size_t(j)], s)) ++j;
        else
            j = b;
        UseStyle(s, false);
        // A return gets width 0, so it never pushes a line past the edge or moves a justified one.
        // Measuring single characters keeps the widths additive: the sum over a range is the
        // range's width.
        for (int32_t k = i; k < j; ++k)
            out.push_back(text[k] == '\r' ? int16_t(0) : TextWidth(text, static_cast<int16_t>(k), 1));
        i = j;
    }
}

int32_t Width(TEPtr te, int32_t a, int32_t b) {
    std::vector<int16_t> w;
    CharWidths(te, a, b, w);
    int32_t sum = 0;
    for (int16_t x : w) sum += x;
    return sum;
}

int32_t LineOf(TEPtr te, int32_t offset) {
    const int32_t n = te->nLines;
    if (n <= 0) return 0;
    // The empty line after a final return counts as line n.
    const int32_t length = TextLength(te);
    if (offset >= length && length > 0 && TextBytes(te)[length - 1] == '\r') return n;
    const int16_t* begin = te->lineStarts;
    const int16_t* it = std::upper_bound(begin, begin + n, static_cast<int16_t>(offset));
    return std::max(int32_t(it - begin) - 1, 0);
}

// Can change the current port's font, face and size through StyleFontInfo, so callers hold a
// PortScope. A non-negative lineHeight fixes the height for the whole record; a negative one in a
// styled record means each line is measured from its own runs.
void LineMetrics(TEPtr te, int32_t line, int16_t* height, int16_t* ascent) {
    if (!te->styles || te->lineHeight >= 0) {
        int16_t h = te->lineHeight, a = te->fontAscent;
        if (h < 0 || a < 0) {
            const FontInfo info = StyleFontInfo(RecordStyle(te));
            if (h < 0) h = static_cast<int16_t>(info.ascent + info.descent + info.leading);
            if (a < 0) a = info.ascent;
        }
        *height = h;
        *ascent = a;
        return;
    }
    // A styled line is as high as its tallest run, its baseline below the highest ascent.
    const int32_t length = TextLength(te);
    int32_t a = 0, b = 0;
    if (line < te->nLines) {
        a = te->lineStarts[line];
        b = te->lineStarts[line + 1];
    } else {
        // The empty line after a final return has no characters of its own; the empty range here
        // sends it to the branch that borrows the last character's style.
        a = b = length;
    }
    // Ascent and the part below the baseline are maximised separately, since they may come from
    // different runs. Runs of 12 above and 2 below, and 9 above and 5 below, give a height of 17
    // with the baseline at 12.
    int16_t top = 0, below = 0;
    auto take = [&](const TextStyle& s) {
        const FontInfo info = StyleFontInfo(s);
        top = std::max(top, info.ascent);
        below = std::max<int16_t>(below, static_cast<int16_t>(info.descent + info.leading));
    };
    if (a >= b) {
        take(a >= length && length > 0 ? StyleAt(te, length - 1) : StyleAt(te, a));
    } else {
        TextStyle last = StyleAt(te, a);
        take(last);
        // A caller measuring a wrapped line to its own end stretches the line by one
        // character past the text; the runs end with the text.
        const int32_t end = std::min<int32_t>(b, int32_t(te->styles->chars.size()));
        // Font information is fetched only where the style differs from the character before, so a
        // long single-style line costs one lookup.
        for (int32_t i = a + 1; i < end; ++i)
            if (!SameStyle(te->styles->chars[size_t(i)], last)) take(last = te->styles->chars[size_t(i)]);
    }
    *height = static_cast<int16_t>(top + below);
    *ascent = top;
}

// With one height for the record this is a multiplication; otherwise the heights of the lines
// above are added up, so the cost grows with the line number and the text before it.
int32_t LineTop(TEPtr te, int32_t line) {
    int32_t v = te->destRect.top;
    if (!te->styles || te->lineHeight >= 0) {
        int16_t h, a;
        LineMetrics(te, 0, &h, &a);
        return v + line * h;
    }
    for (int32_t i = 0; i < line; ++i) {
        int16_t h, a;
        LineMetrics(te, i, &h, &a);
        v += h;
    }
    return v;
}

int32_t LineLeft(TEPtr te, int32_t line) {
    const int32_t left = te->destRect.left;
    if (te->just == teJustLeft || te->just == teForceLeft || line >= te->nLines) return left;
    int32_t a = te->lineStarts[line], b = te->lineStarts[line + 1];
    // The closing return is left out of the measured range; trailing spaces still count towards
    // the width.
    if (b > a && TextBytes(te)[b - 1] == '\r') --b;
    const int32_t slack = (te->destRect.right - te->destRect.left) - Width(te, a, b);
    // In a destination 100 wide, a line of 60 leaves a slack of 40: centred it starts 20 in, and
    // with the remaining justification it starts 40 in. A line wider than the rectangle has
    // negative slack and starts left of it.
    return te->just == teJustCenter ? left + slack / 2 : left + slack;
}

Point OffsetPoint(TEPtr te, int32_t offset, int32_t* lineOut) {
    const int32_t length = TextLength(te);
    offset = std::clamp<int32_t>(offset, 0, length);
    const int32_t line = LineOf(te, offset);
    if (lineOut) *lineOut = line;
    int32_t h = LineLeft(te, line);
    // The empty line after a final return has nothing to measure, so its point stays at the left
    // edge.
    if (line < te->nLines) h += Width(te, te->lineStarts[line], offset);
    Point p;
    p.h = static_cast<int16_t>(std::clamp<int32_t>(h, -32768, 32767));
    p.v = static_cast<int16_t>(std::clamp<int32_t>(LineTop(te, line), -32768, 32767));
    return p;
}

}  // namespace te

using namespace te;

// Rebuilds lineStarts and nLines from the text, destRect and styles. It must run after a change to
// any of these, before the line functions are used again. It draws nothing.
void TECalText(TEHandle hTE) {
    if (!hTE) return;
    TEPtr te = *hTE;
    std::vector<int16_t> starts{0};
    {
        PortScope scope(te);
        const unsigned char* text = TextBytes(te);
        const int32_t length = TextLength(te);
        const int32_t width = te->destRect.right - te->destRect.left;
        std::vector<int16_t> w;
        int32_t s = 0;
        while (s < length) {
            int32_t hard = s;
            while (hard < length && text[hard] != '\r') ++hard;
            const int32_t lineEnd = hard < length ? hard + 1 : length;   // after the return
            int32_t end = lineEnd;
            // A negative crOnly turns wrapping off, and lines then end only at returns or at the
            // end of the text.
            if (te->crOnly >= 0) {
                // Widths are measured a piece at a time: a line is seldom long.
                int32_t sum = 0, measuredFrom = s, measuredTo = s;
                for (int32_t p = s; p < hard; ++p) {
                    if (p >= measuredTo) {
                        measuredFrom = p;
                        measuredTo = std::min(hard, p + 256);
                        CharWidths(te, measuredFrom, measuredTo, w);
                    }
                    sum += w[size_t(p - measuredFrom)];
                    // Spaces may hang past the edge; the first other character that does
                    // not fit breaks the line after the last word break before it.
                    if (sum <= width || IsWordBreak(te, p)) continue;
                    int32_t q = p;
                    while (q > s && !IsWordBreak(te, q - 1)) --q;
                    // With characters 10 wide and a width of 50, "hello world" overflows at the w,
                    // offset 6; offset 5 is a break, so the next line starts at 6. An unbroken
                    // "abcdefgh" has no break to go back to and is cut at 5. Taking at least s + 1
                    // keeps the loop advancing when not even one character fits.
                    end = q > s ? q : std::max(p, s + 1);
                    break;
                }
            }
            starts.push_back(static_cast<int16_t>(end));
            s = end;
        }
    }
    // The record grows or shrinks to hold its line starts.
    const int32_t nLines = int32_t(starts.size()) - (starts.size() > 1 ? 1 : 0);
    // An empty text still stores two starts, 0 and 0, so that lineStarts[0] and lineStarts[1] can
    // be read although nLines is set to 0 below.
    if (starts.size() == 1) starts.push_back(0);
    const Size size = Size(offsetof(TERec, lineStarts) + sizeof(int16_t) * size_t(nLines + 1));
    SetHandleSize(reinterpret_cast<Handle>(hTE), size);
    // Resizing can move the record, so the pointer is fetched again before anything is written
    // through it.
    te = *hTE;
    if (MemError() != noErr) {
        // No room for more lines: the last line that fits runs to the end of the text.
        const int32_t room = int32_t((GetHandleSize(reinterpret_cast<Handle>(hTE)) -
                                      Size(offsetof(TERec, lineStarts))) / 2) - 1;
        const int32_t kept = std::clamp<int32_t>(room, 1, nLines);
        std::memcpy(te->lineStarts, starts.data(), sizeof(int16_t) * size_t(kept));
        te->lineStarts[kept] = static_cast<int16_t>(TextLength(te));
        te->nLines = static_cast<int16_t>(kept);
    } else {
        std::memcpy(te->lineStarts, starts.data(), sizeof(int16_t) * size_t(nLines + 1));
        te->nLines = static_cast<int16_t>(TextLength(te) == 0 ? 0 : nLines);
    }
    te->recalBack = 0;
    te->recalLines = 0;
    UpdateSelectionFields(te);
}

int16_t TEGetOffset(Point pt, TEHandle hTE) {
    if (!hTE) return 0;
    TEPtr te = *hTE;
    PortScope scope(te);
    const int32_t length = TextLength(te);
    // Besides answering for an empty text, this return protects the read of the last byte just
    // below.
    if (te->nLines == 0) return 0;
    // The line under the point (above the first: the first; below the last: the last).
    int32_t line = 0, v = te->destRect.top;
    // A final return adds one empty line that nLines does not count; a point on it gives the end
    // of the text.
    const int32_t lines = te->nLines + (TextBytes(te)[length - 1] == '\r' ? 1 : 0);
    for (; line < lines - 1; ++line) {
        int16_t h, a;
        LineMetrics(te, line, &h, &a);
        if (pt.v < v + h) break;
        v += h;
    }
    if (line >= te->nLines) return static_cast<int16_t>(length);
    const int32_t a = te->lineStarts[line];
    int32_t b = te->lineStarts[line + 1];
    const bool last = line == te->nLines - 1;
    // Both cases keep the answer on the line that was hit. If a wrapped line holds 0..5 and the
    // next starts at 6, a point far to the right gives 5, because LineOf would place 6 on the next
    // line.
    if (b > a && TextBytes(te)[b - 1] == '\r') --b;
    else if (!last && b > a) --b;   // a wrapped line's end is the next line's start
    std::vector<int16_t> w;
    CharWidths(te, a, b, w);
    int32_t x = LineLeft(te, line);
    for (int32_t i = a; i < b; ++i) {
        const int16_t cw = w[size_t(i - a)];
        // The left half of a character gives the offset before it, the right half the one after. A
        // width of 7 puts the limit at x + 4.
        if (pt.h < x + (cw + 1) / 2) return static_cast<int16_t>(i);
        x += cw;
    }
    return static_cast<int16_t>(b);
}

Point TEGetPoint(int16_t offset, TEHandle hTE) {
    if (!hTE) return Point{0, 0};
    TEPtr te = *hTE;
    PortScope scope(te);
    int32_t line = 0;
    Point p = OffsetPoint(te, offset, &line);
    int16_t h, a;
    LineMetrics(te, line, &h, &a);
    // OffsetPoint gives the line's top; adding the height makes the answer the bottom of the line.
    p.v = static_cast<int16_t>(p.v + h);
    return p;
}

// Sums the heights of both end lines and those between, counting from 0. The arguments may come in
// either order and are limited to existing lines; an empty text gives the height of its one empty
// line.
int32_t TEGetHeight(int32_t endLine, int32_t startLine, TEHandle hTE) {
    if (!hTE) return 0;
    TEPtr te = *hTE;
    PortScope scope(te);
    const int32_t last = std::max<int32_t>(te->nLines - 1, 0);
    int32_t a = std::clamp(startLine, 0, last), b = std::clamp(endLine, 0, last);
    if (a > b) std::swap(a, b);
    int32_t sum = 0;
    for (int32_t i = a; i <= b; ++i) {
        int16_t h, asc;
        LineMetrics(te, i, &h, &asc);
        sum += h;
    }
    return sum;
}
