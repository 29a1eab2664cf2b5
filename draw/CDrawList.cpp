// draw/CDrawList.cpp
#include "draw/CDrawList.h"

#include <algorithm>

#include "draw/CDrawObj.h"
#include "draw/CDrawTextEdBox.h"
#include "draw/DrawScale.h"
#include "draw/DrawTools.h"
#include "framework/core/AppHooks.h"
#include "framework/core/CSpinner.h"
#include "framework/core/CTask.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/docs/CDocument.h"
#include "framework/views/CPane.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Runs the ordered objects of a draw list: drawing, hit testing, selection, measuring and
// deletion. Indexes start at 1 and the order is the layering, so drawing counts up and hit testing
// counts down, with connectors above ordinary objects and animation objects above both. The
// selection lives in each object's flag, while numSelected is a capped copy that SetNumSelected
// rebuilds. UnselectAll also ends in-place text editing and puts the edited text back into the
// list.
DEFINE_CLASS_INFO(CDrawList, CList)

namespace {

constexpr int16_t kShiftBit = 0x0200;
constexpr RGBColor kDrawListBlack = {0, 0, 0};
// Objects this far up or left stand aside and count in no bounding rectangle.
constexpr int16_t kAsideCoordinate = -10001;
// The selection region unites the outlines of this many objects, then bounding boxes.
constexpr int kOutlinedSelection = 99;

bool IsConnector(const CDrawObj* o) { return o->kind >= kDrawFirstCon && o->kind <= kDrawLastCon; }
bool IsAnimation(const CDrawObj* o) { return o->kind == kDrawAnimation; }

// Alerts before selected connectors or animation objects of an icon are deleted; item 2
// keeps them.
constexpr int16_t kDeleteConnectorsAlert = 406;
constexpr int16_t kDeleteAnimationsAlert = 407;
constexpr int16_t kDeclineDelete = 2;

}  // namespace

void CDrawList::IDrawList(CDocument* doc, CPane* pane, CObject* block, Boolean isScaled) {
    IList();
    itsDocument = doc;
    itsPane = pane;
    itsBlock = block;
    scaled = isScaled;
    modelDoc = TheDrawHost().ActiveModelDoc();
    numSelected = 0;
    polyPoints = nullptr;
    polyLast = 0;
    textEditor = nullptr;
    // Comes last, when every field above has its value, because it is virtual and may read them.
    UpdateDrawMenus();
}

void CDrawList::DisposeAll() {
    __ForgetHandle(polyPoints);
    CList::DisposeAll();
}

Boolean CDrawList::PreparePane() {
    if (itsPane == nullptr) return false;
    itsPane->Prepare();
    return true;
}

// Takes over the task: it goes to the pane's supervisor, or to the document when there is no pane,
// and is disposed when nobody can receive it. The caller must not use the task afterwards.
void CDrawList::NotifyTask(CTask* task) {
    CBureaucrat* boss = itsPane != nullptr ? itsPane->GetSupervisor() : itsDocument;
    if (boss != nullptr)
        boss->Notify(task);
    else
        task->Dispose();
}

void CDrawList::PaneSize(int32_t* width, int32_t* height) {
    *width = *height = 0;
    if (itsPane == nullptr) return;
    LongRect frame;
    itsPane->GetFrame(&frame);
    *width = frame.right - frame.left;
    *height = frame.bottom - frame.top;
}

// A block's scale takes precedence over the pane's; a list with neither answers 0.
int16_t CDrawList::GetScale() {
    if (itsBlock != nullptr) return TheDrawHost().BlockScale(itsBlock);
    if (itsPane != nullptr) return TheDrawHost().PaneScale(itsPane);
    return 0;
}

void CDrawList::CloseTextResources() {
    for (int32_t i = 1; i <= GetNumItems(); ++i) ObjectAt(i)->CloseTextResources();
}

void CDrawList::MakeAllVisible() {
    for (int32_t i = 1; i <= GetNumItems(); ++i) {
        CDrawObj* o = ObjectAt(i);
        // Animation objects are the exception and end up hidden, so DrawObjects shows them only
        // when asked to draw hidden objects.
        o->visible = IsAnimation(o) ? 0 : 1;
    }
}

