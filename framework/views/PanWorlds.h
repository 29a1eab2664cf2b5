// framework/views/PanWorlds.h
#pragma once
// The off-screen world that the wheel panning draws its origin mark through, and what
// makes one. The drawing layer's off-screen worlds (a layer above the framework) serve in
// the program; the default makes the framework's plain mark world.
#include "framework/core/CObject.h"
#include "toolbox/quickdraw/QDTypes.h"

class CPane;

// A picture shown over a pane and taken away again: the pane's pixels under it are kept
// so that they can be put back. Positions are those of the pane after its Prepare.
class CPanWorld : public CObject {
    DECLARE_CLASS_INFO(CPanWorld)
public:
    virtual void InitBackgroundGWorld(CPane* pane, int32_t h, int32_t v) = 0;
    virtual void AddToToBackgroundGWorld(CPane* pane, int32_t h, int32_t v) = 0;
    virtual void RestoreBackgroundGWorldToPane() = 0;
    virtual void CopyPictGWorldToPane(CPane* pane, int32_t h, int32_t v) = 0;
};

class PanWorlds {
public:
    virtual ~PanWorlds() = default;
    // A new world initialised for the origin mark `picture` (IGWorldOrigin).
    virtual CPanWorld* NewOriginWorld(PicHandle picture);
};

PanWorlds& ThePanWorlds();
void SetPanWorlds(PanWorlds& worlds);
void ResetPanWorlds();
