// plot/axes/OGPTickLabels.cpp
#include "plot/axes/OGPTickLabels.h"

#include <algorithm>

#include "blockcall/NumberFormat.h"
#include "plot/series/OGPData.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// In pixels. X labels get the whole field, while Y labels give up their spacing and a small
// margin: at spacing 1 they are drawn in a field of 62.
constexpr int16_t kLabelField = 65;
constexpr Style kOutlineOrShadow = outline | shadow;

// Room the walk's items need measured the way the labels are drawn.
void MeasureFont(int16_t font, int16_t size, uint8_t face, int16_t* ascent, int16_t* descent) {
    // Font and size stay set in the port afterwards, and the width measurements in
    // AdjustPlotRectangles for Y labels rely on that.
    TextFont(font);
    TextSize(size);
    FontInfo info;
    GetFontInfo(&info);
    *ascent = info.ascent;
    *descent = (face & kOutlineOrShadow) ? info.descent : 0;
}

// Measures in the port's current font, and formats first because the field width can change the
// text itself.
int16_t TextWidthOf(double value, int16_t fieldRight) {
    Str255 text;
    TickLabelText(value, fieldRight, text);
    return StringWidth(text);
}

// The walker with every item a major one, in the major colour.
template <class Label>
void DrawLabels(Label& label, OGPRecord* rec, bool horizontal) {
    // SetUp comes before CalcFirstPoint, since the logarithmic classes work out their step there.
    label.SetUp(rec);
    if (horizontal) {
        PenNormal();
        TextFont(label.font);
        TextSize(label.size);
    }
    TextFace(normal);
    TextMode(srcOr);
    label.InitMapPoint(rec);
    double value = label.CalcFirstPoint();
    // Brackets the labels as one group in a recorded picture. The loop below leaves by break, not
    // return, so that the closing comment is reached as well.
    PicComment(kPicGroupBegin, 0, nullptr);
    if (label.majorByIndex && OGPColorIndexesOK()) {
        const RGBColor c = RGBTab(label.majorColorIndex);
        RGBForeColor(&c);
    } else {
        ForeColor(label.majorColor);
    }
    // The cap ends the walk even when the step is too small to reach the end value.
    for (int16_t count = 0; count < kMostGridItems; ++count) {
        int16_t position;
        // The value carries over from one round to the next: the call advances it in place and
        // returns false when the walk is over.
        if (!label.GotNewGridPt(count, &value, &position, rec)) break;
        // A virtual call, and it must come before the next point is asked for: logarithmic labels
        // multiply their step by ten in it.
        label.DrawMajorItem(value, position, rec);
    }
    label.CleanUp(rec);
    PicComment(kPicGroupEnd, 0, nullptr);
}

}  // namespace

void TickLabelText(double value, int16_t fieldRight, unsigned char* text) {
    // Top, left, bottom, right: a field 12 pixels high that starts at 0, so fieldRight is also its
    // width.
    Rect field{0, 0, 12, fieldRight};
    myFormatter(value, 0, text, &field, 7, 0);
}

void OGPXTickLabel::Init(OGPRecord* rec) {
    OGPGrid::Init(rec);
    font = applFont;
    face = 0;
    size = 9;
    spacing = 1;
    side = kXBottom;
    places = 2;
    notation = 0;
    // Zero until AdjustPlotRectangles measures the font. It has to run before Draw, or the labels
    // under the plot would sit too high by their ascent.
    labelAscent = labelDescent = 0;
    SetMinors(rec->xMin, (rec->xMax - rec->xMin) * 0.2, rec->xMax);
    // No major range is needed, because DrawLabels draws each walked value as a major item.
    SetMajors(0.0, 0.0, 0.0);
}

void OGPXTickLabel::SetLabels(double from, double step, double to) {
    SetMinors(from, step, to);
    SetMajors(0.0, 0.0, 0.0);
}

void OGPXTickLabel::AdjustPlotRectangles(OGPRecord* rec) {
    MeasureFont(font, size, face, &labelAscent, &labelDescent);
    // The edge moves from where it stands, so each call adds the room again: with ascent 9 and
    // spacing 1 the bottom goes down by 10. Reset the outer rectangle before a new layout.
    if (side == kXBottom || side == kXBoth) rec->outerRect.bottom += labelAscent + spacing;
    if (side == kXTop || side == kXBoth) rec->outerRect.top -= labelAscent + spacing;
}

void OGPXTickLabel::DrawMinorItem(double value, int16_t position, OGPRecord* rec) {
    // Goes through the virtual method, so a derived class that overrides the major item handles
    // minor ones too.
    DrawMajorItem(value, position, rec);
}

void OGPXTickLabel::DrawMajorItem(double value, int16_t position, OGPRecord* rec) {
    TextFont(font);
    TextSize(size);
    TextFace(normal);
    TextMode(srcOr);
    Str255 text;
    TickLabelText(value, kLabelField, text);
    const int16_t w = StringWidth(text);
    const Rect& r = rec->plotRect;
    if (side == kXTop || side == kXBoth) {
        // Text is drawn from its left end on the baseline. Width 21 at position 100 starts at 90,
        // and the baseline lies the spacing above the plot.
        MoveTo(static_cast<int16_t>(position - w / 2), static_cast<int16_t>(r.top - spacing));
        DrawString(text);
    }
    if (side == kXBottom || side == kXBoth) {
        // The ascent is added so that the tops of the characters, not the baseline, keep the
        // spacing: bottom 200, spacing 1 and ascent 9 put the baseline at 210.
        MoveTo(static_cast<int16_t>(position - w / 2), static_cast<int16_t>(r.bottom + spacing + labelAscent));
        DrawString(text);
    }
}

