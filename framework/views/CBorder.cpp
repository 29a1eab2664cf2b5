// framework/views/CBorder.cpp
#include "framework/views/CBorder.h"

#include "framework/views/ViewTemplate.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Draws a frame just inside the pane's edges, with a shadow along the right and bottom when
// dropShadow is above zero. Draw and GetInterior take the same thickness and shadow off the pane's
// frame, so a change to one needs the same change in the other. SetInteriorSize works backwards
// from GetInterior.
DEFINE_CLASS_INFO(CBorder, CPane)

void CBorder::IBorder(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight, int16_t aHEncl,
                      int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing) {
    IPane(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing);
    thickness = 1;
    dropShadow = 0;
}

Size CBorder::TemplateSize() { return kBorderTemplateSize; }

void CBorder::IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) {
    CPane::IViewTemp(anEnclosure, aSupervisor, viewData);
    const TemplateReader t(viewData);
    thickness = t.Word(kTemplThickness);
    dropShadow = t.Word(kTemplDropShadow);
}

// Only stores the value: the pane keeps its size, so a thicker border leaves a smaller interior.
void CBorder::SetThickness(int16_t aThickness) { thickness = aThickness; }
void CBorder::SetDropShadow(int16_t aDropShadow) { dropShadow = aDropShadow; }

void CBorder::SetInteriorSize(int16_t aWidth, int16_t aHeight) {
    LongRect interior{};
    GetInterior(&interior);
    // Top and left stay put and the difference goes to the far edges. A pane 100 wide with
    // thickness 1 and shadow 2 has an interior of 96; asked for 120, it grows by 24.
    const Rect delta{0, 0, static_cast<int16_t>(aHeight - (interior.bottom - interior.top)),
                     static_cast<int16_t>(aWidth - (interior.right - interior.left))};
    ChangeSize(&delta, false);
}

void CBorder::GetInterior(LongRect* theInterior) {
    *theInterior = frame;
    InsetLongRect(theInterior, thickness, thickness);
    theInterior->right -= dropShadow;
    theInterior->bottom -= dropShadow;
}

void CBorder::Draw(Rect*) {
    PenState saved;
    GetPenState(&saved);
    Rect r{};
    FrameToQDR(&frame, &r);
    r.right = static_cast<int16_t>(r.right - dropShadow);
    r.bottom = static_cast<int16_t>(r.bottom - dropShadow);
    PenNormal();
    PenSize(thickness, thickness);
    MacFrameRect(&r);
    if (dropShadow > 0) {
        PenSize(dropShadow, dropShadow);
        Rect f{};
        FrameToQDR(&frame, &f);
        // The pen hangs below and to the right of its point, so lines drawn dropShadow short of
        // the edges fill exactly the strip kept free.
        MoveTo(static_cast<int16_t>(f.left + dropShadow), static_cast<int16_t>(f.bottom - dropShadow));
        LineTo(static_cast<int16_t>(f.right - dropShadow), static_cast<int16_t>(f.bottom - dropShadow));
        LineTo(static_cast<int16_t>(f.right - dropShadow), static_cast<int16_t>(f.top + dropShadow));
    }
    SetPenState(&saved);
}
