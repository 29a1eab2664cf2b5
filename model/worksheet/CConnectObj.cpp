// model/worksheet/CConnectObj.cpp
#include "model/worksheet/CConnectObj.h"

#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"

DEFINE_CLASS_INFO(CConnectObj, CWorkShtObj)

void CConnectObj::IConnectObj(const Rect* frame, CWorkSht* worksheet) {
    IWorkShtObj(frame, worksheet);
    numCons = 1;
    node = 0;
    conInOut = 0;
    conType = kAnyConType;
    transparentText = 0;
    AllocateNodes();
}

void CConnectObj::Dispose() {
    DisposeNodes();
    CWorkShtObj::Dispose();
}

int32_t CConnectObj::GetNode(uint8_t) { return node; }
void CConnectObj::SetNode(uint8_t, int32_t value) { node = value; }
uint8_t CConnectObj::GetConInOut(uint8_t) { return conInOut; }
void CConnectObj::SetConInOut(uint8_t, uint8_t value) { conInOut = value; }
char CConnectObj::GetConType(uint8_t) { return conType; }
void CConnectObj::SetConType(uint8_t, char type) { conType = type; }

void CConnectObj::AllocateNodes() {
    if (itsWorkSht != nullptr)
        node = itsWorkSht->GetNewStorageNode();
}

// A private slot goes back to the map. A net's slot belongs to the net, which goes too
// when it is left without wires: nothing else could reach it.
void CConnectObj::DisposeNodes() {
    if (itsWorkSht != nullptr) {
        if (node < 0) {
            itsWorkSht->ReleaseStorageNode(node);
        } else if (CNetList* net = itsWorkSht->NetAt(node)) {
            if (net->GetNumItems() == 0)
                itsWorkSht->ReleaseNode(node);
        }
    }
    node = 0;
}
