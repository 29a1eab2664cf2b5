// draw/AnimationLists.cpp
#include "draw/AnimationLists.h"

#include <algorithm>

#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "draw/DrawScale.h"
#include "framework/core/Failure.h"
#include "framework/views/CPane.h"
#include "shell/Scaling.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Lists copied from an icon and lists read from a file both start here, so they are set up alike;
// DrawAnimationList supplies the pane at each draw.
CDrawList* NewBlockList(CObject* block) {
    CDrawList* list = new CDrawList;
    list->IDrawList(nullptr, nullptr, block, true);
    return list;
}

}  // namespace

CDrawList* MakeAnimationList(CObject* block, Handle objects, const Point* iconCorner) {
    if (objects == nullptr) return nullptr;
    CDrawList* list = NewBlockList(block);
    TRY {
        list->AppendObjList(objects, block, true);
    } CATCH {
        list->DisposeAll();
    } ENDTRY
    if (list->GetNumItems() == 0) {
        // An empty list is disposed of and reported as null, which drawing, area and writing
        // accept; TakeChangedRects needs two real lists.
        list->DisposeAll();
        return nullptr;
    }
    for (int32_t i = 1; i <= list->GetNumItems(); ++i) {
        CDrawObj* o = list->ObjectAt(i);
        // The shift comes before the home is taken, so both count from the corner: with
        // iconCorner->h 30, a left edge of 50 becomes 20 in bounds and refRect.
        if (iconCorner != nullptr) OffsetRect(&o->bounds, static_cast<int16_t>(-iconCorner->h),
                                              static_cast<int16_t>(-iconCorner->v));
        o->refRect = o->bounds;
        o->formerIndex = 0;
        o->visible = 0;
    }
    return list;
}

void TakeChangedRects(CDrawList* old, CDrawList* fresh) {
    // Objects pair up by index; those past the end of the shorter list are left alone.
    const int32_t n = std::min(old->GetNumItems(), fresh->GetNumItems());
    for (int32_t i = 1; i <= n; ++i) {
        CDrawObj* o = old->ObjectAt(i);
        const CDrawObj* f = fresh->ObjectAt(i);
        // Compares homes, not bounds, so an object moved away from an unchanged home stays where
        // it is.
        if (EqualRect(&o->refRect, &f->refRect)) continue;
        o->refRect = f->refRect;
        o->bounds = f->bounds;
    }
}

void DrawAnimationList(CDrawList* list, CPane* pane, const Rect* clip, Point corner) {
    if (list == nullptr) return;
    list->itsPane = pane;
    // Never used by name: it works through its construction and destruction, so it must live
    // across the whole loop.
    const DrawScale scale(list);
    for (int32_t i = 1; i <= list->GetNumItems(); ++i) {
        CDrawObj* o = list->ObjectAt(i);
        if (o->visible) o->DrawObject(clip, corner.h, corner.v, false);
    }
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
}

void AnimationListArea(CDrawList* list, Rect* r, Boolean unscaled) {
    *r = Rect{0, 0, 0, 0};
    if (list == nullptr) return;
    for (int32_t i = 1; i <= list->GetNumItems(); ++i) {
        CDrawObj* o = list->ObjectAt(i);
        if (!o->visible) continue;
        Rect b = o->bounds;
        if (!unscaled) {
            const DrawScale scale(list);
            o->GetBoundsRect(&b);
        }
        // The first visible rectangle replaces the empty start, which keeps the point 0,0 out of
        // the union: 10 to 20 and 30 to 40 give 10 to 40.
        if (EmptyRect(r)) *r = b;
        else UnionRect(r, &b, r);
    }
}

void WriteAnimationList(CDrawList* list, CKorvanFile* file) {
    if (list != nullptr) list->WriteKorvanDataFile(file, nullptr, false);
}

CDrawList* ReadAnimationList(CObject* block, CKorvanFile* file) {
    CDrawList* list = NewBlockList(block);
    TRY {
        list->ReadKorvanDataFile(file, nullptr, nullptr, nullptr);
    } CATCH {
        list->DisposeAll();
    } ENDTRY
    return list;
}
