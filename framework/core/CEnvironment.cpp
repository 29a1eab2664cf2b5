// framework/core/CEnvironment.cpp
#include "framework/core/CEnvironment.h"

#include "toolbox/quickdraw/QuickDraw.h"

// Restoring the plain environment resets the QuickDraw pen state.
DEFINE_CLASS_INFO(CEnvironment, CObject)

void CEnvironment::Restore() {
    PenNormal();
}
