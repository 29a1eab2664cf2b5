// framework/fastedit/CScrptScrollP.cpp
#include "framework/fastedit/CScrptScrollP.h"

#include "framework/controls/CScrollBar.h"
#include "framework/fastedit/BFastText.h"
#include "framework/views/ShellForViews.h"
#include "framework/core/PStrings.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/utilities/NumberStrings.h"

// Places an indicator in the bottom left corner of a scroll pane, working from the pane's frame
// and the height of the horizontal bar. Draw and DoClick both derive the corner from these, so the
// area that is drawn and the area that takes clicks agree; without a horizontal bar there is
// neither. Draw gets the number from CaretLine and hands it to DrawLineBox, where a stored note
// takes precedence. SetLineBoxNote only stores the text, so a change shows at the next drawing.
DEFINE_CLASS_INFO(CScrptScrollP, CScrollPane)

namespace {

constexpr int16_t kApplFont = 1;
constexpr int16_t kIndicatorSize = 10;

}  // namespace

void CScrptScrollP::IScrptScrollP(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                                  int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                                  Boolean hasHoriz, Boolean hasVert, Boolean hasSizeBox) {
    IScrollPane(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, hasHoriz, hasVert,
                hasSizeBox);
}

int32_t CScrptScrollP::CaretLine() {
    // A panorama of another kind has no caret line to ask for, so 1 stands in.
    if (!member(panorama, BFastText)) return 1;
    auto* text = static_cast<BFastText*>(panorama);
    // FindLine counts from 0. A selection over several lines reports the line where it starts.
    return text->FindLine(text->selStart) + 1;
}

void CScrptScrollP::Draw(Rect* area) {
    if (horizBar != nullptr) {
        if (printing) BackColor(whiteColor);
        const int16_t barHeight = horizBar->height;
        Rect f{};
        LongToQDRect(&frame, &f);
        MoveTo(f.left, static_cast<int16_t>(f.bottom - barHeight));
        PenNormal();
        Line(kLineIndicatorWidth, 0);
        DrawLineBox(CaretLine());
    }
    CPane::Draw(area);
}

void CScrptScrollP::DrawLineBox(int32_t line) {
    if (horizBar == nullptr) return;
    const int16_t barHeight = horizBar->height;
    Rect f{};
    LongToQDRect(&frame, &f);
    Str255 text;
    if (lineBoxNote[0] != 0) {
        CopyPString(lineBoxNote, text);
    } else {
        GetIndString(text, kLineBoxStrings, 1);
        // The first byte is the Pascal length, 6 for "Line: " with its space.
        if (text[0] == 0) CopyPString(reinterpret_cast<ConstStr255Param>("\x06Line: "), text);
        Str255 number;
        NumToString(line, number);
        for (int i = 1; i <= number[0] && text[0] < 255; ++i) text[++text[0]] = number[i];
    }
    // Inset by a pixel so that erasing spares the rule Draw puts along the top: with a bottom of
    // 240 and a bar height of 16, the rule is at 224 and the box runs from 225 to 239.
    const Rect box{static_cast<int16_t>(f.bottom - barHeight + 1), static_cast<int16_t>(f.left + 1),
                   static_cast<int16_t>(f.bottom - 1), static_cast<int16_t>(f.left + kLineIndicatorWidth)};
    TheShellForViews().EraseRectKorvan(&box);
    TextFont(kApplFont);
    TextFace(0);
    TextSize(kIndicatorSize);
    MoveTo(static_cast<int16_t>(f.left + 12), static_cast<int16_t>(f.bottom - 5));
    DrawString(text);
}

void CScrptScrollP::SetLineBoxNote(ConstStr255Param note) {
    if (note == nullptr) lineBoxNote[0] = 0;
    else CopyPString(note, lineBoxNote);
}

void CScrptScrollP::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    if (horizBar != nullptr && panorama != nullptr) {
        Rect f{};
        LongToQDRect(&frame, &f);
        const Rect indicator{static_cast<int16_t>(f.bottom - horizBar->height), f.left, f.bottom,
                             static_cast<int16_t>(f.left + kLineIndicatorWidth)};
        if (PtInRect(hitPt, &indicator)) {
            panorama->DoCommand(cmdGoToLine);
            // The click ends here and is not passed to the scroll pane as well.
            return;
        }
    }
    CScrollPane::DoClick(hitPt, modifierKeys, when);
}
