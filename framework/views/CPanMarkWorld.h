// framework/views/CPanMarkWorld.h
#pragma once
// The framework's own world for the wheel panning's origin mark, used where no drawing
// layer supplies one: it keeps the pane's pixels under the mark, so that the mark can be
// drawn over the content and taken away again as the content scrolls beneath it. The
// mark is a picture, centred on a frame position.
#include "framework/core/LongCoords.h"
#include "framework/views/PanWorlds.h"

class CPanMarkWorld : public CPanWorld {
    DECLARE_CLASS_INFO(CPanMarkWorld)
public:
    // Prepares the world for the picture's size; a missing picture makes a mark of nothing.
    void IGWorldOrigin(PicHandle aPicture);
    void Dispose() override;

    // Saves the pane's pixels under the mark centred on (h, v), frame coordinates of the
    // pane, and remembers pane and place.
    void InitBackgroundGWorld(CPane* aPane, int32_t h, int32_t v) override;
    // The same after the pane has scrolled: the background at the new place.
    void AddToToBackgroundGWorld(CPane* aPane, int32_t h, int32_t v) override;
    // Puts the saved background back where it was taken.
    void RestoreBackgroundGWorldToPane() override;
    // Draws the mark centred on (h, v).
    void CopyPictGWorldToPane(CPane* aPane, int32_t h, int32_t v) override;

    PicHandle picture;
    GWorldPtr world;        // the saved background; none without a picture
    CPane* pane;            // not owned
    LongRect place;         // where the background was taken, pane frame coordinates
    Boolean saved;

private:
    // The mark's rectangle centred on (h, v), frame coordinates.
    LongRect MarkAt(int32_t h, int32_t v) const;
    int16_t markWidth;
    int16_t markHeight;
};