// DrawLabels calls virtual methods on the label, so the logarithmic labels inherit this Draw and
// still walk by decades.
void OGPXTickLabel::Draw(OGPRecord* rec) { DrawLabels(*this, rec, true); }

int16_t OGPXTickLabel::LeftExtent(OGPRecord*) { return 0; }
int16_t OGPXTickLabel::RightExtent(OGPRecord*) { return 0; }

int16_t OGPXTickLabel::TopExtent(OGPRecord*) {
    if (side != kXTop && side != kXBoth) return 0;
    int16_t ascent, descent;
    // Measured into locals, so asking for the extent leaves the stored labelAscent as it was. The
    // port's font and size do change.
    MeasureFont(font, size, face, &ascent, &descent);
    return static_cast<int16_t>(ascent + spacing);
}

int16_t OGPXTickLabel::BottomExtent(OGPRecord*) {
    if (side != kXBottom && side != kXBoth) return 0;
    int16_t ascent, descent;
    MeasureFont(font, size, face, &ascent, &descent);
    return static_cast<int16_t>(ascent + spacing);
}

void OGPYTickLabel::Init(OGPRecord* rec) {
    OGPGrid::Init(rec);
    font = applFont;
    face = 0;
    size = 9;
    spacing = 1;
    side = kYLeft;
    places = 2;
    notation = 0;
    labelAscent = labelDescent = 0;
    SetMinors(rec->yMin, (rec->yMax - rec->yMin) * 0.2, rec->yMax);
    SetMajors(0.0, 0.0, 0.0);
}

void OGPYTickLabel::SetLabels(double from, double step, double to) {
    SetMinors(from, step, to);
    SetMajors(0.0, 0.0, 0.0);
}

void OGPYTickLabel::AdjustPlotRectangles(OGPRecord* rec) {
    // Must come first: it also puts the label font into the port, and the widths below are
    // measured with that font.
    MeasureFont(font, size, face, &labelAscent, &labelDescent);
    const int16_t field = static_cast<int16_t>(kLabelField - (spacing + 4));
    const int16_t w = std::max(TextWidthOf(rec->yMin, field), TextWidthOf(rec->yMax, field));
    if (side == kYLeft || side == kYBoth) rec->outerRect.left -= spacing + w;
    if (side == kYRight || side == kYBoth) rec->outerRect.right += spacing + w;
}

void OGPYTickLabel::DrawMinorItem(double value, int16_t position, OGPRecord* rec) {
    DrawMajorItem(value, position, rec);
}

void OGPYTickLabel::DrawMajorItem(double value, int16_t position, OGPRecord* rec) {
    Str255 text;
    TickLabelText(value, static_cast<int16_t>(kLabelField - (spacing + 2)), text);
    const int16_t w = StringWidth(text);
    const Rect& r = rec->plotRect;
    // Lowers the baseline by half the ascent to centre the digits on the position: position 100
    // and ascent 9 give 104.
    const int16_t v = static_cast<int16_t>(position + labelAscent / 2);
    if (side == kYLeft || side == kYBoth) {
        // Right-aligned: with left edge 80, width 20 and spacing 1 the text starts at 59 and ends
        // 1 pixel before the plot.
        MoveTo(static_cast<int16_t>(r.left - w - spacing), v);
        DrawString(text);
    }
    if (side == kYRight || side == kYBoth) {
        MoveTo(static_cast<int16_t>(r.right + spacing), v);
        DrawString(text);
    }
}

void OGPYTickLabel::Draw(OGPRecord* rec) { DrawLabels(*this, rec, false); }

int16_t OGPYTickLabel::TopExtent(OGPRecord*) { return 0; }
int16_t OGPYTickLabel::BottomExtent(OGPRecord*) { return 0; }

namespace {

int16_t WidestYLabel(const OGPYTickLabel& label, const OGPRecord* rec) {
    const int16_t field = static_cast<int16_t>(kLabelField - (label.spacing + 4));
    int16_t w = std::max(TextWidthOf(rec->yMin, field), TextWidthOf(rec->yMax, field));
    // A step of zero or less would never bring v up to yMax, so then just the two bounds are
    // measured.
    if (label.minorStep > 0.0) {
        int count = 0;
        // From 0 to 10 by 2 this measures 0, 2, 4, 6 and 8; the end value 10 is already covered
        // above. The cap bounds the work for a tiny step.
        for (double v = rec->yMin; v < rec->yMax && count < kMostGridItems; v += label.minorStep, ++count)
            w = std::max(w, TextWidthOf(v, field));
    }
    return static_cast<int16_t>(label.spacing + w);
}

}  // namespace

int16_t OGPYTickLabel::LeftExtent(OGPRecord* rec) {
    return side == kYLeft || side == kYBoth ? WidestYLabel(*this, rec) : 0;
}

int16_t OGPYTickLabel::RightExtent(OGPRecord* rec) {
    return side == kYRight || side == kYBoth ? WidestYLabel(*this, rec) : 0;
}
