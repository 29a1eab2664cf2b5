// draw/CDrawAnimation.cpp
#include "draw/CDrawAnimation.h"

#include <new>

#include "draw/CDrawList.h"
#include "draw/DrawTools.h"
#include "framework/views/CPane.h"
#include "shell/Drawing.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/utilities/NumberStrings.h"

DEFINE_CLASS_INFO(CDrawAnimation, CDrawObj)

namespace {

constexpr RGBColor kBlack = {0, 0, 0};
constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr int16_t kMarkerPattern = 7;   // the dotted frame of the pattern palette
constexpr int16_t kApplFont = 1;
constexpr int16_t kMarkerTextSize = 9;

// Draws an animation object of the list again, at once, so that its marker shows its number.
void RedrawMarker(CDrawObj* o) {
    // Without a list, or when its pane can't be prepared, the number still changes but nothing is
    // drawn.
    CDrawList* list = o->itsList;
    if (list == nullptr || !list->PreparePane()) return;
    Rect r;
    o->GetBoundsRect(&r);
    o->DrawObject(&r, 0, 0, true);
}

}  // namespace

const DrawClassMorph gClassCDrawAnimation = [](CDrawObj* obj) -> CDrawObj* {
    // The new object is built in the storage of the old one, so its address stays valid for
    // whoever holds it; a field added to this class would stop the build here.
    static_assert(sizeof(CDrawAnimation) == sizeof(CDrawObj), "draw-object kinds add no fields");
    return ::new (static_cast<void*>(obj)) CDrawAnimation;
};

void CDrawAnimation::IDrawAnimation(CDrawList* list) {
    IDrawObj(list);
    // Set after IDrawObj so that the base setup can't overwrite them. With visible at 0,
    // DrawAnimationList and AnimationListArea skip the object.
    kind = kDrawAnimation;
    visible = 0;
}

void CDrawAnimation::DrawObject(const Rect* area, int16_t dh, int16_t dv, Boolean showSelection) {
    Rect r;
    GetBoundsRect(&r);
    OffsetRect(&r, dh, dv);
    Rect common;
    // The overlap serves only as a test; what follows draws the whole marker. A null area skips
    // the test.
    if (area != nullptr && !SectRect(&r, area, &common)) return;
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
    PenNormal();
    EraseRect(&r);
    DrawObjectHandle(area, dh, dv, showSelection);
    // With no such palette entry the frame is drawn solid, in the pen PenNormal set.
    if (const Pattern* dotted = PaletteEntry(kMarkerPattern)) PenPat(dotted);
    FrameRect(&r);
    PenNormal();

    Str255 number;
    NumToString(objNum, number);
    TextFont(kApplFont);
    TextSize(kMarkerTextSize);
    TextFace(0);
    TextMode(srcOr);
    // Centres the number: for r from 10 to 50 across and a width of 6, the pen starts at 10 + 20 -
    // 3 = 27. The added 4 puts the baseline below the middle, since text stands on it.
    const int16_t width = StringWidth(number);
    MoveTo(static_cast<int16_t>(r.left + (r.right - r.left) / 2 - width / 2),
           static_cast<int16_t>(r.top + (r.bottom - r.top) / 2 + 4));
    DrawString(number);
}

void CDrawAnimation::DrawRgn(RgnHandle rgn) {
    Rect r;
    GetBoundsRect(&r);
    RectRgn(rgn, &r);   // a framed rectangle's region: the whole inside
}

void CDrawAnimation::ClearCmd() {
    // Number and list are read before the base call takes the object out; afterwards this is only
    // compared, not read. Clearing 2 of 1, 2, 3, 4 turns 3 into 2 and 4 into 3.
    const uint8_t number = objNum;
    CDrawList* list = itsList;
    CDrawObj::ClearCmd();
    if (list == nullptr) return;
    for (int32_t i = 1; i <= list->GetNumItems(); ++i) {
        CDrawObj* o = list->ObjectAt(i);
        if (o == this || o->kind != kDrawAnimation || o->objNum <= number) continue;
        --o->objNum;
        RedrawMarker(o);
    }
}

void CDrawAnimation::InsertAtDrawIndex(int16_t index) {
    if (itsList != nullptr) {
        for (int32_t i = 1; i <= itsList->GetNumItems(); ++i) {
            CDrawObj* o = itsList->ObjectAt(i);
            // objNum must already hold the wanted number: inserting 2 into 1, 2, 3 moves 2 to 3
            // and 3 to 4, which leaves 2 free before the base call inserts the object.
            if (o == this || o->kind != kDrawAnimation || o->objNum < objNum) continue;
            ++o->objNum;
            RedrawMarker(o);
        }
    }
    CDrawObj::InsertAtDrawIndex(index);
}

void CDrawAnimation::Shuffle() {}
