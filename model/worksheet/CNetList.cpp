// model/worksheet/CNetList.cpp
#include "model/worksheet/CNetList.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_set>

#include "framework/core/Failure.h"
#include "blockcall/BlockMessages.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/RecordFile.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "shell/ScrapItems.h"
#include "toolbox/memory/Memory.h"

// Keeps the wires of one net and delivers connector messages along them. One handle holds the wire
// records, and behind them a table of endpoints that names the connectors to be told. Edits work
// on the wires; the table is derived from them by OptimizeNetList, which the sending methods call
// first when the net is not marked optimised. An output connector goes to slot 0 of the table, so
// inOut can serve as the index of the first input. The net also owns a storage slot in its
// worksheet, given back when it is disposed.
DEFINE_CLASS_INFO(CNetList, CCollection)

Boolean gConMessageBreak = false;

namespace {
constexpr int32_t kWireSize = sizeof(NetRec2);
constexpr int32_t kEndpointSize = sizeof(BlockCon);
// Wires read with a data version below this get kOldColor in place of their stored colour bits.
constexpr int16_t kOldColorVersion = 2602;
constexpr NetAttributes kOldColor = 5;
}  // namespace

// Gives the kind that SetNetTypes writes into the wires' attributes; types other than 14 and 16
// give 0.
int NetKindOfType(char type) {
    return type == 14 ? 1 : type == 16 ? 2 : 0;
}

void CNetList::INetList(CWorkSht* owner, char inOutValue, char type, int32_t storage) {
    ICollection();
    worksheet = owner;
    inOut = static_cast<uint8_t>(inOutValue);
    conType = type;
    // Kept without its sign, so -7 is stored as 7; SetNodeStorageIndex does the same.
    storageIndex = std::abs(storage);
    optimised = nobodyListens = 0;
    endpointCount = endpointStart = 0;
    // An empty handle rather than null, so that Resize can grow it from the first wire on.
    data = NewHandle(0);
    FailNIL(data);
}

void CNetList::Dispose() {
    if (worksheet != nullptr && storageIndex != 0)
        worksheet->ReleaseStorageNode(storageIndex);
    __ForgetHandle(data);
    CCollection::Dispose();
}

CObject* CNetList::Copy() {
    CNetList* copy = static_cast<CNetList*>(CCollection::Copy());
    // The slot stays with the original. With a 0 here, disposing the copy does not release a slot
    // that the original still uses.
    copy->storageIndex = 0;
    // Cleared before the duplication can fail, so that disposing a half-made copy cannot free the
    // original's handle.
    copy->data = nullptr;
    Handle h = data;
    // HandToHand replaces the handle it is given by the duplicate; working on a local leaves this
    // net's own handle in place. The wire records are copied as bytes, so both nets name the same
    // objects.
    OSErr err = HandToHand(&h);
    if (err != noErr) {
        copy->worksheet = nullptr;
        copy->Dispose();
        FailOSErr(err);
    }
    copy->data = h;
    return copy;
}

// Wires count from 1. The pointer leads into a relocatable block, so it must be fetched again
// after a Resize or anything else that may move memory.
NetRec2* CNetList::WireAt(int32_t index) const {
    return reinterpret_cast<NetRec2*>(*data) + (index - 1);
}

// Endpoints count from 0, unlike wires. Their place depends on numItems, so a change of the wire
// count moves where this looks, whether or not the bytes have moved.
BlockCon* CNetList::EndpointAt(int32_t index) const {
    return reinterpret_cast<BlockCon*>(*data + numItems * kWireSize) + index;
}

void CNetList::Resize(int32_t wires, int32_t endpoints) {
    SetHandleSize(data, wires * kWireSize + endpoints * kEndpointSize);
    FailMemError();
}

// An index out of range gives a zeroed record, with null objects at both ends, while SetNet
// ignores such an index.
void CNetList::GetNet(int32_t index, NetRec2* wire) {
    if (index < 1 || index > numItems) {
        std::memset(wire, 0, sizeof *wire);
        return;
    }
    *wire = *WireAt(index);
}

void CNetList::SetNet(int32_t index, const NetRec2* wire) {
    if (index >= 1 && index <= numItems) {
        *WireAt(index) = *wire;
        WiresRewritten();
    }
}

