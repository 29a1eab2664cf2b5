// modelwindow/NetOrders.cpp
#include "modelwindow/NetOrders.h"

#include <algorithm>

#include "framework/core/CKorvanArray.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"

// Copies the net's records by its 1-based index. Empty nets are turned away here, so no kept list
// is empty and front() can be read here and in Restore without a check.
void NetOrders::TakeNet(CNetList* net) {
    if (net == nullptr || net->GetNumItems() == 0) return;
    std::vector<NetRec2> wires;
    for (int32_t i = 1; i <= net->GetNumItems(); ++i) {
        NetRec2 w;
        net->GetNet(i, &w);
        wires.push_back(w);
    }
    // Being asked twice for the same net, as when both ends of a connection lie on it, keeps one
    // copy: finding the new net's first wire in a kept list is enough.
    for (const auto& kept : nets_)
        if (std::any_of(kept.begin(), kept.end(), [&](const NetRec2& k) { return SameWire(k, wires.front()); })) return;
    nets_.push_back(std::move(wires));
}

void NetOrders::TakeNetsTouching(CWorkSht* ws, const std::function<bool(const NetRec2&)>& touches) {
    for (int32_t n = 1; n <= ws->nets->GetNumItems(); ++n) {
        auto* net = static_cast<CNetList*>(ws->nets->NthItem(n));
        if (net == nullptr) continue;
        for (int32_t i = 1; i <= net->GetNumItems(); ++i) {
            NetRec2 w;
            net->GetNet(i, &w);
            if (touches(w)) {
                TakeNet(net);
                break;
            }
        }
    }
}

void NetOrders::TakeNetsOf(CWorkSht*, CWorkShtObj* a, uint8_t conA, CWorkShtObj* b, uint8_t conB) {
    if (a != nullptr) TakeNet(a->GetNetList(conA));
    if (b != nullptr) TakeNet(b->GetNetList(conB));
}

void NetOrders::Restore(CWorkSht* ws) const {
    for (const auto& wires : nets_) {
        int32_t index = 0;
        // The net is looked up by its old first wire, then must have the same number of wires and
        // hold the old ones in whatever order. A net that gained or lost a wire keeps its present
        // records.
        CNetList* net = ws->FindNetList(&wires.front(), &index);
        if (net == nullptr || net->GetNumItems() != static_cast<int32_t>(wires.size())) continue;
        bool same = true;
        for (const NetRec2& w : wires) same = same && net->GetNetIndex(&w) != 0;
        if (!same) continue;
        // The records as they were: their places, and the flags that joining and
        // splitting the net worked out afresh.
        for (size_t i = 0; i < wires.size(); ++i) net->SetNet(static_cast<int32_t>(i + 1), &wires[i]);
    }
}
