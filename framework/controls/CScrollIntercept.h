// framework/controls/CScrollIntercept.h
#pragma once
// A scroll pane of the program's dialogs: it takes its panorama's id as its own, ignores
// clicks while disabled, lets a data table recompute its bounds before a click, and
// prints only its panorama unless asked otherwise.
#include "framework/controls/CScrollPane.h"

class CScrollIntercept : public CScrollPane {
    DECLARE_CLASS_INFO(CScrollIntercept)
public:
    virtual void IScrollIntercept(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                                  int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                                  Boolean hasHoriz, Boolean hasVert, Boolean hasSizeBox);
    void DispatchClick(EventRecord* macEvent) override;
    void DrawAll(Rect* area) override;
    void InstallPanorama(CPanorama* aPanorama) override;

    Boolean printPanoramaOnly;
};

// The framed scroll pane of a cloned data table: both scroll bars, no size box, fixed at
// `r` of its enclosure, with a one-pixel frame border and a one-pixel margin inside it.
CScrollIntercept* NewFramedScrollIntercept(CView* anEnclosure, CBureaucrat* aSupervisor, const Rect& r);