CDrawObj* CDrawList::WhatObjectHit(Point p) {
    if (!PreparePane()) return nullptr;
    const DrawScale scale(this);
    for (int pass = 0; pass < 3; ++pass) {
        for (int32_t i = GetNumItems(); i >= 1; --i) {
            CDrawObj* o = ObjectAt(i);
            // Pass 0 tries animation objects, pass 1 connectors and pass 2 everything, each from
            // the front. A connector therefore wins over a rectangle that comes later in the list,
            // just as it is drawn over it. The visible flag plays no part here.
            if ((pass == 0 && !IsAnimation(o)) || (pass == 1 && !IsConnector(o))) continue;
            if (o->PtInObject(p) || o->PtInObjectHandle(p) != 0) return o;
        }
    }
    return nullptr;
}

void CDrawList::DrawObjects(const Rect* area, Boolean showSelection, Boolean drawHidden) {
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 1) {
            RGBForeColor(&kDrawListBlack);
            PenNormal();
        }
        for (int32_t i = 1; i <= GetNumItems(); ++i) {
            CDrawObj* o = ObjectAt(i);
            // Ordinary objects are drawn in pass 0, connectors in pass 1 and animation objects in
            // pass 2. WhatObjectHit depends on this layering, so the two must change together.
            const int objectPass = IsConnector(o) ? 1 : IsAnimation(o) ? 2 : 0;
            if (objectPass != pass || (!o->visible && !drawHidden)) continue;
            o->DrawObject(area, 0, 0, showSelection);
        }
    }
}

int32_t CDrawList::GetSize(Boolean selectedOnly) {
    int32_t size = 0;
    for (int32_t i = 1; i <= GetNumItems(); ++i) size += ObjectAt(i)->GetSize(selectedOnly);
    return size;
}

// The caller owns the region returned, which is empty when nothing is selected.
RgnHandle CDrawList::GetSelectedRgn(Point) {
    RgnHandle result = NewRgn();
    PreparePane();
    const DrawScale scale(this);
    RgnHandle one = NewRgn();
    Rect boxes = {0, 0, 0, 0};
    int count = 0;
    for (int32_t i = 1; i <= GetNumItems(); ++i) {
        CDrawObj* o = ObjectAt(i);
        if (!o->selected) continue;
        o->DrawRgn(one);
        // With 100 objects selected, the first 99 add their outlines and the 100th does not; the
        // box around all 100 is then added after the loop, so no object is left out.
        if (++count <= kOutlinedSelection) UnionRgn(result, one, result);
        const Rect box = (**one).rgnBBox;
        if (EmptyRect(&boxes))
            boxes = box;
        else
            UnionRect(&boxes, &box, &boxes);
    }
    if (count > kOutlinedSelection) {
        RectRgn(one, &boxes);
        UnionRgn(result, one, result);
    }
    DisposeRgn(one);
    return result;
}

void CDrawList::GetSizeRect(Rect* r, Boolean selectedOnly, Boolean) {
    *r = Rect{0, 0, 0, 0};
    bool first = true;
    for (int32_t i = 1; i <= GetNumItems(); ++i) {
        CDrawObj* o = ObjectAt(i);
        if (selectedOnly && !o->selected) continue;
        Rect b;
        o->GetBoundsRect(&b);
        // A level line has an empty rectangle, which UnionRect would ignore. Top and bottom both
        // at 10 become 9 and 11, so the line counts.
        if (EmptyRect(&b)) InsetRect(&b, -1, -1);
        if (b.left <= kAsideCoordinate || b.top <= kAsideCoordinate) continue;
        if (first)
            *r = b;
        else
            UnionRect(r, &b, r);
        // Reached only by objects that were counted, so one standing aside cannot start the union.
        // If none counts, the result stays all zero.
        first = false;
    }
}

void CDrawList::SelectDrawObjsInRect(const Rect* r, int16_t modifiers) {
    const bool shift = (modifiers & kShiftBit) != 0;
    if (!shift) UnselectAll();
    const DrawScale scale(this);
    for (int32_t i = 1; i <= GetNumItems(); ++i) {
        CDrawObj* o = ObjectAt(i);
        if (gSpinCursor != nullptr) gSpinCursor->Spin();
        o->DrawRgn(gUtilRgn);
        if (!RectInRgn(r, gUtilRgn)) continue;
        // With shift the rectangle toggles each object it touches. Without shift everything was
        // unselected above, so it only selects.
        if (shift && o->selected)
            o->UnselectDrwObj(false);
        else
            o->SelectDrwObj(false, false);
    }
}

