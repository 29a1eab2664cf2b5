// model/worksheet/Connections.cpp
// Making and cutting connections: the rules that decide whether two connectors may be
// joined, the merge and split of nets and their value slots, right-angle connections
// through two dots, and the path of wires between two connectors.
#include <vector>

#include "framework/core/CKorvanArray.h"
#include "framework/core/Failure.h"
#include "framework/core/PStrings.h"
#include "shell/ErrorAlert.h"
#include "model/worksheet/CDotBlock.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/WorksheetView.h"

namespace {

// MakeCon checks a wire against its rules, then folds one net's wires into the other; CutWire
// takes a wire out and lets SplitNode move what hangs on its objB end into a new net. Both then
// bring node numbers, types, output flags, value slots and wire counts back into step.
// MakeRightAngleCon is built from the two: a trial join, a cut, then three joins through two dots.
// Because MakeCon refuses two connectors of one net, the nets it builds have no loops, and cutting
// one wire leaves two separate parts.
constexpr int16_t kTwoOutputs = 2;
constexpr int16_t kBothHaveOutputs = 4;
constexpr int16_t kAlreadyConnected = 9;
constexpr int16_t kNoSuchConnector = 50;
constexpr int16_t kTypesDiffer = 87;
constexpr int16_t kTwoConTexts = 130;

bool IsBlock(CWorkShtObj* obj) { return obj->objKind != kObjOther; }

// Message 50 for a library block whose connector number is out of range; the block is
// selected so the user sees which one.
void ReportMissingConnector(CWorkShtObj* obj) {
    // Objects that are not blocks get no message, yet MakeCon still answers 1 for them.
    if (!IsBlock(obj))
        return;
    Str255 text, name;
    obj->GetIndexString(text);
    obj->GetName(name);
    ConcatPStrings(text, name);
    error(kNoSuchConnector, text, false);
    obj->SelectWkObj(true, false);
}

// The end's net, made from its private value slot when it has none yet.
int32_t RealNode(CWorkShtObj* obj, uint8_t con) {
    // A negative node means the connector still has only its private slot, so a net is made when
    // the first join is tried.
    int32_t node = obj->GetNode(con);
    if (node < 0) {
        node = obj->GetRealNode(con);
        obj->SetNode(con, node);   // the new net now holds the slot
    }
    return node;
}

}  // namespace

