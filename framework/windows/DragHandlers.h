// framework/windows/DragHandlers.h
#pragma once
// The Drag Manager handlers every drag pane's window gets, and the drag-pane side of the
// drag desktop: which views are drag panes, whether a drag may start, and running a
// drag from a pane until the drop, with the undoable task it leaves behind.
#include "framework/core/LongCoords.h"
#include "framework/windows/CDragDesktop.h"
#include "toolbox/drag/Drag.h"

// Whether the drag being tracked is acceptable, and whether a pane is highlighted now.
struct DragHandlerGlobals {
    Boolean canAcceptDrag;
    Boolean inHilite;
};
extern DragHandlerGlobals gDragHandlerGlobals;

// Undo name index of a drop.
constexpr int16_t kDropTaskName = 44;

OSErr MyTrackingHandler(DragTrackingMessage message, WindowPtr theWindow, void* refCon, DragReference theDrag);
OSErr MyReceiveHandler(WindowPtr theWindow, void* refCon, DragReference theDrag);

// The drag desktop's view of the drag panes.
class PaneDrags : public DragPanes {
public:
    int16_t DragFlags(CView* view) override;
    void PaneRect(CView* view, Rect* r) override;
    bool ReadyToDrag(CView* pane, Point windowPt) override;
    bool RunDrag(CView* pane, bool optionDown) override;
};

class CDragPane;

// The drop-accepting drag pane under a global point in one of the program's windows, or
// none; *windowPt (when asked for) becomes the point relative to the top-left of that
// window's content.
CDragPane* FindTheDropPane(LongPt pt, Point* windowPt = nullptr);

// Stores the two handlers for the drag panes made from now on and hooks the drag
// desktop to the drag panes. The application's initialiser calls it before any drag
// pane is made.
void InstallDragPaneHandlers();
