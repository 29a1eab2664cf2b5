// modelwindow/MakeHBlock.cpp
// Making the selection into one hierarchical block: the selected objects and the wires
// among them move into a new inner worksheet; each connector where wires crossed the
// edge of the selection becomes a connector of the new block, with a "Con<n>In" or
// "Con<n>Out" label inside and the crossing wires made again outside; the block gets a
// block type of its own (connector record, icon) and stands where the selection was.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/RunFlags.h"
#include "model/hblocks/CHBlock.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "modelwindow/CHNameBlk.h"
#include "modelwindow/CWkDelTask.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/ErrorAlert.h"
#include "shell/Scaling.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/TextUtils.h"

namespace {

constexpr int32_t kMaxCrossingWires = 255;
constexpr int16_t kTooManyCrossingWires = 173;
constexpr int16_t kNameList = 128, kDefaultNameIndex = 5;
constexpr int16_t kHelpResource = 950;
constexpr int16_t kMachineType = 2;
constexpr uint8_t kTypeMark = 0x54;   // 'T'
constexpr int16_t kGrowSides = 100, kGrowEnds = 20;
constexpr int16_t kLabelInset = 10, kLabelRaise = 7, kLabelBottom = 22;
// A label is a framed bold string of its own font and size, as the connectors added in a
// structure window get: without style runs it would take whatever font its window's port holds.
constexpr int16_t kLabelFont = 3, kLabelSize = 9, kLabelFace = 1;
constexpr int16_t kConPitch = 8, kConFirst = 21, kConSize = 6, kIconEdge = 14;
constexpr int16_t kMinCorner = 20;
enum Side : int16_t { kTop = 0, kLeft = 1, kBottom = 2, kRight = 3 };

struct Crossing {
    NetAttributes attributes;
    CWorkShtObj* inside;
    CWorkShtObj* outside;
    uint8_t insideCon;
    uint8_t outsideCon;
    uint16_t flags;
    uint8_t direction;   // of the inside connector's net
    char type;
    Point a, b;          // the wire's inside and outside ends
};

struct Group {
    uint8_t direction;
    char type;
    int16_t side;
    CTextBlock* label;
    CWorkShtObj* inside;
    uint8_t insideCon;
    NetAttributes attributes;
};

bool IsText(CWorkShtObj* o) { return member(o, CTextBlock); }

// The icon's extent along one side: room for the most connectors a side has.
int16_t IconExtent(int count) {
    const int need = 12 * count;
    const int extent = need <= 40 ? 40 : need;
    return static_cast<int16_t>((extent / 4 + 1) * 4);
}

Rect ConnectorSquare(int16_t side, int k, int16_t width, int16_t height) {
    const int16_t along = static_cast<int16_t>(kConFirst + kConPitch * k);
    switch (side) {
    case kTop: return Rect{9, along, 15, static_cast<int16_t>(along + kConSize)};
    case kLeft: return Rect{along, 9, static_cast<int16_t>(along + kConSize), 15};
    case kBottom: return Rect{static_cast<int16_t>(height + 17), along, static_cast<int16_t>(height + 23),
                              static_cast<int16_t>(along + kConSize)};
    default: return Rect{along, static_cast<int16_t>(width + 17), static_cast<int16_t>(along + kConSize),
                         static_cast<int16_t>(width + 23)};
    }
}

// The worksheet's scale and the drawing scale at 0 for the life of the guard.
class UnscaledWorkSht {
public:
    explicit UnscaledWorkSht(CWorkSht* ws) : ws_(ws), scale_(ws->GetScale()), current_(gCurrentScale) {
        ws_->SetScale(0);
        gCurrentScale = 0;
    }
    ~UnscaledWorkSht() {
        ws_->SetScale(scale_);
        gCurrentScale = current_;
    }
    UnscaledWorkSht(const UnscaledWorkSht&) = delete;
    UnscaledWorkSht& operator=(const UnscaledWorkSht&) = delete;

private:
    CWorkSht* ws_;
    int16_t scale_;
    int16_t current_;
};

int32_t SelectedCount(CWorkSht* ws) {
    int32_t count = 0;
    for (int32_t i = 1; ws->objects != nullptr && i <= ws->objects->GetNumItems(); ++i)
        if (auto* obj = static_cast<CWorkShtObj*>(ws->objects->NthItem(i)); obj != nullptr && obj->selected != 0) ++count;
    return count;
}

// The direction of the part of `net` among the selected objects, as the net's own
// direction is found over all of it (the largest connector direction).
uint8_t InsideDirection(CNetList* net, CWorkShtObj* inside, uint8_t insideCon) {
    uint8_t result = inside->GetConInOut(insideCon);
    for (int32_t i = 1; i <= net->GetNumItems(); ++i) {
        NetRec2 w;
        net->GetNet(i, &w);
        if (w.objA != nullptr && w.objA->selected != 0) result = std::max<uint8_t>(result, w.objA->GetConInOut(w.conA));
        if (w.objB != nullptr && w.objB->selected != 0) result = std::max<uint8_t>(result, w.objB->GetConInOut(w.conB));
    }
    return result;
}

// Wires that leave the selection close together would put their connector labels over
// one another: a label that covers one already placed on its side moves along that side
// (down on the left and right, rightwards on the top and bottom) until it is clear.
void KeepLabelApart(CTextBlock* label, int16_t side, const std::vector<Group>& placed) {
    constexpr int16_t kLabelGap = 2;
    for (bool moved = true; moved;) {
        moved = false;
        for (const Group& g : placed) {
            Rect both;
            if (g.side != side || !SectRect(&label->modWhere, &g.label->modWhere, &both)) continue;
            if (side == kLeft || side == kRight)
                OffsetRect(&label->modWhere, 0, static_cast<int16_t>(g.label->modWhere.bottom + kLabelGap - label->modWhere.top));
            else
                OffsetRect(&label->modWhere, static_cast<int16_t>(g.label->modWhere.right + kLabelGap * 2 - label->modWhere.left), 0);
            moved = true;
        }
    }
}

}  // namespace

