// toolbox/textedit/TERecord.cpp
// Making records, their text and selection, and the one path every edit takes (Replace).
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/textedit/TEInternal.h"

namespace te {

// Compares field by field, so any filler bytes in the structure cannot make equal styles differ.
// Run boundaries are wherever this returns false for neighbours.
bool SameStyle(const TextStyle& a, const TextStyle& b) {
    return a.tsFont == b.tsFont && a.tsFace == b.tsFace && a.tsSize == b.tsSize &&
           a.tsColor.red == b.tsColor.red && a.tsColor.green == b.tsColor.green &&
           a.tsColor.blue == b.tsColor.blue;
}

// The result points into a relocatable block. Fetch it again after any call that may allocate or
// resize memory.
const unsigned char* TextBytes(TEPtr te) {
    return te->hText && *te->hText ? reinterpret_cast<const unsigned char*>(*te->hText) : nullptr;
}

// A record without text bytes has length 0 whatever teLength holds, so a positive result means
// that TextBytes is not null.
int32_t TextLength(TEPtr te) {
    if (!TextBytes(te)) return 0;
    return std::clamp<int32_t>(te->teLength, 0, GetHandleSize(te->hText));
}

namespace {

// A record asked about its text while no port is current (its window and the last port
// closed) measures in this one; it shows nothing, so a stray highlight draws nowhere.
GrafPtr MeasuringPort() {
    static GrafPtr port = [] {
        GrafPtr p = new GrafPort{};
        GrafPtr saved = qd.thePort;
        OpenPort(p);
        if (p->visRgn != nullptr) SetEmptyRgn(p->visRgn);
        // OpenPort makes the new port current, so the earlier one, possibly none, is put back
        // before the caller chooses.
        SetPort(saved);
        return p;
    }();
    return port;
}

}  // namespace

// The text state is saved only after the port is chosen, because it belongs to that port and not
// to the one that was current before. Only the text mode is set from the record; font, face and
// size are left to UseStyle.
PortScope::PortScope(TEPtr te) {
    GetPort(&savedPort_);
    if (te->inPort) SetPort(te->inPort);
    if (qd.thePort == nullptr) SetPort(MeasuringPort());
    GrafPtr p = qd.thePort;
    font_ = p->txFont;
    face_ = p->txFace;
    mode_ = p->txMode;
    size_ = p->txSize;
    GetForeColor(&color_);
    TextMode(te->txMode);
}

// The text settings act on the current port, so they are restored before the switch back to the
// saved port.
PortScope::~PortScope() {
    TextFont(font_);
    TextFace(face_);
    TextMode(mode_);
    TextSize(size_);
    RGBForeColor(&color_);
    SetPort(savedPort_);
}

// The colour is left at zero, since an unstyled record stores none; callers that report a colour
// read it from the port.
TextStyle RecordStyle(TEPtr te) {
    TextStyle s{};
    s.tsFont = te->txFont;
    s.tsFace = te->txFace;
    s.tsSize = te->txSize;
    return s;
}

// Offsets outside the text are moved to the nearest character, so the end of the text gives the
// last character's style.
TextStyle StyleAt(TEPtr te, int32_t offset) {
    if (!te->styles) return RecordStyle(te);
    const auto& chars = te->styles->chars;
    if (chars.empty()) return te->styles->emptyStyle;
    return chars[std::clamp<size_t>(offset < 0 ? 0 : size_t(offset), 0, chars.size() - 1)];
}

// A style waiting from TESetStyle comes first. Otherwise the character before the selection
// decides: with selStart at 5 it is character 4, and at 0 it is the first character or the empty
// text's style.
TextStyle InsertionStyle(TEPtr te) {
    if (!te->styles) return RecordStyle(te);
    if (te->styles->hasNull) return te->styles->nullStyle;
    return StyleAt(te, te->selStart > 0 ? te->selStart - 1 : 0);
}

// Changes the current port and restores nothing, so it belongs inside a PortScope. Measuring
// passes false because colour does not affect widths.
void UseStyle(const TextStyle& s, bool withColour) {
    TextFont(s.tsFont);
    TextFace(s.tsFace);
    TextSize(s.tsSize);
    if (withColour) RGBForeColor(&s.tsColor);
}

FontInfo StyleFontInfo(const TextStyle& s) {
    UseStyle(s, false);
    FontInfo info{};
    GetFontInfo(&info);
    return info;
}

// Offsets outside the text count as breaks, which lets callers scan to either end without a check
// of their own. The record's own procedure decides if it has one; otherwise a space or any lower
// byte, such as a tab or return, is a break.
bool IsWordBreak(TEPtr te, int32_t offset) {
    const int32_t length = TextLength(te);
    if (offset < 0 || offset >= length) return true;
    if (te->wordBreak)
        return te->wordBreak(reinterpret_cast<Ptr>(*te->hText), static_cast<int16_t>(offset));
    return TextBytes(te)[offset] <= ' ';
}

// Changes only the text, its length and its styles. The selection and line starts still describe
// the old text, so the caller must adjust the selection and then run TECalText.
bool Replace(TEHandle hTE, int32_t a, int32_t b, const unsigned char* bytes, int32_t length,
             const std::vector<TextStyle>* styles) {
    TEPtr te = *hTE;
    const int32_t old = TextLength(te);
    a = std::clamp<int32_t>(a, 0, old);
    b = std::clamp<int32_t>(b, a, old);
    if (length < 0 || (length > 0 && !bytes)) return false;
    // For example, replacing 2..5 of 10 characters with 4 new ones gives 10 - 3 + 4 = 11.
    const int32_t now = old - (b - a) + length;
    if (now > kTEMaxLength) return false;
    // The new text is made aside first, so that a failure leaves the record as it was.
    std::vector<unsigned char> text(TextBytes(te), TextBytes(te) + old);
    text.erase(text.begin() + a, text.begin() + b);
    text.insert(text.begin() + a, bytes, bytes + length);
    if (!te->hText) {
        te->hText = NewHandle(0);
        if (!te->hText) return false;
    }
    SetHandleSize(te->hText, now);
    if (MemError() != noErr) return false;
    // The resize may have moved memory, so the record is reached again through its handle.
    te = *hTE;
    if (now > 0) std::memcpy(*te->hText, text.data(), size_t(now));
    te->teLength = static_cast<int16_t>(now);
    if (TEStyleRuns* s = te->styles) {
        auto& chars = s->chars;
        // There must be one style per old character before the erase and insert below, or their
        // positions would fall outside the vector.
        chars.resize(size_t(old), s->emptyStyle);
        // Typing over a selection takes the style of its first character.
        const TextStyle insertion =
            a < b && !s->hasNull ? chars[size_t(a)] : InsertionStyle(te);
        // If the deletion empties the text, the next typing still takes the style of the first
        // character removed.
        if (a < b) s->emptyStyle = chars[size_t(a)];
        chars.erase(chars.begin() + a, chars.begin() + b);
        if (styles && int32_t(styles->size()) == length)
            chars.insert(chars.begin() + a, styles->begin(), styles->end());
        else
            chars.insert(chars.begin() + a, size_t(length), insertion);
        // While text remains, the empty style follows the character at the edit. After deleting
        // the end of a text so that 5 characters remain and a is 5, index 4 is used.
        if (!chars.empty() && now > 0) s->emptyStyle = chars[size_t(std::min(a, now - 1))];
        // The waiting style was used by this edit or is dropped with it.
        s->hasNull = false;
    }
    return true;
}

// The result has exactly `length` entries, starting as the insertion style, so a missing or empty
// scrap still gives usable styles.
std::vector<TextStyle> StylesFromScrap(TEPtr te, StScrpHandle hST, int32_t length) {
    std::vector<TextStyle> out(size_t(std::max(length, 0)), InsertionStyle(te));
    if (!hST || !*hST || length <= 0) return out;
    const Size size = GetHandleSize(reinterpret_cast<Handle>(hST));
    if (size < 2) return out;
    const StScrpRec* rec = *hST;
    // The run count is limited to what the handle holds after its 2-byte count. A block of 62
    // bytes has room for (62 - 2) / 20 = 3 runs, even if it claims 5.
    const int32_t runs = std::min<int32_t>(std::max<int16_t>(rec->scrpNStyles, 0), (size - 2) / 20);
    for (int32_t k = 0; k < runs; ++k) {
        const ScrpSTElement e = rec->scrpStyleTab[k];
        TextStyle s{};
        s.tsFont = e.scrpFont;
        s.tsFace = e.scrpFace;
        s.tsSize = e.scrpSize;
        s.tsColor = e.scrpColor;
        // Copied before clamping: std::clamp binds references, and the record is packed.
        const int32_t start = e.scrpStartChar;
        const int32_t next = k + 1 < runs ? int32_t{rec->scrpStyleTab[k + 1].scrpStartChar} : length;
        // The first run starts at 0 whatever it states, and the last reaches the end. For 10
        // characters, runs starting at 0 and 4 cover 0..3 and 4..9.
        const int32_t from = k == 0 ? 0 : std::clamp<int32_t>(start, 0, length);
        const int32_t to = std::clamp<int32_t>(next, 0, length);
        for (int32_t i = from; i < to; ++i) out[size_t(i)] = s;
    }
    return out;
}

}  // namespace te

