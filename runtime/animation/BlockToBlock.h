// runtime/animation/BlockToBlock.h
#pragma once
// Block code flies one of its animation objects along the model's connections, from a
// connector of one block to a connector of another, drawing it step by step over the
// worksheet windows the route crosses (slot 1285).
#include <cstdint>
#include <vector>

#include "toolbox/quickdraw/QDTypes.h"

class CGWorld;
class CWorkShtObj;

namespace runtime {

constexpr int16_t kErrNoAnimationRoute = 185;
constexpr int32_t kMaxRouteWaypoints = 200;

// A point of the route: an object of a worksheet and one of its connectors, at the centre
// of that connector in its pane (zoomed).
struct Waypoint {
    CWorkShtObj* obj;
    uint8_t con;
    Point at;
};

// The route from one block connector to another through the nets, entering and leaving
// hierarchical blocks through their connector texts, in the order of travel. False when
// no route exists; `visible` tells whether any of its objects is visible.
bool FindAnimationRoute(CWorkShtObj* block1, uint8_t con1, CWorkShtObj* block2, uint8_t con2,
                        std::vector<Waypoint>* route, bool* visible);

// The world the flight in progress uses, so that a failure can free it.
extern CGWorld* gAnimationWorld;

void AnimationBlockToBlock(int32_t animation, int32_t block1, int32_t con1, int32_t block2, int32_t con2,
                           double unused);   // 1285

}  // namespace runtime
