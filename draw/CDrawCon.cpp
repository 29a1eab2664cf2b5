// draw/CDrawCon.cpp
#include "draw/CDrawCon.h"

#include "draw/CDrawList.h"
#include "draw/DrawTools.h"
#include "framework/docs/CDocument.h"
#include "framework/views/CPane.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Draws the connectors of a block icon and keeps their numbers consecutive. Removing or inserting
// a connector shifts the numbers of the others in the draw list; removal then also deletes the
// matching row in the document, which ConnectorOwnerOf reaches through the list. A connector's own
// objNum must be right before it is inserted, since the shift starts from it.
DEFINE_CLASS_INFO(CDrawCon, CDrawObj)

namespace {
constexpr RGBColor kDrawConBlack = {0, 0, 0};
}  // namespace

IconConnectorOwner* ConnectorOwnerOf(const CDrawList* list) {
    if (list == nullptr || list->itsDocument == nullptr) return nullptr;
    return dynamic_cast<IconConnectorOwner*>(list->itsDocument);
}

bool IsConnectorKind(uint8_t kind) { return kind >= kDrawFirstCon && kind <= kDrawLastCon; }

void CDrawCon::IDrawCon(CDrawList* list, uint8_t aKind) {
    IDrawObj(list);
    // IDrawObj has just set the kind to 0, so it can only be given after that call.
    kind = aKind;
    objNum = 0;
}

void CDrawCon::DrawObject(const Rect* area, int16_t dh, int16_t dv, Boolean showSelection) {
    PenNormal();
    SetObjectBackground();
    const RGBColor ink = TheDrawHost().PaletteColor(kConnectorColorItem);
    RGBForeColor(&ink);
    // The bounds come back to the connector square before the type's outline is added,
    // so a change of type redraws with the new outline.
    const int16_t width = static_cast<int16_t>(bounds.right - bounds.left);
    // After its first drawing a diamond's bounds are 12 wide: (12 - 6) / 2 = 3 comes off each
    // side, leaving 6, and grown adds the 3 again. Repeated drawing therefore does not enlarge it.
    if (width > kConnectorSquare) {
        const int16_t in = static_cast<int16_t>((width - kConnectorSquare) / 2);
        InsetRect(&bounds, in, in);
    }
    Rect s, o;
    auto grown = [&](int16_t by) {
        if (bounds.right - bounds.left == kConnectorSquare) InsetRect(&bounds, static_cast<int16_t>(-by), static_cast<int16_t>(-by));
        GetBoundsRect(&o);
        OffsetRect(&o, dh, dv);
        s = o;
        InsetRect(&s, by, by);
    };
    switch (kind) {
    case 14:
        grown((kConnectorOutline - kConnectorSquare) / 2);
        FrameRect(&o);
        break;
    case 15:
        grown((kConnectorOutline - kConnectorSquare) / 2);
        FrameOval(&o);
        break;
    case 16:
        grown((kDiamondOutline - kConnectorSquare) / 2);
        MoveTo(static_cast<int16_t>(o.left + 6), o.top);
        Line(5, 5);
        Move(0, 1);
        Line(-5, 5);
        Move(-1, 0);
        Line(-5, -5);
        Move(0, -1);
        Line(5, -5);
        break;
    default:
        GetBoundsRect(&s);
        OffsetRect(&s, dh, dv);
        break;
    }
    Rect common;
    // DrawRgn passes a null area, so only the outline above reaches its region. Kind 13 has no
    // outline and gets its bounds as the region instead.
    if (area != nullptr && SectRect(&s, area, &common)) {
        EraseRect(&s);
        FrameRect(&s);
        if (IsOutput()) {
            Rect inner = s;
            InsetRect(&inner, 1, 1);
            FrameRect(&inner);
        }
        if (showSelection && selected) FillRect(&s, &gCarbonBlack);
    }
    RGBForeColor(&kDrawConBlack);
    PenNormal();
}

Boolean CDrawCon::PtInObject(Point p) {
    Rect r;
    GetBoundsRect(&r);
    return PtInRect(p, &r);
}

int16_t CDrawCon::PtInObjectHandle(Point) { return 0; }

void CDrawCon::ClearCmd() {
    const int16_t n = objNum;
    CDrawList* list = itsList;
    CDrawObj::ClearCmd();
    if (list == nullptr) return;
    for (int32_t i = 1; i <= list->GetNumItems(); ++i) {
        CDrawObj* other = list->ObjectAt(i);
        // Removing 2 from 1, 2, 3 turns 3 into 2 and closes the gap.
        if (other != this && IsConnectorKind(other->kind) && other->objNum > n) --other->objNum;
    }
    if (IconConnectorOwner* owner = ConnectorOwnerOf(list)) owner->DeleteConnector(n);
}

void CDrawCon::InsertAtDrawIndex(int16_t index) {
    if (itsList != nullptr)
        for (int32_t i = 1; i <= itsList->GetNumItems(); ++i) {
            CDrawObj* other = itsList->ObjectAt(i);
            // Inserting a new 2 among 1, 2, 3 turns the old 2 and 3 into 3 and 4, which frees the
            // number for this object.
            if (other != this && IsConnectorKind(other->kind) && other->objNum >= objNum) ++other->objNum;
        }
    CDrawObj::InsertAtDrawIndex(index);
}

void CDrawCon::HiliteConName() {
    if (IconConnectorOwner* owner = ConnectorOwnerOf(itsList)) owner->HiliteConnector(objNum);
}

void CDrawCon::Shuffle() {}
