// framework/views/CDragPane.h
#pragma once
// A pane that can be the source of a drag, accept drops, or both. It declares how the
// drag machinery asks a pane for its dragged data, hands it dropped data, highlights it
// and undoes a drop; the text panes and the program's panes do the real work. It also
// keeps which windows have the Drag Manager handlers, counting the drag panes of each
// window so that the handlers stay while any of them remains.
#include "framework/views/CPane.h"
#include "toolbox/drag/Drag.h"

// Broadcast by a drag pane that is being disposed.
constexpr int32_t kDragPaneDisposed = 6796;
// The other notification that clears a split-line drag from a document's undo.
constexpr int32_t kDragUndoInvalid = 3;

// dragFlags bits.
constexpr uint8_t kCanDrag = 1;
constexpr uint8_t kAcceptsDrops = 2;

class CDragPane : public CPane {
    DECLARE_CLASS_INFO(CDragPane)
public:
    void IDragPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight, int16_t aHEncl,
                   int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing, Boolean canDrag,
                   Boolean acceptsDrops);

    virtual void InstallDragHandlers(Boolean canDrag, Boolean acceptsDrops);
    virtual void RemoveDragHandlers();
    virtual Boolean PackageDragStuff(DragReference theDrag, Point* pt, Rect* r);
    virtual void OLEDragStuff(Ptr* text, int32_t* textLength, Ptr* styles, int32_t* stylesLength);
    virtual OSErr UnwrapDragStuff(DragReference theDrag, ItemReference theItem);
    virtual OSErr DealWithDroppedData(Ptr text, int32_t textLength, Ptr styles, int32_t stylesLength);
    virtual void HiliteDrag(DragReference theDrag, const Rect* r);
    virtual void UnHiliteDrag(DragReference theDrag);
    virtual void AdjustDragCursor();
    virtual void CreateDragRegion(const Rect* r, RgnHandle rgn);
    virtual Boolean DragItemsAreAcceptable(DragReference theDrag);
    virtual void ClearDragSource(Boolean copy);
    virtual void RemoveDraggedStuff(Ptr* data, Ptr* styles);
    virtual void AddDraggedStuff(Ptr data, Ptr styles);
    virtual Boolean ReadyToDrag(Point windowPt);
    virtual void DropLocation(Point windowPt);

    void Dispose() override;
    // A drag pane going away (or reason 3) clears its document's undo when that is a
    // split-line drag.
    void ProviderChanged(CCollaborator* aProvider, int32_t reason, void* info) override;

    // The pane that the tracking handler last highlighted; none once it is disposed.
    static CDragPane* lastHilitedPane;

    // The drag panes of a window that has the handlers (0 when it has none).
    static int DragPanesOf(WindowPtr window);

    uint8_t dragFlags;
    int32_t dragSourceMark;
    int32_t dropOffset;
    int32_t droppedLength;
    int32_t insertOffset;
    int32_t sourceOffset;
    int32_t savedOffset;
    int32_t sourceKept;

private:
    bool handlersCounted = false;
};

// The handlers installed in each window; the application's initialiser stores them.
extern DragTrackingHandlerUPP gTrackingHandler;
extern DragReceiveHandlerUPP gReceiveHandler;
