// framework/controls/CSelector.h
#pragma once
// A panorama of numbered items (from 1; 0 is none) of which a click picks one. The pick
// travels to the supervisor as a command, -(commandBase x 65536 + item), the form a menu
// choice takes. Subclasses find and highlight the items.
#include "framework/views/CPanorama.h"

// Highlight states of HiliteItem.
constexpr int16_t kHiliteOff = 0;
constexpr int16_t kHiliteOn = 1;
constexpr int16_t kHiliteFlash = 2;

// The command a click on item n of a selector sends.
inline int32_t SelectorCommand(int16_t commandBase, int16_t item) {
    return -(static_cast<int32_t>(commandBase) * 65536 + item);
}

class CSelector : public CPanorama {
    DECLARE_CLASS_INFO(CSelector)
public:
    void ISelector(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight, int16_t aHEncl,
                   int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing, int16_t aNumItems,
                   int16_t aFirstSelection, int16_t aCommandBase);

    virtual void ChangeSelection(int16_t item);
    virtual int16_t GetSelection();
    virtual void SetCommandBase(int16_t aCommandBase);
    virtual int16_t GetCommandBase();
    virtual void HiliteItem(int16_t item, int16_t state);
    // The item under a point of the frame (QuickDraw coordinates); 0 for none.
    virtual int16_t FindItem(Point framePt);
    virtual void DoDoubleClick();

    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    Boolean HitSamePart(Point pointA, Point pointB) override;
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override;
    void DonePrinting() override;
    Boolean ReadyToDrag(Point windowPt) override;   // never: selectors do not drag

    int16_t numItems;
    int16_t selection;
    int16_t commandBase;
};
