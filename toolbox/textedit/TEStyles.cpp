// toolbox/textedit/TEStyles.cpp
// The style runs of styled records, and the style scrap that carries them.
#include <algorithm>
#include <bit>
#include <cstring>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/textedit/TEInternal.h"

using namespace te;

namespace {

// Returns a copy of s with the parts chosen by mode taken from n. Without doToggle, a face adds
// its bits to those present, and only the normal face clears them. With doToggle, removeFace
// decides between clearing and adding, so the caller can make one choice for a whole range.
TextStyle Applied(int16_t mode, TextStyle s, const TextStyle& n, bool removeFace) {
    if (mode & doFont) s.tsFont = n.tsFont;
    if (mode & doFace) {
        if (mode & doToggle)
            s.tsFace = removeFace ? Style(s.tsFace & ~n.tsFace) : Style(s.tsFace | n.tsFace);
        else
            s.tsFace = n.tsFace == normal ? Style(normal) : Style(s.tsFace | n.tsFace);
    }
    if (mode & addSize)
        s.tsSize = static_cast<int16_t>(std::clamp<int32_t>(s.tsSize + n.tsSize, 1, 32767));
    else if (mode & doSize)
        s.tsSize = n.tsSize;
    if (mode & doColor) s.tsColor = n.tsColor;
    return s;
}

// Reads a big-endian value on any processor: bytes 1 and 2 give 258.
uint16_t Load16(const unsigned char* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

void Swap16(unsigned char* p) { std::swap(p[0], p[1]); }

void Swap32(unsigned char* p) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}

}  // namespace

// Restyles the selection, or stores a waiting style if nothing is selected. Records without style
// runs are left unchanged.
void TESetStyle(int16_t mode, const TextStyle* newStyle, Boolean fRedraw, TEHandle hTE) {
    if (!hTE || !newStyle || !(*hTE)->styles) return;
    TEPtr te = *hTE;
    TEStyleRuns* s = te->styles;
    const int32_t a = te->selStart, b = std::min<int32_t>(te->selEnd, TextLength(te));
    if (a >= b) {
        // At an insertion point the style waits for the next typing.
        const TextStyle base = InsertionStyle(te);
        // The same toggle rule as for a selection, judged on the style that typing would take now.
        const bool remove = (base.tsFace & newStyle->tsFace) == newStyle->tsFace;
        s->nullStyle = Applied(mode, base, *newStyle, remove);
        s->hasNull = true;
        return;
    }
    // Toggling removes face bits only when the whole selection has them.
    bool all = true;
    for (int32_t i = a; i < b; ++i)
        if ((s->chars[size_t(i)].tsFace & newStyle->tsFace) != newStyle->tsFace) all = false;
    // One decision serves the whole selection. If only part of it is bold, toggling bold makes it
    // all bold; a second toggle then removes it.
    for (int32_t i = a; i < b; ++i) s->chars[size_t(i)] = Applied(mode, s->chars[size_t(i)], *newStyle, all);
    if (fRedraw) HideSelection(hTE);
    // Needed even without redrawing, because a new font, face or size changes the widths and so
    // the line breaks.
    TECalText(hTE);
    if (fRedraw) Draw(hTE, nullptr);
}

