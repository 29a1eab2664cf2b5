// toolbox/textedit/TEInternal.h
#pragma once
// What the parts of TextEdit share: the text as bytes, style runs, measuring in the
// record's port, line geometry and the drawn selection.
#include <vector>

#include "toolbox/textedit/TextEdit.h"

// Styled records keep one style per character; runs are found by comparing neighbours.
struct TEStyleRuns {
    std::vector<TextStyle> chars;   // one per character of the text
    TextStyle emptyStyle{};         // the style of an empty text
    bool hasNull = false;           // a style set at an insertion point, for the next typing
    TextStyle nullStyle{};
};

namespace te {

bool SameStyle(const TextStyle& a, const TextStyle& b);

// The text's bytes and usable length (never past the handle, whatever teLength says).
const unsigned char* TextBytes(TEPtr te);
int32_t TextLength(TEPtr te);

// Sets the port to the record's port and its text state, and puts both back on leaving.
class PortScope {
public:
    explicit PortScope(TEPtr te);
    ~PortScope();
    PortScope(const PortScope&) = delete;
    PortScope& operator=(const PortScope&) = delete;

private:
    GrafPtr savedPort_ = nullptr;
    int16_t font_ = 0, mode_ = 0, size_ = 0;
    Style face_ = 0;
    RGBColor color_{};
};

// The record's default style (its font, face and size), and the style of a character.
TextStyle RecordStyle(TEPtr te);
TextStyle StyleAt(TEPtr te, int32_t offset);
// The style typing at the selection takes.
TextStyle InsertionStyle(TEPtr te);
void UseStyle(const TextStyle& s, bool withColour);
FontInfo StyleFontInfo(const TextStyle& s);

// Widths of the characters a..b-1, in the current port (already a PortScope).
void CharWidths(TEPtr te, int32_t a, int32_t b, std::vector<int16_t>& out);
int32_t Width(TEPtr te, int32_t a, int32_t b);

// Lines (after TECalText).
int32_t LineOf(TEPtr te, int32_t offset);
void LineMetrics(TEPtr te, int32_t line, int16_t* height, int16_t* ascent);
int32_t LineTop(TEPtr te, int32_t line);
int32_t LineLeft(TEPtr te, int32_t line);   // the justified left edge of a line
// The offset's point: h at its left edge, v at the line's top.
Point OffsetPoint(TEPtr te, int32_t offset, int32_t* line);

// The selection as drawn: hide before a change, show after it.
void HideSelection(TEHandle hTE);
void ShowSelection(TEHandle hTE);
void UpdateSelectionFields(TEPtr te);
// Erases and draws the view (within rUpdate when given) and the selection.
void Draw(TEHandle hTE, const Rect* rUpdate);

// Replaces a..b with the bytes (styles: one per byte, or null for the insertion style);
// false (nothing changed) when the result would pass kTEMaxLength or memory is short.
bool Replace(TEHandle hTE, int32_t a, int32_t b, const unsigned char* bytes, int32_t length,
             const std::vector<TextStyle>* styles);
// The per-character styles a style scrap gives `length` characters.
std::vector<TextStyle> StylesFromScrap(TEPtr te, StScrpHandle hST, int32_t length);

bool IsWordBreak(TEPtr te, int32_t offset);

// After the text changed: lines again, drawn, and the selection in view when asked for.
void Changed(TEHandle hTE);

}  // namespace te