// The last wire fills the gap, so the order is not kept: with five wires, removing number 2 puts
// wire 5 there. Indexes held by callers may then name another wire.
void CNetList::RemoveNet(int32_t index) {
    if (numItems == 0 || index < 1 || index > numItems)
        return;
    Changed();
    WiresRewritten();
    *WireAt(index) = *WireAt(numItems);
    // The stale endpoint entries stay counted and move down behind the wires.
    char* base = *data;
    // This has to come before the Resize, which would otherwise cut off the end of the endpoint
    // table. The ranges can overlap, hence memmove.
    std::memmove(base + (numItems - 1) * kWireSize, base + numItems * kWireSize,
                 static_cast<size_t>(endpointCount * kEndpointSize));
    --numItems;
    Resize(numItems, endpointCount);
}

int32_t CNetList::GetNetIndex(const NetRec2* wire) {
    for (int32_t i = 1; i <= numItems; ++i)
        if (SameWire(*WireAt(i), *wire))
            return i;
    return 0;
}

// GetNetIndex gives 0 for a wire that is not here, and RemoveNet ignores 0, so removing an unknown
// wire does nothing.
void CNetList::RemoveTheNet(const NetRec2* wire) {
    RemoveNet(GetNetIndex(wire));
}

void CNetList::AppendNet(const NetRec2* wire) {
    Changed();
    NetRec2 copy = *wire;   // the record may lie in this net's own handle
    // Written behind the last wire, over stale endpoint bytes, which stay counted.
    Resize(numItems + 1, endpointCount);
    // Raised only after the Resize, so that a failure to grow leaves the count matching the
    // handle. WiresRewritten is not called here: the earlier wires stay as they were, and so do
    // the scans that cover them.
    ++numItems;
    *WireAt(numItems) = copy;
}

void CNetList::AppendBlockCon(const BlockCon* entry) {
    Changed();
    // Copied first, as the Resize may move the block if the entry lies in this net's handle.
    BlockCon copy = *entry;
    Resize(numItems, endpointCount + 1);
    ++endpointCount;
    *EndpointAt(endpointCount - 1) = copy;
}

// The last entry fills the gap. A table with a single entry is left as it is.
void CNetList::RemoveBlockCon(int32_t index) {
    if (endpointCount <= 1 || index < 0 || index >= endpointCount)
        return;
    Changed();
    *EndpointAt(index) = *EndpointAt(endpointCount - 1);
    --endpointCount;
    Resize(numItems, endpointCount);
}

// Finds the wires at one connector, one for each call. Start with *index at 0 or 1 and call until
// false; *index moves past the wire found. If the caller removes that wire, RemoveNet puts the
// last one in its place, behind the cursor, so the search must step back to see it.
Boolean CNetList::SearchNet(CWorkShtObj* obj, uint8_t con, CWorkShtObj** otherObj,
                            uint8_t* otherCon, int32_t* index) {
    for (int32_t i = *index < 1 ? 1 : *index; i <= numItems; ++i) {
        const NetRec2& w = *WireAt(i);
        if (w.objA == obj && w.conA == con) {
            *otherObj = w.objB;
            *otherCon = w.conB;
        } else if (w.objB == obj && w.conB == con) {
            *otherObj = w.objA;
            *otherCon = w.conA;
        } else {
            continue;
        }
        *index = i + 1;
        return true;
    }
    return false;
}

// As SearchNet, but for every connector of the object, with the one found given in *con. A wire
// between two connectors of the same object is reported once, from its A end.
Boolean CNetList::MSearchNet(CWorkShtObj* obj, uint8_t* con, CWorkShtObj** otherObj,
                             uint8_t* otherCon, int32_t* index) {
    for (int32_t i = *index < 1 ? 1 : *index; i <= numItems; ++i) {
        const NetRec2& w = *WireAt(i);
        if (w.objA == obj) {
            *con = w.conA;
            *otherObj = w.objB;
            *otherCon = w.conB;
        } else if (w.objB == obj) {
            *con = w.conB;
            *otherObj = w.objA;
            *otherCon = w.conA;
        } else {
            continue;
        }
        *index = i + 1;
        return true;
    }
    return false;
}

