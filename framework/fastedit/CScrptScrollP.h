// framework/fastedit/CScrptScrollP.h
#pragma once
// The scroll pane of the block-source editor: left of the horizontal scroll bar it shows
// "Line: " and the caret's line, and a click there asks for the go-to-line command.
#include "framework/controls/CScrollPane.h"

// The go-to-line command the source pane answers with its dialog.
constexpr int32_t cmdGoToLine = 1523;
constexpr int16_t kLineIndicatorWidth = 80;
// The indicator's prefix ("Line: "): string 1 of this list.
constexpr int16_t kLineBoxStrings = 145;
constexpr int16_t kLineBoxCompiled = 2;   // the note after a compile that succeeded

class CScrptScrollP : public CScrollPane {
    DECLARE_CLASS_INFO(CScrptScrollP)
public:
    virtual void IScrptScrollP(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                               int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                               Boolean hasHoriz, Boolean hasVert, Boolean hasSizeBox);
    void Draw(Rect* area) override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;

    // The caret's line counted from 1, as the indicator shows it.
    virtual int32_t CaretLine();
    // Draws the indicator with that line number, in the current port; a note, while there
    // is one, stands in its place.
    virtual void DrawLineBox(int32_t line);
    // Puts a short note in the indicator until the caret's line changes (empty: none).
    void SetLineBoxNote(ConstStr255Param note);
    Boolean HasLineBoxNote() const { return lineBoxNote[0] != 0; }

private:
    Str255 lineBoxNote;   // zero-filled with the object: no note
};