// Answers 1 for a joined wire but also for a connector number out of range, where nothing is
// joined; a caller that must know looks the wire up with FindNetList. Other refusals answer 0. A
// successful join fills wire->flags and raises both wire counts.
unsigned char CWorkSht::MakeCon(NetRec2* wire, Boolean draw) {
    CWorkShtObj* a = wire->objA;
    CWorkShtObj* b = wire->objB;
    if (a == nullptr || b == nullptr || (a == b && wire->conA == wire->conB))
        return 0;
    // Connector numbers start at 0: with numCons 3, 0 to 2 pass and 3 is reported.
    if (wire->conA >= a->numCons) {
        ReportMissingConnector(a);
        return 1;
    }
    if (wire->conB >= b->numCons) {
        ReportMissingConnector(b);
        return 1;
    }

    // Nets made here stay in place when a check below refuses the join.
    int32_t nodeA = RealNode(a, wire->conA);
    int32_t nodeB = RealNode(b, wire->conB);
    CNetList* netA = NetAt(nodeA);
    CNetList* netB = NetAt(nodeB);
    if (nodeA == 0 || nodeB == 0 || netA == nullptr || netB == nullptr)
        return 0;

    uint8_t inOutA = netA->GetNodeInOut();
    uint8_t inOutB = netB->GetNodeInOut();
    // A net still typed as any is worked out afresh before the comparison, because the any type
    // passes against every other type below.
    if (netA->GetNodeConType() == kAnyConType)
        netA->SetNodeConType(netA->CalcNodeConType());
    if (netB->GetNodeConType() == kAnyConType)
        netB->SetNodeConType(netB->CalcNodeConType());
    char typeA = netA->GetNodeConType();
    char typeB = netB->GetNodeConType();
    // Two text blocks are refused without a message when both nets have outputs or the two already
    // share a net; the other refusals still speak.
    bool bothText = member(a, CTextBlock) && member(b, CTextBlock);

    // Looks at the two connectors themselves, before the net-wide test, so that joining two
    // outputs directly gives message 2 and not message 4.
    if (a->GetConInOut(wire->conA) != 0 && b->GetConInOut(wire->conB) != 0) {
        error(kTwoOutputs, nullptr, false);
        return 0;
    }
    if (inOutA != 0 && inOutB != 0) {
        if (!bothText) error(kBothHaveOutputs, nullptr, false);
        return 0;
    }
    if (typeA != kAnyConType && typeB != kAnyConType && typeA != typeB) {
        error(kTypesDiffer, nullptr, false);
        return 0;
    }
    // Joining a net to itself would remove and dispose the very net that has to survive.
    if (netA == netB) {
        if (!bothText) error(kAlreadyConnected, nullptr, false);
        return 0;
    }
    bool conTextA = netA->HasConText(a);
    bool conTextB = netB->HasConText(b);
    if (conTextA && conTextB) {
        error(kTwoConTexts, nullptr, false);
        return 0;
    }

    // The flags describe the two ends and are set only after the last refusal, so a refused wire
    // keeps the flags it came with.
    uint16_t flags = 0;
    if (member(a, CConTextBlock)) flags |= netflag::kAConText;
    if (IsBlock(a)) flags |= netflag::kABlock;
    if (member(a, CDotBlock)) flags |= netflag::kADot;
    if (a->GetConInOut(wire->conA) != 0) flags |= netflag::kAOutput;
    if (member(b, CConTextBlock)) flags |= netflag::kBConText;
    if (IsBlock(b)) flags |= netflag::kBBlock;
    if (member(b, CDotBlock)) flags |= netflag::kBDot;
    if (b->GetConInOut(wire->conB) != 0) flags |= netflag::kBOutput;
    wire->flags = flags;

    // The side with a con text survives, otherwise the lower node does: nodes 5 and 9 without con
    // texts leave net 5, while a con text on the side of 9 leaves net 9. Both sides having one was
    // refused above.
    bool keepA = conTextA || (!conTextB && nodeA < nodeB);
    CNetList* survivor = keepA ? netA : netB;
    CNetList* absorbed = keepA ? netB : netA;
    int32_t survivorNode = keepA ? nodeA : nodeB;
    nets->RemoveAtIndex(keepA ? nodeB : nodeA);

    const char keptType = keepA ? typeA : typeB;
    // Two concrete types are equal by now, so whichever side is not the any type gives the type of
    // the whole net.
    survivor->SetNodeConType(typeA != kAnyConType ? typeA : typeB);
    survivor->SetNodeInOut(inOutA != 0 || inOutB != 0 ? 1 : 0);
    // The survivor's own wires already have its node, kind and links: only the wires
    // joined now are visited, so that a join costs the same however large the net.
    const int32_t joined = survivor->GetNumItems() + 1;
    for (int32_t i = 1; i <= absorbed->GetNumItems(); ++i) {
        NetRec2 moved;
        absorbed->GetNet(i, &moved);
        survivor->AppendNet(&moved);
    }
    absorbed->Dispose();   // releases its value slot

    survivor->AppendNet(wire);
    survivor->MakeNodes(survivorNode, joined);
    // When the kind of the net changed with its type, the survivor's older wires are stale too and
    // the pass starts at wire 1.
    survivor->SetNetTypes(NetKindOfType(keptType) == NetKindOfType(survivor->GetNodeConType()) ? joined : 1);
    ++a->wireCount;
    ++b->wireCount;
    if (draw)
        DrawNetList(nullptr, survivor, kWireDraw, false);
    // Index 0 means no value slot. A slot allotted now is unknown to the older wires as well, so
    // linking then starts at wire 1 and not at the first joined wire.
    const bool newStorage = survivor->GetNodeStorageIndex() == 0;
    if (newStorage)
        survivor->SetNodeStorageIndex(GetNewStorageNode());
    survivor->LinkHConnectorNodesFrom(newStorage ? 1 : joined);
    return 1;
}

// Both dots are null on return unless the whole route was made, so a caller can test them as well
// as the result.
unsigned char CWorkSht::MakeRightAngleCon(NetRec2* wire, Boolean draw, CDotBlock** dot1,
                                          CDotBlock** dot2) {
    *dot1 = *dot2 = nullptr;
    CWorkShtObj* a = wire->objA;
    CWorkShtObj* b = wire->objB;
    if (a == b && wire->conA == wire->conB)
        return 0;
    // A trial join: it applies the full set of rules to the real ends before any dot is created.
    if (!MakeCon(wire, false))
        return 0;
    // A connector out of range answers 1 without connecting: there is nothing to cut.
    int32_t index = 0;
    if (FindNetList(wire, &index) == nullptr)
        return 0;
    CutWire(wire);

    Point pa, pb;
    GetWirePts(wire, &pa, &pb, true);
    // The dots share the column halfway between the ends, each at the height of its own end: h of
    // 100 and 160 gives 130, so the route runs across, up or down, and across again.
    int16_t middle = static_cast<int16_t>(pa.h + (pb.h - pa.h) / 2);

    CDotBlock* first = new CDotBlock;
    first->IDotBlock(this, Point{pa.v, middle});
    first->routingKind = member(a, CDotBlock) ? 3 : 1;
    first->PutInBlockLists(false);
    CDotBlock* second = new CDotBlock;
    second->IDotBlock(this, Point{pb.v, middle});
    second->routingKind = 4;
    second->PutInBlockLists(false);

    // The model document's attributes for new connections are not reachable from here
    // yet; connections made this way are plain.
    NetRec2 w1 = {kPlainConnection, a, first, wire->conA, 0, 0};
    NetRec2 w2 = {kPlainConnection, first, second, 0, 0, 0};
    NetRec2 w3 = {kPlainConnection, second, b, 0, wire->conB, 0};
    MakeCon(&w1, draw);
    MakeCon(&w2, draw);
    if (!MakeCon(&w3, draw)) {
        // The wires hold pointers to the dots, so they are cut before the dots are disposed.
        CutWire(&w1);
        CutWire(&w2);
        first->Dispose();
        second->Dispose();
        return 0;
    }
    *dot1 = first;
    *dot2 = second;
    return 1;
}