int32_t CNetList::CountWiresToCon(CWorkShtObj* obj, uint8_t con) {
    int32_t count = 0;
    for (int32_t i = 1; i <= numItems; ++i) {
        const NetRec2& w = *WireAt(i);
        if ((w.objA == obj && w.conA == con) || (w.objB == obj && w.conB == con))
            ++count;
    }
    return count;
}

// Here index counts wires from 0, so WireAt(k + 1) is wire k and the search covers only the wires
// before index. The other end of the same wire is not compared.
Boolean CNetList::NotSentAlready(int32_t index, CWorkShtObj* obj, int16_t con) {
    for (int32_t k = index - 1; k >= 0; --k) {
        const NetRec2& w = *WireAt(k + 1);
        if ((w.objA == obj && w.conA == con) || (w.objB == obj && w.conB == con))
            return false;
    }
    return true;
}

uint8_t CNetList::GetNodeInOut() { return inOut; }
char CNetList::GetNodeConType() { return conType; }
void CNetList::SetNodeInOut(uint8_t value) { inOut = value; }
void CNetList::SetNodeConType(char type) { conType = type; }
int32_t CNetList::GetNodeStorageIndex() { return storageIndex; }
void CNetList::SetNodeStorageIndex(int32_t index) { storageIndex = std::abs(index); }

// The highest in/out value among the connected ends, so one output among inputs decides the
// result. It is returned, not stored; a net without wires gives its present value.
uint8_t CNetList::CalcNodeInOut() {
    if (numItems == 0)
        return inOut;
    uint8_t result = 0;
    for (int32_t i = 1; i <= numItems; ++i) {
        NetRec2 w = *WireAt(i);
        if (w.objA != nullptr && w.objA->GetConInOut(w.conA) > result)
            result = w.objA->GetConInOut(w.conA);
        if (w.objB != nullptr && w.objB->GetConInOut(w.conB) > result)
            result = w.objB->GetConInOut(w.conB);
    }
    return result;
}

char CNetList::CalcNodeConType() {
    if (numItems == 0)
        return conType;
    // The first anyTypeWires_ wires are known to have no definite type. After 1000 such wires, one
    // more append costs a look at wire 1001 only. A count above numItems can no longer be relied
    // on and starts again.
    if (anyTypeWires_ > numItems)
        anyTypeWires_ = 0;
    for (int32_t i = anyTypeWires_ + 1; i <= numItems; ++i) {
        NetRec2 w = *WireAt(i);
        if (w.objA != nullptr && w.objA->GetConType(w.conA) != kAnyConType)
            return w.objA->GetConType(w.conA);
        if (w.objB != nullptr && w.objB->GetConType(w.conB) != kAnyConType)
            return w.objB->GetConType(w.conB);
    }
    anyTypeWires_ = numItems;
    return kAnyConType;
}

Boolean CNetList::HasConText(CWorkShtObj* obj) {
    if (member(obj, CConTextBlock))
        return true;
    if (plainWires_ > numItems)
        plainWires_ = 0;
    for (int32_t i = plainWires_ + 1; i <= numItems; ++i) {
        const NetRec2& w = *WireAt(i);
        if (member(w.objA, CConTextBlock) || member(w.objB, CConTextBlock))
            return true;
        // Counts the wire only after both its ends proved plain, so a wire with a connector text
        // is met again by the next call.
        plainWires_ = i;
    }
    return false;
}

Boolean CNetList::GetModFromIsConText(const NetRec2* wire) {
    return (wire->flags & netflag::kAConText) != 0;
}

void CNetList::LinkHConnectorNodes() { LinkHConnectorNodesFrom(1); }

// Starting at `first` lets a caller handle only the wires added from there on. The bound is read
// on each pass, as the calls may change the net.
void CNetList::LinkHConnectorNodesFrom(int32_t first) {
    for (int32_t i = first; i <= numItems; ++i) {
        NetRec2 w = *WireAt(i);   // the call may change this net
        if (w.objA != nullptr) w.objA->LinkHConnectorNodes(w.conA);
        if (w.objB != nullptr) w.objB->LinkHConnectorNodes(w.conB);
        if (i > numItems) break;
    }
}

