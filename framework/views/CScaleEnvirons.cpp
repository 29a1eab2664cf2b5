// framework/views/CScaleEnvirons.cpp
#include "framework/views/CScaleEnvirons.h"

#include "framework/views/CPane.h"

DEFINE_CLASS_INFO(CScaleEnvirons, CEnvironment)

int16_t gCurrentScale = 0;

void CScaleEnvirons::IScaleEnvirons(CPane* anOwner) {
    owner = anOwner;
    scale = 0;
}

void CScaleEnvirons::SetScale(int16_t aScale) {
    scale = aScale;
    // Restore is what copies the scale into gCurrentScale, so the view must be prepared again
    // before it is redrawn, or the old zoom could stay.
    CView::ForceNextPrepare();
    if (owner != nullptr) owner->Refresh();
}

void CScaleEnvirons::Restore() {
    CEnvironment::Restore();
    gCurrentScale = owner != nullptr && owner->printing ? 0 : scale;
}