// The objA end keeps the existing net and the objB end gets a new one. An unknown wire is reported
// and answers 0 with nothing changed.
unsigned char CWorkSht::CutWire(const NetRec2* wire) {
    int32_t index = 0;
    CNetList* net = FindNetList(wire, &index);
    if (net == nullptr) {
        Str255 text;
        CtoP(text, "Internal error deleting connection. Netlist was not found.");
        error(0, text, false);
        return 0;
    }
    CWorkShtObj* a = wire->objA;
    CWorkShtObj* b = wire->objB;
    // The wire must be gone before SplitNode walks from objB, or the walk would cross it and take
    // the objA side along.
    net->RemoveNet(index);
    // A command chosen from the menus finds some other port current: the erasing goes
    // into this worksheet's pane, not across the screen.
    if (pane != nullptr) TheWorksheetView().PreparePane(pane);
    DrawWire(nullptr, wire, kWireErase, false, false);
    // Provisional values from one connector alone; they are worked out again below once each net
    // has its final wires.
    net->SetNodeInOut(a->GetConInOut(wire->conA));
    net->SetNodeConType(a->GetConType(wire->conA));

    CNetList* newNet = nullptr;
    // The slot is reserved before the new node is made, so a failure there has to give it back.
    int32_t slot = GetNewStorageNode();
    int32_t newNode = 0;
    TRY {
        newNode = GetNewNode(static_cast<char>(b->GetConInOut(wire->conB)), b->GetConType(wire->conB),
                             &newNet, slot);
    } CATCH {
        ReleaseStorageNode(slot);
    } ENDTRY
    b->SetNode(wire->conB, newNode);
    SplitNode(net, newNet, b, wire->conB);
    // SplitNode moves only wire records; the connectors on them still name the old node until this
    // call.
    newNet->MakeAllNodes(newNode);

    // The slot of the undivided net follows the con text: with old slot 12 and new slot 30, a con
    // text on the objB side gives the new net 12 and leaves 30 to the old one.
    if (newNet->HasConText(b)) {
        int32_t old = net->GetNodeStorageIndex();
        net->SetNodeStorageIndex(newNet->GetNodeStorageIndex());
        newNet->SetNodeStorageIndex(old);
    }
    net->SetNodeInOut(net->CalcNodeInOut());
    net->SetNodeConType(net->CalcNodeConType());
    newNet->SetNodeInOut(newNet->CalcNodeInOut());
    newNet->SetNodeConType(newNet->CalcNodeConType());
    // Undoes MakeCon's counting; a wire between two connectors of one object counts twice there
    // and is taken off twice here.
    --a->wireCount;
    --b->wireCount;
    if (net->GetNodeStorageIndex() == 0)
        net->SetNodeStorageIndex(GetNewStorageNode());
    if (newNet->GetNodeStorageIndex() == 0)
        newNet->SetNodeStorageIndex(GetNewStorageNode());
    a->LinkHConnectorNodes(wire->conA);
    b->LinkHConnectorNodes(wire->conB);
    net->LinkHConnectorNodes();
    newNet->LinkHConnectorNodes();
    net->SetAllNetTypes();
    newNet->SetAllNetTypes();
    // Both parts restart at zero, so neither keeps the value the joined net had.
    if (double* v = ValueSlot(net->GetNodeStorageIndex())) *v = 0.0;
    if (double* v = ValueSlot(newNet->GetNodeStorageIndex())) *v = 0.0;
    if (pane != nullptr) {
        DrawNetList(nullptr, net, kWireDraw, false);
        DrawNetList(nullptr, newNet, kWireDraw, false);
    }
    return 1;
}