void CNetList::MakeAllNodes(int32_t node) { MakeNodes(node, 1); }

void CNetList::MakeNodes(int32_t node, int32_t first) {
    for (int32_t i = first; i <= numItems; ++i) {
        NetRec2 w = *WireAt(i);
        if (w.objA != nullptr) w.objA->SetNode(w.conA, node);
        if (w.objB != nullptr) w.objB->SetNode(w.conB, node);
    }
}

void CNetList::SetAllNetTypes() { SetNetTypes(1); }

// Only the kind bits are replaced; the rest of the attributes, the colour among them, stay.
void CNetList::SetNetTypes(int32_t first) {
    NetAttributes kind = static_cast<NetAttributes>(NetKindOfType(conType)) << netattr::kKindShift;
    for (int32_t i = first; i <= numItems; ++i) {
        NetRec2* w = WireAt(i);
        w->attributes = (w->attributes & ~netattr::kKindMask) | kind;
    }
}

namespace {

// A connector of a wire's end, as a net's endpoint table names it once.
struct NetWireEnd {
    CWorkShtObj* obj;
    uint8_t con;
    bool operator==(const NetWireEnd&) const = default;
};
struct NetWireEndHash {
    size_t operator()(const NetWireEnd& e) const { return std::hash<const void*>()(e.obj) * 31 + e.con; }
};
// Up to this many wires, NotSentAlready's look back over the wires before is quickest.
constexpr int32_t kNetWiresLookedBack = 32;

}  // namespace

// Rebuilds the endpoint table from the wires. An end is entered if its flags mark a block or
// connector text and no earlier wire has the same connector, and its wire is flagged to show which
// end was entered.
void CNetList::OptimizeNetList() {
    Changed();
    Resize(numItems, 0);
    endpointCount = endpointStart = 0;
    bool outputPlaced = false;
    // The ends of the wires before the one looked at, for a net too large to look back over
    // for every end (one output wired to thousands of inputs).
    const bool large = numItems > kNetWiresLookedBack;
    // With one output and 5000 different inputs, looking back for each input would pass about 12.5
    // million wires; here each end costs one lookup.
    std::unordered_set<NetWireEnd, NetWireEndHash> before;
    for (int32_t k = 0; k < numItems; ++k) {
        // Wires count from 1, so WireAt(k) is the one before the current wire. Adding its ends
        // only now gives the same answer as NotSentAlready, which also leaves out the current
        // wire.
        if (large && k > 0) {
            const NetRec2* last = WireAt(k);
            before.insert({last->objA, last->conA});
            before.insert({last->objB, last->conB});
        }
        for (int end = 0; end < 2; ++end) {
            // Fetched again for each end, since AppendBlockCon resizes the handle and may move the
            // wires. For the same reason the flags are read and written before the append.
            NetRec2* w = WireAt(k + 1);
            bool isA = end == 0;
            CWorkShtObj* obj = isA ? w->objA : w->objB;
            uint8_t con = isA ? w->conA : w->conB;
            uint16_t entered = isA ? netflag::kAEntered : netflag::kBEntered;
            uint16_t qualifies = isA ? (netflag::kAConText | netflag::kABlock)
                                     : (netflag::kBConText | netflag::kBBlock);
            bool conText = (w->flags & (isA ? netflag::kAConText : netflag::kBConText)) != 0;
            bool output = (w->flags & (isA ? netflag::kAOutput : netflag::kBOutput)) != 0;
            if ((w->flags & qualifies) == 0 ||
                (large ? before.count({obj, con}) != 0 : !NotSentAlready(k, obj, con))) {
                w->flags &= static_cast<uint16_t>(~entered);
                continue;
            }
            w->flags |= entered;
            BlockCon entry = {obj, con};
            AppendBlockCon(&entry);
            // Swaps the new entry into slot 0. Inputs X and Y followed by output O give O, Y, X. A
            // connector text takes the slot only while no output has it.
            if (output || (!outputPlaced && conText)) {
                BlockCon first = *EndpointAt(0);
                *EndpointAt(0) = *EndpointAt(endpointCount - 1);
                *EndpointAt(endpointCount - 1) = first;
                if (output)
                    outputPlaced = true;
            }
        }
    }
    endpointStart = numItems * kWireSize;
    // Set last, because AppendBlockCon calls Changed for every entry.
    optimised = 1;
}