CTextBlock* CWorkShtPane::AddNewHCon(int32_t n, NetRec2*, Boolean, Boolean isOutput, int16_t side, const Rect* frame,
                                     Point at) {
    Str255 label;
    char digits[16];
    std::snprintf(digits, sizeof digits, "Con%d%s", static_cast<int>(n), isOutput ? "Out" : "In");
    label[0] = static_cast<unsigned char>(std::strlen(digits));
    std::memcpy(label + 1, digits, label[0]);
    Point anchor;
    switch (side) {
    case kTop: anchor = Point{static_cast<int16_t>(frame->top + kLabelInset), at.h}; break;
    case kLeft: anchor = Point{static_cast<int16_t>(at.v - kLabelRaise), static_cast<int16_t>(frame->left + kLabelInset)}; break;
    case kBottom: anchor = Point{static_cast<int16_t>(frame->bottom - kLabelBottom), at.h}; break;
    default: anchor = Point{static_cast<int16_t>(at.v - kLabelRaise), static_cast<int16_t>(frame->right - kLabelInset)}; break;
    }
    // The string block measures the frame from the anchor in the label's own font.
    const Rect r = {anchor.v, anchor.h, anchor.v, anchor.h};
    auto* text = new CConTextBlock;
    text->ITextBlock(&r, worksheet);
    text->MakeStringBlock(label, kLabelFont, kLabelSize, kLabelFace, true);
    return text;
}