using namespace te;

namespace {

// Shared by the whole program and made on first request by TEScrapHandle; until then its length
// reads as 0.
Handle gScrap = nullptr;

// Needs a current port, whose text settings the record copies. Fails with null, and disposes of
// the half-made record if the text handle cannot be made.
TEHandle MakeRecord(const Rect* destRect, const Rect* viewRect, bool styled) {
    if (!destRect || !viewRect || !qd.thePort) return nullptr;
    const Size size = Size(offsetof(TERec, lineStarts) + 2 * sizeof(int16_t));
    // Fields not set below start at zero: no selection, inactive, and a crOnly that lets lines
    // wrap.
    auto hTE = reinterpret_cast<TEHandle>(NewHandleClear(size));
    if (!hTE) return nullptr;
    Handle text = NewHandle(0);
    if (!text) {
        DisposeHandle(reinterpret_cast<Handle>(hTE));
        return nullptr;
    }
    // Taken only after the second allocation, which could have moved the record.
    TEPtr te = *hTE;
    GrafPtr port = qd.thePort;
    te->destRect = *destRect;
    te->viewRect = *viewRect;
    te->inPort = port;
    te->txFont = port->txFont;
    te->txFace = port->txFace;
    te->txMode = port->txMode;
    te->txSize = port->txSize;
    te->hText = text;
    te->just = teJustLeft;
    te->caretTime = int32_t(TickCount());
    {
        PortScope scope(te);
        const FontInfo info = StyleFontInfo(RecordStyle(te));
        te->lineHeight = static_cast<int16_t>(info.ascent + info.descent + info.leading);
        te->fontAscent = info.ascent;
    }
    if (styled) {
        te->styles = new TEStyleRuns;
        TextStyle s = RecordStyle(te);
        GetForeColor(&s.tsColor);
        te->styles->emptyStyle = s;
        // Negative values tell LineMetrics to measure each line from its runs instead of using one
        // fixed height.
        te->lineHeight = -1;
        te->fontAscent = -1;
    }
    TECalText(hTE);
    return hTE;
}

}  // namespace

