// framework/controls/CListSelector.h
#pragma once
// A one-column list with multiple selection: click, shift-click, widening the range by
// dragging up or down, double click, and dragging the selected rows away by moving
// sideways. It keeps no selection of its own: subclasses store it by overriding
// IsSelected, SelectItem and UnselectItem.
#include "framework/controls/CSelector.h"

class CListSelector : public CPanorama {
    DECLARE_CLASS_INFO(CListSelector)
public:
    void IListSelector(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aHEncl, int16_t aVEncl,
                       SizingOption aHSizing, SizingOption aVSizing, int16_t unused, Boolean aGridOn,
                       int16_t aRowWidth, int16_t aRowHeight, int16_t aCommandBase, Boolean aChangeOnEveryClick,
                       Boolean aDoubleClickNeedsOption);

    virtual void ChangeSelection(int16_t item);
    virtual Boolean IsSelected(int16_t item);   // false here
    virtual Boolean AnySelected();
    virtual void AddSelection(int16_t item);
    virtual void RemoveSelection(int16_t item);
    virtual void InvertSelection(int16_t item);
    virtual void SelectItem(int16_t item);      // nothing here
    virtual void UnselectItem(int16_t item);    // nothing here
    virtual void SelectAll();
    virtual void UnselectAll();
    virtual void HiliteItem(int16_t item, int16_t state);
    virtual int16_t FindItem(const LongPt* framePt);
    // The outline of the selected rows, for dragging; bounds gets its bounding box.
    virtual void MakeSelectedRgn(RgnHandle rgn, Rect* bounds);
    virtual void DoDoubleClick();
    virtual void DoDragList(Point mouse, int16_t item);
    virtual void DrawGrid();
    virtual void DrawItem(int16_t item, Rect* box);
    virtual void FindItemBox(int16_t item, Rect* box);
    virtual void SetGridOn(Boolean on);

    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    Boolean HitSamePart(Point pointA, Point pointB) override;
    void Draw(Rect* area) override;

    int16_t numItems;
    int16_t rowWidth;
    int16_t rowHeight;     // grid line included
    Boolean gridOn;
    int16_t commandBase;
    Boolean changeOnEveryClick;
    Boolean doubleClickNeedsOption;

private:
    // Brings the selection from `last` to `current` over the range from the anchor.
    void ExtendRange(int16_t anchor, int16_t last, int16_t current);
};