CHBlock* CWorkShtPane::MakeIntoHBlock(const unsigned char* name) {
    if (worksheet == nullptr || gSimulation) return nullptr;
    CWorkSht* ws = worksheet;

    // The wires that cross the edge of the selection, inside end first.
    ws->SelectConsAdd();
    std::vector<Crossing> crossings;
    int32_t counted = 0;
    for (int32_t n = 1; n <= ws->nets->GetNumItems(); ++n) {
        auto* net = static_cast<CNetList*>(ws->nets->NthItem(n));
        if (net == nullptr) continue;
        for (int32_t i = 1; i <= net->GetNumItems(); ++i) {
            NetRec2 w;
            net->GetNet(i, &w);
            if (w.objA == nullptr || w.objB == nullptr || w.objA->itsWorkSht != ws || w.objB->itsWorkSht != ws) continue;
            if ((w.objA->selected != 0) == (w.objB->selected != 0)) continue;
            if (!(IsText(w.objA) && IsText(w.objB))) ++counted;
            const bool aInside = w.objA->selected != 0;
            Crossing c{w.attributes, aInside ? w.objA : w.objB, aInside ? w.objB : w.objA,
                       aInside ? w.conA : w.conB, aInside ? w.conB : w.conA, w.flags, 0, 0, {}, {}};
            Point pa, pb;
            ws->GetWirePts(&w, &pa, &pb, true);
            c.a = aInside ? pa : pb;
            c.b = aInside ? pb : pa;
            crossings.push_back(c);
        }
    }
    if (counted > kMaxCrossingWires) {
        error(kTooManyCrossingWires, nullptr, false);
        return nullptr;
    }
    Str255 blockName;
    if (name == nullptr || name[0] == 0) {
        // The default name, for the user to edit; cancelling makes nothing.
        GetIndString(blockName, kNameList, kDefaultNameIndex);
        if (!AskHBlockName(blockName, SelectedCount(ws) > 0 ? 1 : 0)) return nullptr;
    } else {
        std::memcpy(blockName, name, name[0] + 1u);
    }

    const UnscaledWorkSht unscaled(ws);
    Rect frame;
    ws->GetSizeRect(&frame, true, true);
    const bool emptySelection = frame.right - frame.left <= 2;
    InsetRect(&frame, -kGrowSides, -kGrowEnds);
    const Point centre = {static_cast<int16_t>(frame.top + (frame.bottom - frame.top) / 2),
                          static_cast<int16_t>(frame.left + (frame.right - frame.left) / 2)};
    // What each crossing connector carries, while its net is whole. The direction is the
    // part of the net inside the selection: a connector of the new block puts out a value
    // only when an output inside feeds it; an output outside makes it an input.
    for (Crossing& c : crossings)
        if (CNetList* net = c.inside->GetNetList(c.insideCon)) {
            c.direction = InsideDirection(net, c.inside, c.insideCon);
            c.type = net->CalcNodeConType();
        }
    // Adjacent by inside object, then connector: each run is one connector of the block.
    std::stable_sort(crossings.begin(), crossings.end(), [](const Crossing& x, const Crossing& y) {
        if (x.inside != y.inside) return x.inside->objIndex < y.inside->objIndex;
        return x.insideCon < y.insideCon;
    });

    GetSupervisor()->NotifyClean(nullptr);   // making a block cannot be undone
    ws->SetDirty();

    // The selection leaves the worksheet into a delete task, wires with it.
    std::vector<CWorkShtObj*> taken;
    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i)); o != nullptr && o->selected) taken.push_back(o);
    std::vector<NetRec2> innerWires;
    for (int32_t n = 1; n <= ws->nets->GetNumItems(); ++n)
        if (auto* net = static_cast<CNetList*>(ws->nets->NthItem(n)))
            for (int32_t i = 1; i <= net->GetNumItems(); ++i) {
                NetRec2 w;
                net->GetNet(i, &w);
                if (w.objA != nullptr && w.objB != nullptr && w.objA->selected && w.objB->selected) innerWires.push_back(w);
            }
    CWkDelTask* task = new CWkDelTask;
    task->IWkDelTask(kUndoCollect, ws, nullptr, nullptr);
    CHBlock* block = nullptr;
    CWorkSht* inner = nullptr;
    CVocab* type = nullptr;
    std::vector<Group> groups;
    std::vector<NetRec2> outerWires;
    TRY {
        task->ClearSelection();
        inner = new CWorkSht;
        inner->IWorkSht(ws->modelDoc, nullptr, ws->valueStore, ws->nodeTrack, ws->globalBlocks);

        int16_t perSide[4] = {0, 0, 0, 0};
        std::vector<int16_t> groupOf;
        for (const Crossing& c : crossings) {
            int16_t side;
            if (std::abs(c.a.v - c.b.v) < std::abs(c.a.h - c.b.h)) {
                const Point far = std::abs(c.a.h - centre.h) < std::abs(c.b.h - centre.h) ? c.b : c.a;
                side = far.h < centre.h ? kLeft : kRight;
            } else {
                const Point far = std::abs(c.a.v - centre.v) < std::abs(c.b.v - centre.v) ? c.b : c.a;
                side = far.v < centre.v ? kTop : kBottom;
            }
            if (groups.empty() || groups.back().inside != c.inside || groups.back().insideCon != c.insideCon) {
                const int32_t g = static_cast<int32_t>(groups.size()) + 1;
                ++perSide[side];
                CTextBlock* label = AddNewHCon(g, nullptr, false, c.direction != 0, side, &frame, c.b);
                KeepLabelApart(label, side, groups);
                UnionRect(&frame, &label->modWhere, &frame);
                label->SetHCon(static_cast<int16_t>(g));
                label->SetConType(0, c.type);
                groups.push_back(Group{c.direction, c.type, side, label, c.inside, c.insideCon, c.attributes});
                taken.push_back(label);
            }
            outerWires.push_back(NetRec2{c.attributes, nullptr, c.outside, static_cast<uint8_t>(groups.size() - 1),
                                         c.outsideCon, c.flags});
        }

        // Everything taken moves into the inner worksheet, its top-left at the origin.
        const int16_t dh = static_cast<int16_t>(-frame.left), dv = static_cast<int16_t>(-frame.top);
        for (CWorkShtObj* o : taken) {
            o->CloseTextAnimation();
            o->CloseDocs(nullptr);
            o->DisposeNodes();
            o->itsWorkSht = inner;
            o->selected = 0;
            o->objIndex = 0;
            o->PutInBlockLists(true);
            OffsetRect(&o->modWhere, dh, dv);
            o->AllocateNodes();
            o->TextConnect();
        }
        for (NetRec2& w : innerWires) inner->MakeCon(&w, false);
        for (const Group& g : groups) {
            NetRec2 w = {g.attributes, g.inside, g.label, g.insideCon, 0, 0};
            inner->MakeCon(&w, false);
        }

        // The block type: its connector record and its icon.
        type = new CVocab;
        int16_t none = 0;
        type->IVocab(blockName, nullptr, &none, &none);
        const int16_t height = IconExtent(std::max(perSide[kLeft], perSide[kRight]));
        const int16_t width = IconExtent(std::max(perSide[kTop], perSide[kBottom]));
        const int32_t count = static_cast<int32_t>(groups.size());
        Handle record = NewHandleClear(parm::kHeaderSize + parm::kConnectorSize * count);
        FailNIL(record);
        uint8_t* p = reinterpret_cast<uint8_t*>(*record);
        p[1] = 1;
        parm::Put16(p, parm::kVersion, parm::kCurrentVersion);
        const int32_t now = static_cast<int32_t>(std::time(nullptr));
        std::memcpy(p + 4, &now, 4);
        std::memcpy(p + 8, &now, 4);
        p[16] = kMachineType;
        p[17] = kTypeMark;
        parm::Put16(p, parm::kNumConnectors, static_cast<int16_t>(count));

        const Rect iconRect = {kIconEdge, kIconEdge, static_cast<int16_t>(height + 18), static_cast<int16_t>(width + 18)};
        std::vector<Rect> squares;
        int16_t onSide[4] = {0, 0, 0, 0};
        for (const Group& g : groups) squares.push_back(ConnectorSquare(g.side, onSide[g.side]++, width, height));
        Rect picFrame = iconRect;
        for (const Rect& r : squares) UnionRect(&picFrame, &r, &picFrame);
        PicHandle icon = OpenPicture(&picFrame);
        const RGBColor white = {65535, 65535, 65535};
        RGBForeColor(&white);
        PaintRect(&iconRect);
        ForeColor(blackColor);
        FrameRect(&iconRect);
        for (const Rect& r : squares) PaintRect(&r);
        ClosePicture();
        for (int32_t i = 0; i < count; ++i) {
            uint8_t* con = p + parm::kHeaderSize + parm::kConnectorSize * i;
            con[0] = groups[size_t(i)].direction;
            con[1] = static_cast<uint8_t>(groups[size_t(i)].type);
            Rect r = squares[size_t(i)];
            if (icon != nullptr) OffsetRect(&r, static_cast<int16_t>(-picFrame.left), static_cast<int16_t>(-picFrame.top));
            const int16_t sides[4] = {r.top, r.left, r.bottom, r.right};
            std::memcpy(con + 2, sides, sizeof sides);
        }
        type->res[kVocabPICT] = reinterpret_cast<Handle>(icon);
        type->res[kVocabPARM] = record;
        type->blockHeader = NewHandle(GetHandleSize(record));
        FailNIL(type->blockHeader);
        std::memcpy(*type->blockHeader, *record, static_cast<size_t>(GetHandleSize(record)));
        if (Handle help = GetResource('HELP', kHelpResource)) {
            DetachResource(help);
            type->res[kVocabHELP] = help;
        }

        // Placement: where the selection was, never nearer the edge than 20.
        Point where;
        if (emptySelection) {
            ws->GetPlacePt(&where);
        } else {
            const int16_t h = static_cast<int16_t>(frame.left + (frame.right - frame.left) / 2 - (width + 36) / 2);
            const int16_t v = static_cast<int16_t>(frame.top + (frame.bottom - frame.top) / 2 - (height + 36) / 2);
            where = Point{std::max<int16_t>(v, kMinCorner), std::max<int16_t>(h, kMinCorner)};
        }
        block = new CHBlock;
        block->IHBlock(type, ws, where, inner);
        type = nullptr;   // the block's now
        inner->parentBlock = block;
        block->PutInBlockLists(false);
        inner->UnselectAll();
        block->MakeConTextList();
        for (NetRec2& w : outerWires) {
            w.objA = block;
            ws->MakeCon(&w, false);
        }
    } CATCH {
        if (block != nullptr) block->Dispose();
        else if (inner != nullptr) inner->Dispose();
        if (type != nullptr) type->Dispose();
        ChangedSimOrderOf(ws);
        task->Dispose();
    } ENDTRY
    // The moved objects are the inner worksheet's now, not the task's to free.
    if (task->deletedObjects != nullptr) {
        task->deletedObjects->Dispose();
        task->deletedObjects = nullptr;
    }
    task->Dispose();

    block->Move(0, 0, true);
    inner->ShowAllPanes();
    Refresh();
    ChangedSimOrderOf(ws);
    CalculateWorksheetBounds();
    return block;
}