// On entry mode says which parts to check; on return it keeps those that are the same throughout
// the selection. The result is true only if none was dropped. With no selection, the insertion
// style answers.
Boolean TEContinuousStyle(int16_t* mode, TextStyle* aStyle, TEHandle hTE) {
    if (!mode || !aStyle || !hTE) return false;
    TEPtr te = *hTE;
    const int16_t asked = *mode;
    TextStyle first;
    if (te->styles) {
        first = InsertionStyle(te);
    } else {
        first = RecordStyle(te);
        PortScope scope(te);
        GetForeColor(&first.tsColor);
    }
    const int32_t a = te->selStart, b = std::min<int32_t>(te->selEnd, TextLength(te));
    int16_t same = asked;
    Style common = first.tsFace;
    if (te->styles && a < b) {
        first = te->styles->chars[size_t(a)];
        common = first.tsFace;
        bool sameFace = true;
        for (int32_t i = a + 1; i < b; ++i) {
            const TextStyle& c = te->styles->chars[size_t(i)];
            if (c.tsFont != first.tsFont) same &= ~doFont;
            if (c.tsFace != first.tsFace) sameFace = false;
            // Collects the face bits that every selected character has. Bold next to bold italic
            // leaves bold, and doFace stays set; only differing faces with nothing in common clear
            // it.
            common &= c.tsFace;
            if (c.tsSize != first.tsSize) same &= ~doSize;
            if (c.tsColor.red != first.tsColor.red || c.tsColor.green != first.tsColor.green ||
                c.tsColor.blue != first.tsColor.blue)
                same &= ~doColor;
        }
        if (!sameFace && common == normal) same &= ~doFace;
    }
    if (same & doFont) aStyle->tsFont = first.tsFont;
    // Tests what was asked rather than what is left, so the common face is written even when
    // doFace was cleared, and is then normal.
    if (asked & doFace) aStyle->tsFace = common;
    if (same & doSize) aStyle->tsSize = first.tsSize;
    if (same & doColor) aStyle->tsColor = first.tsColor;
    *mode = same;
    return same == asked;
}

// Each output pointer may be null. The style is the character's own, while height and ascent are
// those of its whole line, which a larger run elsewhere on the line can raise.
void TEGetStyle(int16_t offset, TextStyle* theStyle, int16_t* lineHeight, int16_t* fontAscent,
                TEHandle hTE) {
    if (!hTE) return;
    TEPtr te = *hTE;
    PortScope scope(te);
    TextStyle s = StyleAt(te, offset);
    // An unstyled record has no colour of its own, so the port's current one is reported.
    if (!te->styles) GetForeColor(&s.tsColor);
    if (theStyle) *theStyle = s;
    int16_t h = 0, a = 0;
    LineMetrics(te, LineOf(te, std::clamp<int32_t>(offset, 0, TextLength(te))), &h, &a);
    if (lineHeight) *lineHeight = h;
    if (fontAscent) *fontAscent = a;
}

// Describes the selection as a newly allocated scrap that the record does not keep. With no
// selection it holds a single run, the insertion style. Null means an unstyled record or no
// memory.
StScrpHandle TEGetStyleScrapHandle(TEHandle hTE) {
    if (!hTE || !(*hTE)->styles) return nullptr;
    TEPtr te = *hTE;
    const int32_t a = te->selStart, b = std::min<int32_t>(te->selEnd, TextLength(te));
    std::vector<std::pair<int32_t, TextStyle>> runs;
    if (a >= b) {
        runs.emplace_back(0, InsertionStyle(te));
    } else {
        // Starts are counted from the selection, not from the text, so the scrap can be applied
        // anywhere. A selection of 10..20 whose style changes at 14 gives runs at 0 and 4.
        for (int32_t i = a; i < b; ++i)
            if (runs.empty() || !SameStyle(runs.back().second, te->styles->chars[size_t(i)]))
                runs.emplace_back(i - a, te->styles->chars[size_t(i)]);
    }
    // Runs past the limit are left out; when the scrap is applied, StylesFromScrap stretches the
    // last one kept to the end of the text.
    const int32_t count = std::min<int32_t>(int32_t(runs.size()), 1601);
    auto h = reinterpret_cast<StScrpHandle>(NewHandleClear(StScrpSize(count)));
    if (!h) return nullptr;
    // StyleFontInfo below changes the port's font settings, which this scope puts back.
    PortScope scope(*hTE);
    (*h)->scrpNStyles = static_cast<int16_t>(count);
    for (int32_t k = 0; k < count; ++k) {
        const TextStyle& s = runs[size_t(k)].second;
        const FontInfo info = StyleFontInfo(s);
        ScrpSTElement e{};
        e.scrpStartChar = runs[size_t(k)].first;
        e.scrpHeight = static_cast<int16_t>(info.ascent + info.descent + info.leading);
        e.scrpAscent = info.ascent;
        e.scrpFont = s.tsFont;
        e.scrpFace = s.tsFace;
        e.scrpSize = s.tsSize;
        e.scrpColor = s.tsColor;
        (*h)->scrpStyleTab[k] = e;
    }
    return h;
}

