// runtime/messages/ConnectedBlocks.cpp
#include "runtime/messages/ConnectedBlocks.h"

#include <utility>
#include <vector>

#include "model/blocks/CBlock.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CTextBlock.h"
#include "blockcall/ErrorContext.h"
#include "runtime/arrays/DynamicArrays.h"
#include "runtime/messages/BlockNumbers.h"
#include "toolbox/memory/Memory.h"

namespace {

struct ConPair {
    int32_t block;
    int32_t con;
};

// The net that connector c of `obj` lies on: a block's own connector when c names one,
// connector 0 of any other object; null when unconnected.
CNetList* NetOf(CWorkShtObj* obj, int32_t c) {
    if (obj->objKind == kObjLibraryBlock || obj->objKind == kObjHBlock) {
        if (obj->objKind == kObjLibraryBlock && static_cast<CBlock*>(obj)->itsVocab == nullptr) return nullptr;
        if (c < 0 || c >= obj->numCons) return nullptr;
        return obj->GetNetList(static_cast<uint8_t>(c));
    }
    return obj->GetNetList(0);
}

// The block endpoints of a net, each once (the wires' entered bits mark the end that
// represents the endpoint).
std::vector<ConPair> GetConBlocksFunc(CNetList* net) {
    if (net->optimised == 0) net->OptimizeNetList();
    std::vector<ConPair> pairs;
    const int32_t wires = net->GetNumItems();
    pairs.reserve(static_cast<size_t>(wires > 0 ? wires : 0));
    for (int32_t i = 1; i <= wires; ++i) {
        const NetRec2 w = *net->WireAt(i);
        if ((w.flags & netflag::kAEntered) && (w.flags & netflag::kABlock) && w.objA != nullptr)
            pairs.push_back({w.objA->globalIndex - 1, w.conA});
        if ((w.flags & netflag::kBEntered) && (w.flags & netflag::kBBlock) && w.objB != nullptr)
            pairs.push_back({w.objB->globalIndex - 1, w.conB});
    }
    return pairs;
}

}  // namespace

int32_t GetConBlocks(int32_t n, int32_t c, KORVAN_ARRAY_PARAMS(r)) {
    const runtime::ArrayArg R = KORVAN_ARRAY_ARG(r);
    if (R.number == 0 || R.type != runtime::kTypeInteger || R.rowBytes / 4 != 2) {
        runtime::RaiseRuntimeError(kErrConBlocksArray);
        return 0;
    }
    CWorkShtObj* obj = runtime::BlockObject(n);
    CNetList* net = obj != nullptr ? NetOf(obj, c) : nullptr;
    std::vector<ConPair> pairs;
    if (net != nullptr) pairs = GetConBlocksFunc(net);
    if (pairs.size() > 1) {
        for (ConPair& p : pairs) {
            CWorkShtObj* o = runtime::BlockObject(p.block);
            if (o != nullptr && o->GetConInOut(static_cast<uint8_t>(p.con)) == 1) {
                std::swap(p, pairs.front());
                break;
            }
        }
    }
    const int64_t bytes = static_cast<int64_t>(pairs.size()) * 8;
    Handle h = runtime::ResizeDynArray(CurrentBlock(), R.number, bytes, kErrConBlocksMemory);
    if (h == nullptr) return 0;
    auto* out = reinterpret_cast<int32_t*>(*h);
    for (size_t i = 0; i < pairs.size(); ++i) {
        out[2 * i] = pairs[i].block;
        out[2 * i + 1] = pairs[i].con;
    }
    return static_cast<int32_t>(pairs.size());
}

int32_t GetConnectedTextBlock(int32_t n, int32_t c) {
    CWorkShtObj* obj = runtime::BlockObject(n);
    if (obj == nullptr || c < 0 || c >= obj->numCons) {
        runtime::RaiseRuntimeError(kErrTextBlockConnector);
        return -1;
    }
    CWorkShtObj* at = obj;
    int32_t atCon = c;
    CNetList* net = obj->GetNetList(static_cast<uint8_t>(c));
    // Each wire of a net is taken once, so a loop of connecting objects ends.
    std::vector<bool> taken;
    auto enter = [&](CNetList* next) {
        net = next;
        taken.assign(static_cast<size_t>(net != nullptr && net->GetNumItems() > 0 ? net->GetNumItems() : 0) + 1, false);
    };
    enter(net);
    for (int32_t step = 0; step < 100 && net != nullptr; ++step) {
        CWorkShtObj* other = nullptr;
        int32_t otherCon = 0;
        for (int32_t i = 1; i <= net->GetNumItems() && other == nullptr; ++i) {
            if (taken[static_cast<size_t>(i)]) continue;
            const NetRec2& w = *net->WireAt(i);
            if (w.objA == at && w.conA == atCon) {
                other = w.objB;
                otherCon = w.conB;
            } else if (w.objB == at && w.conB == atCon) {
                other = w.objA;
                otherCon = w.conA;
            } else {
                continue;
            }
            taken[static_cast<size_t>(i)] = true;
        }
        if (other == nullptr) return -1;   // the net's wires from here are used up
        if (other->objKind == kObjLibraryBlock || other->objKind == kObjHBlock) continue;
        if (member(other, CConTextBlock)) {
            // Out of the hierarchical block: on to the net of the connector (1-based in
            // the connector text) that the text stands for.
            CWorkShtObj* parent = runtime::EnclosingHBlock(other);
            const int32_t parentCon = static_cast<CConTextBlock*>(other)->parentCon - 1;
            if (parent == nullptr || parentCon < 0 || parentCon >= parent->numCons) return -1;
            at = parent;
            atCon = parentCon;
            enter(parent->GetNetList(static_cast<uint8_t>(parentCon)));
            continue;
        }
        if (member(other, CTextBlock)) return other->globalIndex - 1;
        at = other;   // a dot or connection object: go on from its end of the wire
        atCon = otherCon;
    }
    return -1;
}
