// framework/windows/DragHandlers.cpp
#include "framework/windows/DragHandlers.h"

#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/views/CDragDropTask.h"
#include "framework/views/CDragPane.h"
#include "framework/windows/CWindow.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

DragHandlerGlobals gDragHandlerGlobals = {false, false};

namespace {

constexpr FlavorType kTextFlavor = 'TEXT';
constexpr FlavorType kStyleFlavor = 'STYL';

CDragPane* AsDragPane(CView* view) { return member(view, CDragPane) ? static_cast<CDragPane*>(view) : nullptr; }

CDragDesktop* DragDesktop() {
    return member(gDesktop, CDragDesktop) ? static_cast<CDragDesktop*>(gDesktop) : nullptr;
}

CDragPane* PaneUnderDrag(DragReference theDrag, WindowPtr theWindow, Rect* r) {
    CDragDesktop* desktop = DragDesktop();
    return desktop != nullptr ? AsDragPane(desktop->MouseIsInDragPane(theDrag, theWindow, r)) : nullptr;
}

void ClipToWindow(WindowPtr theWindow) { ClipRect(&theWindow->portRect); }

void UnhiliteLast(WindowPtr theWindow, DragReference theDrag) {
    CDragPane* last = CDragPane::lastHilitedPane;
    gDragHandlerGlobals.inHilite = false;
    if (last == nullptr) return;
    last->Prepare();
    ClipToWindow(theWindow);
    last->UnHiliteDrag(theDrag);
}

}  // namespace

OSErr MyTrackingHandler(DragTrackingMessage message, WindowPtr theWindow, void* refCon, DragReference theDrag) {
    DragHandlerGlobals& g = gDragHandlerGlobals;
    switch (message) {
    case kDragTrackingEnterHandler: {
        CDragPane* reference = static_cast<CDragPane*>(refCon);
        g.canAcceptDrag = reference != nullptr && reference->DragItemsAreAcceptable(theDrag);
        g.inHilite = false;
        return g.canAcceptDrag ? OSErr{noErr} : OSErr{dragNotAcceptedErr};
    }
    case kDragTrackingEnterWindow:
    case kDragTrackingInWindow:
    case kDragTrackingLeaveWindow: {
        if (!g.canAcceptDrag) return noErr;
        Rect r{};
        CDragPane* pane = message == kDragTrackingLeaveWindow ? nullptr : PaneUnderDrag(theDrag, theWindow, &r);
        if (pane != nullptr) {
            Point mouse, pinned;
            GetDragMouse(theDrag, &mouse, &pinned);
            const Rect content = (**reinterpret_cast<WindowPeek>(theWindow)->contRgn).rgnBBox;
            pane->DropLocation(Point{static_cast<int16_t>(mouse.v - content.top),
                                     static_cast<int16_t>(mouse.h - content.left)});
            if (!g.inHilite) {
                pane->Prepare();
                ClipToWindow(theWindow);
                CDragPane::lastHilitedPane = pane;
                pane->HiliteDrag(theDrag, &r);
                g.inHilite = true;
                return noErr;
            }
        }
        // The new pane is highlighted at the next message.
        if ((pane == nullptr && g.inHilite) ||
            (CDragPane::lastHilitedPane != nullptr && pane != CDragPane::lastHilitedPane))
            UnhiliteLast(theWindow, theDrag);
        return noErr;
    }
    case kDragTrackingLeaveHandler:
        return noErr;
    default:
        return paramErr;
    }
}

OSErr MyReceiveHandler(WindowPtr theWindow, void*, DragReference theDrag) {
    Rect r{};
    CDragPane* pane = PaneUnderDrag(theDrag, theWindow, &r);
    if (pane == nullptr || !pane->DragItemsAreAcceptable(theDrag)) return dragNotAcceptedErr;
    ItemReference item = 0;
    if (const OSErr err = GetDragItemReferenceNumber(theDrag, 1, &item); err != noErr) return err;
    theDestination = pane;
    pane->Prepare();
    ClipToWindow(theWindow);
    pane->UnHiliteDrag(theDrag);
    gDragHandlerGlobals.inHilite = false;
    pane->dragSourceMark = 0;
    // A plain drop moves, an Option drop copies.
    const Boolean optionDown = KeyIsDown(kVKOption);
    if (theSource == pane) pane->ClearDragSource(optionDown);
    const OSErr result = pane->UnwrapDragStuff(theDrag, item);
    if (!gMyDrag) {
        // A drop from outside the program: undoable here, since no drag of ours will
        // leave a task for it.
        theSource = nullptr;
        CDragDropTask* task = new CDragDropTask;
        task->IDragDropTask(kDropTaskName, gDesktop, pane, optionDown, nullptr, pane);
        if (pane->supervisor != nullptr) pane->supervisor->Notify(task);
        else task->Dispose();
    }
    return result;
}

