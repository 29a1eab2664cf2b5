// model/worksheet/CDotBlock.cpp
#include "model/worksheet/CDotBlock.h"

DEFINE_CLASS_INFO(CDotBlock, CConnectObj)

void CDotBlock::IDotBlock(CWorkSht* worksheet, Point where) {
    Rect frame = {static_cast<int16_t>(where.v - kDotRadius), static_cast<int16_t>(where.h - kDotRadius),
                  static_cast<int16_t>(where.v + kDotRadius), static_cast<int16_t>(where.h + kDotRadius)};
    IConnectObj(&frame, worksheet);
    routingKind = 0;
}
