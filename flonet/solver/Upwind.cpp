// flonet/solver/Upwind.cpp
#include "flonet/solver/Upwind.h"

#include <cmath>

namespace flonet {

double FlowSign(const EngineState& engine, double value, int link) {
    const LinkRow& j = engine.links[link];
    double s = value < 0 ? -1.0 : 1.0;
    // When the end enthalpies differ by less than WSIGNDH, WSIGN overrides the flow: 1 gives -1
    // even for forward flow.
    if (j.WSIGN > 0 && std::fabs(engine.Node(j.FR).H - engine.Node(j.TO).H) < j.WSIGNDH) s = -j.WSIGN;
    return s;
}

}  // namespace flonet