// Moves the wires reachable from the given connector out of source. With wires b-c and c-d,
// starting at b moves b-c, queues c, and from c moves c-d. Setting node numbers is left to the
// caller.
void CWorkSht::SplitNode(CNetList* source, CNetList* target, CWorkShtObj* obj, uint8_t con) {
    // The connectors still to visit; each wire moves once, so the walk ends.
    std::vector<std::pair<CWorkShtObj*, uint8_t>> pending = {{obj, con}};
    while (!pending.empty()) {
        auto [o, c] = pending.back();
        pending.pop_back();
        int32_t index = 1;
        CWorkShtObj* other;
        uint8_t otherCon;
        while (source->SearchNet(o, c, &other, &otherCon, &index)) {
            NetRec2 wire;
            // SearchNet leaves index one past the wire it found, hence index - 1.
            source->GetNet(index - 1, &wire);
            source->RemoveNet(index - 1);
            target->AppendNet(&wire);
            pending.push_back({other, otherCon});
            // The removal shifted the later wires down, so the search starts over.
            index = 1;
        }
    }
}

// Looks a wire up by its two ends; its other fields are not compared. The 1-based index is written
// only on success and holds until the net's wires change.
CNetList* CWorkSht::FindNetList(const NetRec2* wire, int32_t* index) {
    if (wire->objA == nullptr)
        return nullptr;
    CNetList* net = NetAt(wire->objA->GetNode(wire->conA));
    if (net == nullptr)
        return nullptr;
    int32_t next = 1;
    CWorkShtObj* other;
    uint8_t otherCon;
    while (net->SearchNet(wire->objA, wire->conA, &other, &otherCon, &next)) {
        if (other == wire->objB && otherCon == wire->conB) {
            *index = next - 1;
            return net;
        }
    }
    return nullptr;
}

// Returns a new list with copies of the wires from A to B in path order, which the caller has to
// dispose; the net itself is not changed. Null when either connector is invalid, the worksheets
// differ or no path exists.
CNetList* CWorkSht::FindNetsBetweenBlocks(int32_t blockA, uint8_t conA, int32_t blockB,
                                          uint8_t conB, CWorkSht** worksheet) {
    // Block numbers start at 0 and list items at 1, so block 0 is item 1.
    auto block = [this](int32_t n) -> CWorkShtObj* {
        if (n < 0 || n + 1 > globalBlocks->GetNumItems())
            return nullptr;
        return static_cast<CWorkShtObj*>(globalBlocks->NthItem(n + 1));
    };
    CWorkShtObj* a = block(blockA);
    CWorkShtObj* b = block(blockB);
    if (a == nullptr || b == nullptr || conA >= a->numCons || conB >= b->numCons ||
        a->itsWorkSht != b->itsWorkSht)
        return nullptr;
    CNetList* net = a->GetNetList(conA);
    if (net == nullptr)
        return nullptr;
    *worksheet = a->itsWorkSht;

    // Depth-first along the net's wires; each step records the wire taken and the next
    // wire index to try at the connector it left.
    struct Step {
        CWorkShtObj* obj;
        uint8_t con;
        int32_t arrivedBy;   // wire index, 0 at the start
        int32_t nextTry;
    };
    int32_t wires = net->GetNumItems();
    std::vector<Step> path = {{a, conA, 0, 1}};
    std::vector<int32_t> taken;   // wire indexes of the path
    int32_t steps = 0;
    // Visited connectors are not recorded, so a net with a loop could keep the walk going; the
    // limit ends it. For 3 wires it is 6 + 18 = 24.
    while (!path.empty() && steps++ <= 2 * wires + 2 * wires * wires) {
        Step& here = path.back();
        if (here.obj == b && here.con == conB && !taken.empty())
            break;
        CWorkShtObj* other;
        uint8_t otherCon;
        int32_t index = here.nextTry;
        bool found = false;
        while (net->SearchNet(here.obj, here.con, &other, &otherCon, &index)) {
            // Skips the wire just travelled, which would lead straight back. The start's 0 matches
            // no wire, since indexes begin at 1.
            if (index - 1 != here.arrivedBy) {
                found = true;
                break;
            }
        }
        if (!found) {
            // Path holds one entry more than taken, so backing out of the start finds taken
            // already empty.
            path.pop_back();
            if (!taken.empty()) taken.pop_back();
            continue;
        }
        // Stored before the push, which may move the vector's storage and leave `here` dangling.
        here.nextTry = index;
        taken.push_back(index - 1);
        path.push_back({other, otherCon, index - 1, 1});
    }
    // The loop also ends when the path is used up or the limit is hit, so arrival is tested again.
    if (path.empty() || taken.empty() || path.back().obj != b || path.back().con != conB)
        return nullptr;
    CNetList* result = new CNetList;
    result->INetList(nullptr, 0, 0, 0);
    for (int32_t i : taken) {
        NetRec2 wire;
        net->GetNet(i, &wire);
        result->AppendNet(&wire);
    }
    return result;
}