void CDrawList::UnselectAll() {
    if (itsPane == nullptr) return;
    if (textEditor != nullptr) {
        CDrawTextEdBox* editor = textEditor;
        // Cleared before editing ends, so that a nested call of this method finds no editor and
        // does not end the same edit twice.
        textEditor = nullptr;
        if (CDrawObj* text = editor->EndTextEditing()) {
            // A former index of 0 means the text had no place in the list yet, so it goes in front
            // of the others.
            if (text->formerIndex != 0)
                InsertAt(text, text->formerIndex);
            else
                Append(text);
            text->formerIndex = 0;
        }
        editor->DisposeWithBorder();
        if (itsDocument != nullptr) itsPane->BecomeGopher(true);
    }
    // Counts the flags afresh instead of relying on numSelected, which stops at 255.
    if (SetNumSelected() != 0) {
        PreparePane();
        const DrawScale scale(this);
        for (int32_t i = 1; i <= GetNumItems(); ++i) ObjectAt(i)->UnselectDrwObj(true);
        numSelected = 0;
    }
}

void CDrawList::SelectAll() {
    if (itsPane == nullptr) return;
    const DrawScale scale(this);
    for (int32_t i = 1; i <= GetNumItems(); ++i) ObjectAt(i)->SelectDrwObj(false, false);
    // SelectDrwObj raises this byte once per object, so 300 objects would wrap it round to 44; it
    // is set to 255 instead.
    numSelected = static_cast<uint8_t>(std::min<int32_t>(GetNumItems(), 255));
}

int16_t CDrawList::SetNumSelected() {
    int16_t count = 0;
    for (int32_t i = 1; i <= GetNumItems(); ++i)
        if (ObjectAt(i)->selected) ++count;
    numSelected = static_cast<uint8_t>(std::min<int16_t>(count, 255));
    return count;
}

int16_t CDrawList::GetNumCons() {
    int16_t highest = 0;
    // The answer is the highest number, not a count: connectors numbered 2 and 5 give 5.
    for (int32_t i = 1; i <= GetNumItems(); ++i)
        if (IsConnector(ObjectAt(i))) highest = std::max<int16_t>(highest, ObjectAt(i)->objNum);
    return highest;
}

int16_t CDrawList::GetNumAnimations() {
    int16_t highest = 0;
    for (int32_t i = 1; i <= GetNumItems(); ++i)
        if (IsAnimation(ObjectAt(i))) highest = std::max<int16_t>(highest, ObjectAt(i)->objNum);
    return highest;
}

Boolean CDrawList::WarnDelete(CDocument* structureDoc) {
    bool connectors = false, animations = false;
    for (int32_t i = 1; i <= GetNumItems(); ++i) {
        CDrawObj* o = ObjectAt(i);
        if (!o->selected) continue;
        connectors = connectors || IsConnector(o);
        animations = animations || IsAnimation(o);
    }
    Str255 name = {0};
    if (structureDoc != nullptr) structureDoc->GetName(name);
    static const unsigned char kEmpty[1] = {0};
    // The document's name is handed to ParamText before the alert opens, since the alert fills in
    // its text as it is drawn. Declining either alert makes WarnDelete answer false at once.
    auto asks = [&](int16_t alertID) {
        ParamText(name, kEmpty, kEmpty, kEmpty);
        PositionDialog('ALRT', alertID);
        return CautionAlert(alertID, nullptr) != kDeclineDelete;
    };
    if (connectors && !asks(kDeleteConnectorsAlert)) return false;
    if (animations && !asks(kDeleteAnimationsAlert)) return false;
    return true;
}

void CDrawList::ClearCmd() {
    const DrawScale scale(this);
    // Goes backwards because each ClearCmd takes its object out of the list. Going forwards,
    // removing item 3 would move item 4 into its place and the loop would skip it.
    for (int32_t i = GetNumItems(); i >= 1; --i) {
        CDrawObj* o = ObjectAt(i);
        if (o->selected) o->ClearCmd();
    }
}
