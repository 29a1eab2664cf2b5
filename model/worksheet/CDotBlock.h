// model/worksheet/CDotBlock.h
#pragma once
// A junction dot of right-angle connections: one connector (number 0) at a point, and
// the routing kind that restricts how it moves.
#include "model/worksheet/CConnectObj.h"

constexpr int16_t kDotRadius = 3;

class CDotBlock : public CConnectObj {
    DECLARE_CLASS_INFO(CDotBlock)
public:
    virtual void IDotBlock(CWorkSht* worksheet, Point where);

    uint8_t routingKind;
};
