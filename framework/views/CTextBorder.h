// framework/views/CTextBorder.h
#pragma once
// The border around a text block on a worksheet: its thickness, spacing and shadow follow
// the text's font size, it shows square handles at its corners, and a click on a handle
// or the frame starts the model window's task that moves or resizes the block.
#include "framework/views/CBorder.h"

// The handles a click can grab; kGrabbedFrame is the frame itself.
enum : int16_t {
    kHandleTopLeft = 0,
    kHandleTopRight = 2,
    kHandleBottomLeft = 3,
    kHandleBottomRight = 5,
    kGrabbedFrame = 8,
};

// The program's cursors over a text block: the hand over the frame, the move cursor
// over a handle.
constexpr int16_t kHandCursorID = 200;     // handC
constexpr int16_t kMoveCursorID = 201;     // hMoveC

class CTextBorder : public CBorder {
    DECLARE_CLASS_INFO(CTextBorder)
public:
    // The position is that of the text: the border lies 6 pixels further out.
    virtual void ITextBorder(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                             int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                             Boolean isFramedStyle);
    // Sizes the border for the font size and shows or hides it; the interior stays put.
    virtual void SetMyBorder(int16_t fontSize, int16_t shown);
    virtual void SetSpace(int16_t aSpace);
    void GetInterior(LongRect* theInterior) override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void Draw(Rect* area) override;

    int16_t space;
    CPane* contentPane;       // the text; not owned
    int16_t grabbedHandle;
    Rect handles[8];          // drawing coordinates; 0, 2, 3 and 5 are drawn
    Boolean framedStyle;
    Boolean borderShown;
};
