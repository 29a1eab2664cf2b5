// framework/views/CScaleEnvirons.h
#pragma once
// A pane's drawing environment with a zoom: restoring it (at every Prepare) puts the
// pane's scale in gCurrentScale, or none while the pane prints, since pages are unscaled.
#include "framework/core/CEnvironment.h"

class CPane;

// The zoom of what is being drawn, in percent; 0 draws unscaled.
extern int16_t gCurrentScale;

class CScaleEnvirons : public CEnvironment {
    DECLARE_CLASS_INFO(CScaleEnvirons)
public:
    virtual void IScaleEnvirons(CPane* anOwner);
    // The owner is drawn again at the new scale.
    virtual void SetScale(int16_t aScale);
    void Restore() override;

    CPane* owner;       // not owned
    int16_t scale;
};