// Lines are recalculated first because drawing and scrolling the selection into view depend on
// them.
void te::Changed(TEHandle hTE) {
    TECalText(hTE);
    Draw(hTE, nullptr);
    TESelView(hTE);
}

Handle TEScrapHandle() {
    if (!gScrap) gScrap = NewHandle(0);
    return gScrap;
}

int32_t TEGetScrapLength() { return gScrap ? GetHandleSize(gScrap) : 0; }

void TEInit() { TEScrapHandle(); }

TEHandle TENew(const Rect* destRect, const Rect* viewRect) { return MakeRecord(destRect, viewRect, false); }

TEHandle TEStyleNew(const Rect* destRect, const Rect* viewRect) {
    return MakeRecord(destRect, viewRect, true);
}

// The style runs are a C++ object that the record only points to, so they must be deleted before
// the record's handle goes.
void TEDispose(TEHandle hTE) {
    if (!hTE || !*hTE) return;
    delete (*hTE)->styles;
    if ((*hTE)->hText) DisposeHandle((*hTE)->hText);
    DisposeHandle(reinterpret_cast<Handle>(hTE));
}

void TESetText(const void* text, int32_t length, TEHandle hTE) {
    if (!hTE || length < 0 || length > kTEMaxLength) return;
    TEPtr te = *hTE;
    std::vector<TextStyle> styles;
    // The new text takes one style throughout, that of the old first character or of the empty
    // text. Passing it explicitly keeps a waiting style from being applied.
    if (te->styles) styles.assign(size_t(length), StyleAt(te, 0));
    if (!Replace(hTE, 0, TextLength(te), static_cast<const unsigned char*>(text), length,
                 te->styles ? &styles : nullptr))
        return;
    te = *hTE;
    // The insertion point goes to the end of the new text. Lines are recalculated but nothing is
    // drawn, which is left to the caller.
    te->selStart = te->selEnd = te->teLength;
    TECalText(hTE);
}

