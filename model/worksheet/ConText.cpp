// model/worksheet/ConText.cpp
// A named connector text on the inner worksheet of a hierarchical block: the inside end of
// one of the block's connectors. Its net shares the value of the block's outer net, and
// connector messages cross the boundary through it.
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "shell/ErrorAlert.h"

namespace {
constexpr int16_t kMsgConnectorTextKept = 89;
}

CWorkShtObj* CConTextBlock::Parent() const {
    // A hierarchical block is a placed object (single inheritance: same address).
    return itsWorkSht != nullptr ? reinterpret_cast<CWorkShtObj*>(itsWorkSht->parentBlock) : nullptr;
}

uint8_t CConTextBlock::GetConInOut(uint8_t) { return 0; }

char CConTextBlock::GetConType(uint8_t con) {
    CWorkShtObj* parent = Parent();
    if (parent != nullptr && parentCon >= 1) {
        if (CNetList* outer = parent->GetNetList(static_cast<uint8_t>(parentCon - 1)))
            return outer->GetNodeConType();
    }
    return CConnectObj::GetConType(con);
}

int16_t CConTextBlock::HowConnected() {
    Str255 name;
    GetName(name);
    int len = name[0];
    bool endsInIn = len >= 2 && (name[len - 1] | 0x20) == 'i' && (name[len] | 0x20) == 'n';
    conState = endsInIn ? 2 : 0;
    return conState;
}

void CConTextBlock::LinkHConnectorNodes(int16_t) {
    if (CWorkShtObj* parent = Parent(); parent != nullptr && parentCon >= 1)
        parent->LinkHConnectorNode(static_cast<int16_t>(parentCon - 1));
}

void CConTextBlock::ReceiveConnectorMsg(int16_t mode, int16_t) {
    CWorkShtObj* parent = Parent();
    if (parent == nullptr || parentCon < 1)
        return;
    if (CNetList* outer = parent->GetNetList(static_cast<uint8_t>(parentCon - 1)))
        outer->NetSendConnectorMsg(mode, parent, parentCon - 1);
}

void CConTextBlock::MakeParentHBlockFirst() {
    CWorkShtObj* parent = Parent();
    if (parent == nullptr || parentCon < 1)
        return;
    if (CNetList* outer = parent->GetNetList(static_cast<uint8_t>(parentCon - 1)))
        outer->GetConMsgsFirst(parent, parentCon - 1);
}

void CConTextBlock::ClearCmd() { error(kMsgConnectorTextKept, nullptr, false); }