void TEUseStyleScrap(int32_t rangeStart, int32_t rangeEnd, StScrpHandle newStyles, Boolean fRedraw,
                     TEHandle hTE) {
    if (!hTE || !newStyles || !(*hTE)->styles) return;
    TEPtr te = *hTE;
    const int32_t length = TextLength(te);
    const int32_t a = std::clamp<int32_t>(std::min(rangeStart, rangeEnd), 0, length);
    const int32_t b = std::clamp<int32_t>(std::max(rangeStart, rangeEnd), 0, length);
    if (a >= b) return;
    // Exactly b - a styles come back, so the copy below stays within the record's characters. A
    // scrap without runs gives the range the insertion style.
    const std::vector<TextStyle> styles = StylesFromScrap(te, newStyles, b - a);
    std::copy(styles.begin(), styles.end(), te->styles->chars.begin() + a);
    if (fRedraw) HideSelection(hTE);
    TECalText(hTE);
    if (fRedraw) Draw(hTE, nullptr);
}

// Counts the style changes between neighbours in the range, plus one. Styles A A B A give 3. An
// empty range or an unstyled record gives 1.
int32_t TENumStyles(int32_t rangeStart, int32_t rangeEnd, TEHandle hTE) {
    if (!hTE) return 0;
    TEPtr te = *hTE;
    if (!te->styles) return 1;
    const int32_t length = TextLength(te);
    const int32_t a = std::clamp<int32_t>(std::min(rangeStart, rangeEnd), 0, length);
    const int32_t b = std::clamp<int32_t>(std::max(rangeStart, rangeEnd), 0, length);
    int32_t count = 1;
    for (int32_t i = a + 1; i < b; ++i)
        if (!SameStyle(te->styles->chars[size_t(i)], te->styles->chars[size_t(i - 1)])) ++count;
    return count;
}

// The style scrap: 0 run count (16), then from 2 runs of 20 bytes: 0 start (32), 4 height,
// 6 ascent, 8 font, 10 face (byte), 11 filler, 12 size, 14 red, 16 green, 18 blue (16 each).
bool StyleScrapByteOrder(bool toBigEndian, void* record, int32_t size) {
    // A size of 0 counts as success, even with a null record; a size of 1 cannot hold the count
    // and fails.
    if (!record || size < 2) return size == 0;
    auto* r = static_cast<unsigned char*>(record);
    int16_t count;
    // The count is needed in native order to walk the runs. Converting to big-endian, it is still
    // native and is copied as it is; in the other direction it is read as big-endian. Both happen
    // before the swap below changes its bytes.
    if (toBigEndian) {
        std::memcpy(&count, r, 2);
    } else {
        count = static_cast<int16_t>(Load16(r));
    }
    // On a big-endian processor the two orders are the same, so only the size check at the end
    // applies.
    if constexpr (std::endian::native == std::endian::little) {
        Swap16(r);
        for (int32_t i = 0; i < count; ++i) {
            unsigned char* run = r + 2 + 20 * i;
            // Checked before the run is touched: with 42 bytes, runs 0 and 1 fit and a third is
            // refused.
            if (2 + 20 * (i + 1) > size) return false;
            Swap32(run);
            // The face at 10 and the filler at 11 are single bytes and have no order to change.
            for (int off : {4, 6, 8, 12, 14, 16, 18}) Swap16(run + off);
        }
    }
    return count >= 0 && 2 + 20 * int32_t(count) <= size;
}
