// modelwindow/NetOrders.h
#pragma once
// The wire records of some nets, taken before an edit and put back after it has been
// undone. Cutting and making connections again joins and splits nets in an order of
// their own and works out the wires' flags afresh; the model file lists each object's
// wires in net order with their flags, so an undo must give the nets their old records
// back to leave the worksheet exactly as it was.
#include <functional>
#include <vector>

#include "model/worksheet/NetRec2.h"

class CNetList;
class CWorkSht;

class NetOrders {
public:
    // The nets that hold a wire `touches` accepts.
    void TakeNetsTouching(CWorkSht* ws, const std::function<bool(const NetRec2&)>& touches);
    // The nets of the objects' connectors (null objects are skipped).
    void TakeNetsOf(CWorkSht* ws, CWorkShtObj* a, uint8_t conA, CWorkShtObj* b, uint8_t conB);
    // Each taken net that now holds exactly its old wires gets its old records back.
    void Restore(CWorkSht* ws) const;
    void Clear() { nets_.clear(); }

private:
    void TakeNet(CNetList* net);
    std::vector<std::vector<NetRec2>> nets_;
};
