// draw/CGWorld.h
#pragma once
// A picture flown over a pane without disturbing it: the picture, the pane's pixels under
// it and a work image each live in an off-screen world; each step saves only the strip of
// the pane that the move uncovers, composes background and picture off-screen and puts
// them on the pane in one copy. The caller's order: an initialiser, InitBackgroundGWorld
// and CopyPictGWorldToPane at the first point, then AddToToBackgroundGWorld and
// CopyPictGWorldToPane at each further point, last RestoreBackgroundGWorldToPane and Dispose.
#include "framework/views/PanWorlds.h"

class CDrawObj;

// Also the world of the wheel panning's origin mark (IGWorldOrigin), made through the
// framework's PanWorlds.
class CGWorld : public CPanWorld {
    DECLARE_CLASS_INFO(CGWorld)
public:
    // The frame is the object (at `scale` percent, 0 unscaled) plus `margin` pixels around.
    void IGWorld(CDrawObj* object, int16_t scale, int32_t margin);
    // The frame is the picture plus 100 pixels in width and in height; a missing picture
    // leaves the picture world white.
    void IGWorldOrigin(PicHandle picture);
    void Dispose() override;

    void InitBackgroundGWorld(CPane* pane, int32_t h, int32_t v) override;
    void AddToToBackgroundGWorld(CPane* pane, int32_t h, int32_t v) override;
    void RestoreBackgroundGWorldToPane() override;
    virtual void CopyPictToGWorld(CDrawObj* object, int16_t scale);
    void CopyPictGWorldToPane(CPane* pane, int32_t h, int32_t v) override;
    virtual void CopyOriginToGWorld(PicHandle picture);

    // A length at a scale: trunc(m x s x 0.01 + 0.5); unchanged at scale 0.
    static int32_t ScaledMargin(int32_t m, int16_t scale);

    GWorldPtr pictWorld;
    GWorldPtr backWorld;
    GWorldPtr compWorld;
    Rect frame;
    Rect pictRect;
    Rect destination;
    int32_t margin;
    CDrawObj* drawObject;
    int32_t centreH, centreV;
    RgnHandle updateRgn;
    uint8_t backgroundSaved;
    CPane* pane;

private:
    void ClearFields();
    void MakeWorlds();
    Rect CentredAt(int32_t h, int32_t v) const;
};

// The program's origin-mark worlds for the wheel panning.
void InstallPanWorlds();