CDragPane* FindTheDropPane(LongPt pt, Point* windowPt) {
    CDragDesktop* desktop = DragDesktop();
    if (desktop == nullptr || pt.v < -32768 || pt.v > 32767 || pt.h < -32768 || pt.h > 32767) return nullptr;
    const Point global{static_cast<int16_t>(pt.v), static_cast<int16_t>(pt.h)};
    WindowPtr macWindow = nullptr;
    if (FindWindow(global, &macWindow) != inContent || macWindow == nullptr) return nullptr;
    CWindow* window = CWindow::FromMacWindow(macWindow);
    if (window == nullptr) return nullptr;
    const Rect content = (**reinterpret_cast<WindowPeek>(macWindow)->contRgn).rgnBBox;
    const Point local{static_cast<int16_t>(global.v - content.top), static_cast<int16_t>(global.h - content.left)};
    CDragPane* pane = AsDragPane(desktop->InDragableView(window, local, false));
    if (pane != nullptr && windowPt != nullptr) *windowPt = local;
    return pane;
}

// --- The drag desktop's side -------------------------------------------------------------------------

int16_t PaneDrags::DragFlags(CView* view) {
    CDragPane* pane = AsDragPane(view);
    return pane != nullptr ? pane->dragFlags : 0;
}

void PaneDrags::PaneRect(CView* view, Rect* r) {
    CDragPane* pane = AsDragPane(view);
    if (pane != nullptr) LongToQDRect(&pane->frame, r);
    else *r = Rect{0, 0, 0, 0};
}

bool PaneDrags::ReadyToDrag(CView* pane, Point windowPt) {
    CDragPane* p = AsDragPane(pane);
    return p != nullptr && p->ReadyToDrag(windowPt);
}

bool PaneDrags::RunDrag(CView* view, bool optionDown) {
    CDragPane* pane = AsDragPane(view);
    if (pane == nullptr) return false;
    Ptr text = nullptr, styles = nullptr;
    int32_t textLength = 0, stylesLength = 0;
    pane->OLEDragStuff(&text, &textLength, &styles, &stylesLength);
    if (text == nullptr) {
        if (styles != nullptr) DisposePtr(styles);
        return false;
    }
    pane->AdjustDragCursor();

    DragReference drag = 0;
    OSErr err = NewDrag(&drag);
    if (err == noErr) {
        const ItemReference item = reinterpret_cast<ItemReference>(pane);
        err = AddDragItemFlavor(drag, item, kTextFlavor, text, textLength, 0);
        if (err == noErr && styles != nullptr)
            err = AddDragItemFlavor(drag, item, kStyleFlavor, styles, stylesLength, 0);
    }
    OSErr tracked = userCanceledErr;
    if (err == noErr) {
        // The outline of the pane follows the mouse from where the button went down.
        pane->Prepare();
        EventRecord down{};
        down.what = mouseDown;
        GetMouse(&down.where);
        LocalToGlobal(&down.where);
        down.modifiers = static_cast<uint16_t>(optionDown ? optionKey : 0);
        LongRect frame = pane->frame;
        Rect global;
        pane->FrameToGlobalR(&frame, &global);
        RgnHandle outline = NewRgn();
        pane->CreateDragRegion(&global, outline);
        TRY {
            tracked = TrackDrag(drag, &down, outline);
        } CATCH {
            // A drop that failed (a text past its limit) takes nothing.
            DisposeRgn(outline);
            DisposeDrag(drag);
            DisposePtr(text);
            if (styles != nullptr) DisposePtr(styles);
        } ENDTRY
        DisposeRgn(outline);
    }
    if (drag != 0) DisposeDrag(drag);
    DisposePtr(text);
    if (styles != nullptr) DisposePtr(styles);
    // A drag that nobody took leaves the document's undo as it was.
    if (tracked != noErr) return true;
    CDragDropTask* task = new CDragDropTask;
    task->IDragDropTask(kDropTaskName, gDesktop, pane, optionDown, pane, AsDragPane(theDestination));
    if (pane->supervisor != nullptr) pane->supervisor->Notify(task);
    else task->Dispose();
    return true;
}

void InstallDragPaneHandlers() {
    static PaneDrags drags;
    gTrackingHandler = MyTrackingHandler;
    gReceiveHandler = MyReceiveHandler;
    SetDragPanes(drags);
}
