// framework/windows/CDragDesktop.h
#pragma once
// The desktop that also starts drag and drop from draggable panes on a content click,
// and remembers the menu and item of the last menu-bar selection.
#include "framework/windows/CDesktop.h"
#include "toolbox/drag/Drag.h"

class CMouseTask;

// What the desktop asks of the draggable panes (a layer of controls above the windows)
// and of the host's drag and drop. The default knows no draggable pane, so every click
// is an ordinary content click.
class DragPanes {
public:
    virtual ~DragPanes() = default;
    // Drag flags of a view that is a draggable pane (1 may start a drag, 2 takes drops),
    // 0 for any other view.
    virtual int16_t DragFlags(CView* view) {
        (void)view;
        return 0;
    }
    // The connector-list pane of the block structure window, whose inside is never
    // searched.
    virtual bool IsConnectorPane(CView* view) {
        (void)view;
        return false;
    }
    virtual bool ReadyToDrag(CView* pane, Point windowPt) {
        (void)pane;
        (void)windowPt;
        return false;
    }
    // Packs the pane's data and runs the host drag until the drop; false when the pane had
    // no text to drag. The task that undoes the drop is handed to the pane's supervisor.
    // The view's frame, narrowed to 16 bits (the rectangle a drop highlights).
    virtual void PaneRect(CView* view, Rect* r) {
        (void)view;
        *r = Rect{0, 0, 0, 0};
    }
    virtual bool RunDrag(CView* pane, bool optionDown) {
        (void)pane;
        (void)optionDown;
        return false;
    }
};

DragPanes& TheDragPanes();
void SetDragPanes(DragPanes& panes);
void ResetDragPanes();

class CDragDesktop : public CDesktop {
    DECLARE_CLASS_INFO(CDragDesktop)
public:
    virtual Boolean HandleDragablePane(CWindow* theWindow, EventRecord* macEvent);
    // The drop-accepting view under the drag's mouse in theWindow, with its frame
    // (narrowed to 16 bits) in *paneRect; none when the mouse is outside the window's
    // content or the window is not one of ours.
    virtual CView* MouseIsInDragPane(DragReference theDrag, WindowPtr theWindow, Rect* paneRect);
    virtual CView* InDragableView(CView* theView, Point windowPt, Boolean forStart);

    void DispatchClick(EventRecord* macEvent) override;
};

// A drag started by the program is under way; its source and destination panes.
extern Boolean gMyDrag;
extern CView* theSource;
extern CView* theDestination;