// Returns the record's own handle, not a copy, so the caller must not dispose of it.
Handle TEGetText(TEHandle hTE) { return hTE ? (*hTE)->hText : nullptr; }

void TEStyleInsert(const void* text, int32_t length, StScrpHandle hST, TEHandle hTE) {
    if (!hTE || length <= 0 || !text) return;
    HideSelection(hTE);
    TEPtr te = *hTE;
    const int32_t at = te->selStart;
    std::vector<TextStyle> styles;
    if (te->styles) styles = StylesFromScrap(te, hST, length);
    if (Replace(hTE, at, at, static_cast<const unsigned char*>(text), length,
                te->styles ? &styles : nullptr)) {
        te = *hTE;
        // Text goes in before the selection, which keeps its characters: inserting 4 characters at
        // a selection of 3..5 moves it to 7..9.
        te->selStart = static_cast<int16_t>(te->selStart + length);
        te->selEnd = static_cast<int16_t>(te->selEnd + length);
    }
    // Runs even if Replace failed, since the selection was hidden and has to be drawn again.
    Changed(hTE);
}

void TEInsert(const void* text, int32_t length, TEHandle hTE) { TEStyleInsert(text, length, nullptr, hTE); }

void TEDelete(TEHandle hTE) {
    if (!hTE) return;
    TEPtr te = *hTE;
    if (te->selStart >= te->selEnd) return;
    HideSelection(hTE);
    if (Replace(hTE, te->selStart, te->selEnd, nullptr, 0, nullptr)) (*hTE)->selEnd = (*hTE)->selStart;
    Changed(hTE);
}

void TESetSelect(int32_t selStart, int32_t selEnd, TEHandle hTE) {
    if (!hTE) return;
    TEPtr te = *hTE;
    const int32_t length = TextLength(te);
    int32_t a = std::clamp<int32_t>(selStart, 0, length);
    int32_t b = std::clamp<int32_t>(selEnd, 0, length);
    if (a > b) std::swap(a, b);
    HideSelection(hTE);
    te = *hTE;
    // A style waiting for typing belongs to its insertion point; it survives only if the selection
    // is set to the same place.
    if (te->styles && (a != te->selStart || b != te->selEnd)) te->styles->hasNull = false;
    te->selStart = static_cast<int16_t>(a);
    te->selEnd = static_cast<int16_t>(b);
    UpdateSelectionFields(te);
    ShowSelection(hTE);
}

void TEActivate(TEHandle hTE) {
    if (!hTE || (*hTE)->active) return;
    (*hTE)->active = 1;
    ShowSelection(hTE);
}

void TEDeactivate(TEHandle hTE) {
    if (!hTE || !(*hTE)->active) return;
    HideSelection(hTE);
    (*hTE)->active = 0;
}

// Blinks the caret by switching its state once per caret interval; a selected range or an inactive
// record is left alone. It has to be called repeatedly to keep the blink going.
void TEIdle(TEHandle hTE) {
    if (!hTE) return;
    TEPtr te = *hTE;
    if (!te->active || te->selStart != te->selEnd) return;
    // The difference is unsigned, so it stays correct when the tick count wraps round.
    if (TickCount() - uint32_t(te->caretTime) < GetCaretTime()) return;
    if (te->caretState)
        HideSelection(hTE);
    else
        ShowSelection(hTE);
    (*hTE)->caretTime = int32_t(TickCount());
}

void TESetClickLoop(TEClickLoopProcPtr clikProc, TEHandle hTE) {
    if (hTE) (*hTE)->clickLoop = clikProc;
}

// A null procedure brings back the default rule in IsWordBreak. Existing lines keep their breaks
// until TECalText runs.
void TESetWordBreak(WordBreakProcPtr wBrkProc, TEHandle hTE) {
    if (hTE) (*hTE)->wordBreak = wBrkProc;
}

// Takes effect at the next drawing. Line breaks do not depend on it, so no recalculation is
// needed.
void TESetAlignment(int16_t just, TEHandle hTE) {
    if (hTE) (*hTE)->just = just;
}

void TEAutoView(Boolean fAuto, TEHandle hTE) {
    if (hTE) (*hTE)->autoView = fAuto ? 1 : 0;
}