// Swaps the connector into the first input slot, so that it is the first told by a kToInputs
// message. With inOut 1, the table O, Y, X becomes O, X, Y when X is asked for; the output keeps
// slot 0.
void CNetList::GetConMsgsFirst(CWorkShtObj* block, int32_t con) {
    if (!optimised)
        OptimizeNetList();
    for (int32_t i = inOut; i < endpointCount; ++i) {
        BlockCon* e = EndpointAt(i);
        if (e->obj == block && e->con == con) {
            BlockCon here = *e;
            *e = *EndpointAt(inOut);
            *EndpointAt(inOut) = here;
            break;
        }
    }
    if (inOut != 0 && endpointCount > 0)
        EndpointAt(0)->obj->MakeParentHBlockFirst();
}

// Returns true when nobody received the message. kToInputs starts behind the output, kToOutput
// reaches slot 0 only, and other modes go to the whole table. The sender is skipped: with O, X, Y
// and X sending to the inputs, only Y is told.
Boolean CNetList::NetSendConnectorMsg(int16_t mode, CWorkShtObj* sender, int32_t senderCon) {
    if (!optimised)
        OptimizeNetList();
    if (endpointCount == 0)
        return true;
    int32_t first = 0, last = endpointCount - 1;
    if (mode == kToInputs) {
        first = inOut;
    } else if (mode == kToOutput) {
        if (inOut == 0)
            return true;
        last = 0;
    }
    bool received = false;
    for (int32_t i = first; i <= last && i < endpointCount; ++i) {
        BlockCon e = *EndpointAt(i);   // delivery may change the net
        if (e.obj == sender && e.con == senderCon)
            continue;
        e.obj->ReceiveConnectorMsg(mode, static_cast<int16_t>(e.con));
        received = true;
        // A receiver can end the round through gConMessageBreak; the message was received, so the
        // result is false.
        if (mode != kToOutput && gConMessageBreak)
            return false;
    }
    return !received;
}

// Asks the object of each endpoint in turn and stops at the first nonzero answer, which is
// returned. An object with two connectors on this net can be asked twice, as the table lists
// connectors.
unsigned char CNetList::NetSendConnectionMakeMsg() {
    if (!optimised)
        OptimizeNetList();
    if (endpointCount == 0)
        return true;
    unsigned char result = 0;
    for (int32_t i = 0; i < endpointCount; ++i) {
        CWorkShtObj* obj = EndpointAt(i)->obj;
        Boolean inRun = gSimulation && obj->objKind == kObjLibraryBlock;
        result = obj->CallMod(CONNECTIONMAKE, inRun, true);
        if (result != 0)
            return result;
    }
    return result;
}

Boolean CNetList::ReadNetFromScrap(int16_t dataVersion) {
    int32_t length = 0;
    GetTypeOrSizeFromScrap(&length);
    uint8_t stored[kStoredWireSize];
    KorvanGetScrapData(stored, kStoredWireSize);
    NetRec2 wire;
    // Scrap records are read without a byte swap; those from a file are swapped when the two
    // machines' orders call for it.
    ReadStoredWire(stored, false, &wire);
    if (dataVersion < kOldColorVersion)
        wire.attributes = (wire.attributes & ~netattr::kColorMask) | (kOldColor << netattr::kColorShift);
    AppendNet(&wire);
    return true;
}

Boolean CNetList::ReadNetFromFile(CKorvanFile* file, int16_t dataVersion) {
    int32_t length = 0;
    file->ReadLong(&length);
    // Checked before the read, because the buffer holds exactly one record of this size.
    if (length != kStoredWireSize)
        FailDamagedRecord();   // a damaged record ends the read with message 85
    uint8_t stored[kStoredWireSize];
    file->ReadSome(stored, kStoredWireSize);
    NetRec2 wire;
    ReadStoredWire(stored, byteSwapNecessary(file->hostMachine, file->fileMachine), &wire);
    if (dataVersion < kOldColorVersion)
        wire.attributes = (wire.attributes & ~netattr::kColorMask) | (kOldColor << netattr::kColorShift);
    AppendNet(&wire);
    return true;
}
