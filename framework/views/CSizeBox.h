// framework/views/CSizeBox.h
#pragma once
// The 16 by 16 grow box in the bottom-right corner of a scroll pane or window. It only
// draws: the window's own grow handling resizes the window when the box is dragged.
// An inactive box shows an empty framed square; an active one the grow icon, or the
// small icon of 'SICN' 200 when asked.
#include "framework/views/CPane.h"

constexpr int16_t kSizeBoxSize = 16;
constexpr int16_t kSizeBoxSICN = 200;
constexpr int16_t kSizeBoxIcon = 1;

class CSizeBox : public CPane {
    DECLARE_CLASS_INFO(CSizeBox)
public:
    // In the enclosure's bottom-right corner, fixed to its right and bottom edges.
    void ISizeBox(CView* anEnclosure, CBureaucrat* aSupervisor);

    void Draw(Rect* area) override;
    void Activate() override;
    void Deactivate() override;

    Boolean smallIcon;

protected:
    // The aperture in window coordinates, the window prepared.
    void ApertureInPreparedWindow(Rect* r);
};
