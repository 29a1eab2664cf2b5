// framework/windows/DragHandlers.cpp
#include "framework/windows/DragHandlers.h"

#include <algorithm>

#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/views/CDragDropTask.h"
#include "framework/views/CDragPane.h"
#include "framework/windows/CDropSource.h"
#include "framework/windows/CTextData.h"
#include "framework/windows/CWindow.h"
#include "toolbox/drag/DragOutside.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Carries drags into and out of the drag panes and turns finished drops into undoable tasks. The
// tracking handler settles on entry whether a drag is acceptable, then keeps the highlight in step
// with the pane under the mouse; the receive handler unwraps the dropped item into that pane.
// RunDrag is the sending side: it packs the pane's text into flavours, tracks the drag, then reads
// theDestination, set by the receive handler, to learn whether a pane here took the drop.
// InstallDragPaneHandlers puts all of this into use.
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

// ClipRect acts on the current port, so each caller prepares its pane first.
void ClipToWindow(WindowPtr theWindow) { ClipRect(&theWindow->portRect); }

void UnhiliteLast(WindowPtr theWindow, DragReference theDrag) {
    CDragPane* last = CDragPane::lastHilitedPane;
    // Cleared before the null test, so that the next pane can be highlighted even when there is no
    // last one to restore.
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
        // The verdict holds for the whole stay: the window messages below read it and do not ask
        // the pane again. A null refCon counts as a refusal.
        g.canAcceptDrag = reference != nullptr && reference->DragItemsAreAcceptable(theDrag);
        g.inHilite = false;
        return g.canAcceptDrag ? OSErr{noErr} : OSErr{dragNotAcceptedErr};
    }
    case kDragTrackingEnterWindow:
    case kDragTrackingInWindow:
    case kDragTrackingLeaveWindow: {
        if (!g.canAcceptDrag) return noErr;
        Rect r{};
        // Leaving the window is treated as having no pane under the mouse, which leads to the
        // removal of the highlight below.
        CDragPane* pane = message == kDragTrackingLeaveWindow ? nullptr : PaneUnderDrag(theDrag, theWindow, &r);
        if (pane != nullptr) {
            Point mouse, pinned;
            GetDragMouse(theDrag, &mouse, &pinned);
            // The content region's box is global, so subtracting its corner makes the mouse
            // relative to the window: a mouse at v 150, h 220 over content starting at v 100, h
            // 200 gives v 50, h 20.
            const Rect content = (**reinterpret_cast<WindowPeek>(theWindow)->contRgn).rgnBBox;
            pane->DropLocation(Point{static_cast<int16_t>(mouse.v - content.top),
                                     static_cast<int16_t>(mouse.h - content.left)});
            // Passing straight from one pane to another takes two messages: the first finds
            // inHilite still set and falls through to remove the old highlight, the second comes
            // in here and highlights the new pane.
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
    // Items are counted from 1, and only the first is taken. A failure here returns before any
    // drag state has changed.
    if (const OSErr err = GetDragItemReferenceNumber(theDrag, 1, &item); err != noErr) return err;
    // RunDrag tests this after tracking; were it not set, a drop within the program would leave no
    // undo task there.
    theDestination = pane;
    pane->Prepare();
    ClipToWindow(theWindow);
    pane->UnHiliteDrag(theDrag);
    gDragHandlerGlobals.inHilite = false;
    pane->dragSourceMark = 0;
    // A plain drop moves, an Option drop copies.
    const Boolean optionDown = KeyIsDown(kVKOption);
    // Needed only for a drop back into the pane the drag came from, and done before the dropped
    // data is unwrapped into it.
    if (theSource == pane) pane->ClearDragSource(optionDown);
    const OSErr result = pane->UnwrapDragStuff(theDrag, item);
    if (!gMyDrag) {
        // A drop from outside the program: undoable here, since no drag of ours will
        // leave a task for it.
        theSource = nullptr;
        CDragDropTask* task = new CDragDropTask;
        task->IDragDropTask(kDropTaskName, gDesktop, pane, optionDown, nullptr, pane);
        // The supervisor receives the task; a pane without one has nobody to pass it to, so the
        // task is disposed of here.
        if (pane->supervisor != nullptr) pane->supervisor->Notify(task);
        else task->Dispose();
    }
    return result;
}

CDragPane* FindTheDropPane(LongPt pt, Point* windowPt) {
    CDragDesktop* desktop = DragDesktop();
    // A Point holds 16-bit coordinates, so larger values are refused before the casts; 40000 would
    // otherwise wrap to -25536 and could hit an unrelated window.
    if (desktop == nullptr || pt.v < -32768 || pt.v > 32767 || pt.h < -32768 || pt.h > 32767) return nullptr;
    const Point global{static_cast<int16_t>(pt.v), static_cast<int16_t>(pt.h)};
    WindowPtr macWindow = nullptr;
    if (FindWindow(global, &macWindow) != inContent || macWindow == nullptr) return nullptr;
    CWindow* window = CWindow::FromMacWindow(macWindow);
    if (window == nullptr) return nullptr;
    const Rect content = (**reinterpret_cast<WindowPeek>(macWindow)->contRgn).rgnBBox;
    const Point local{static_cast<int16_t>(global.v - content.top), static_cast<int16_t>(global.h - content.left)};
    CDragPane* pane = AsDragPane(desktop->InDragableView(window, local, false));
    // Written only on success, so the caller's point is unchanged when no pane is found.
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
    // The pane's frame is in long coordinates and is converted to a QuickDraw rectangle; a view
    // that is no drag pane gets an empty one.
    if (pane != nullptr) LongToQDRect(&pane->frame, r);
    else *r = Rect{0, 0, 0, 0};
}

bool PaneDrags::ReadyToDrag(CView* pane, Point windowPt) {
    CDragPane* p = AsDragPane(pane);
    return p != nullptr && p->ReadyToDrag(windowPt);
}

namespace {

// The drop source decides, at every turn of the drag, whether it goes on, drops or is
// cancelled.
int16_t AskSource(void* refCon, Boolean escapeDown, Boolean buttonDown) {
    // Of the key state only the mouse button is passed on. An answer that is neither cancel nor
    // drop lets the drag go on.
    const HRESULT answer =
        static_cast<CDropSource*>(refCon)->QueryContinueDrag(escapeDown, buttonDown ? MK_LBUTTON : 0);
    if (answer == DRAGDROP_S_CANCEL) return kDragCancelled;
    return answer == DRAGDROP_S_DROP ? kDragDrops : kDragGoesOn;
}

// The drag's text data and drop source, released however the drag ends.
struct DragObjects {
    CTextData* data;
    CDropSource* source;
    ~DragObjects() {
        source->Release();
        data->Release();
    }
};

// Copies one format of the data into a flavour of the drag item.
OSErr AddFlavorFrom(CTextData* data, uint16_t format, DragReference drag, ItemReference item, FlavorType type,
                    Size length) {
    // Only the format is filled in; the defaults already ask for the content aspect in a memory
    // block.
    FORMATETC f;
    f.cfFormat = format;
    STGMEDIUM medium;
    if (data->GetData(&f, &medium) != S_OK) return cantGetFlavorErr;
    // The length is capped by the block: asking for 12 bytes of a 10-byte block adds 10.
    return AddDragItemFlavor(drag, item, type, medium.block.data(),
                             std::min<Size>(length, static_cast<Size>(medium.block.size())), 0);
}

}  // namespace

// False means that no drag was attempted, because the view is no drag pane or has no text to give.
// True covers everything after that, including a cancelled drag or a failed set-up.
bool PaneDrags::RunDrag(CView* view, bool optionDown) {
    CDragPane* pane = AsDragPane(view);
    if (pane == nullptr) return false;
    Ptr text = nullptr, styles = nullptr;
    int32_t textLength = 0, stylesLength = 0;
    // Both blocks belong to this function afterwards and are disposed of on either path below.
    pane->OLEDragStuff(&text, &textLength, &styles, &stylesLength);
    if (text == nullptr) {
        if (styles != nullptr) DisposePtr(styles);
        return false;
    }
    // The dragged text and its styles, as the panes of ours and other programs take them.
    DragObjects objects{new CTextData(text, textLength, styles, styles != nullptr ? stylesLength : 0),
                        new CDropSource};
    DisposePtr(text);
    if (styles != nullptr) DisposePtr(styles);
    // Declared after objects, so it is destroyed first, while the data it refers to is still held.
    TextDataOffer offer(objects.data);
    pane->AdjustDragCursor();

    DragReference drag = 0;
    OSErr err = NewDrag(&drag);
    if (err == noErr) {
        const ItemReference item = reinterpret_cast<ItemReference>(pane);
        // The last byte counted by textSize stays out of the flavour: a textSize of 4 adds 3
        // bytes.
        err = AddFlavorFrom(objects.data, CF_TEXT, drag, item, kTextFlavor, objects.data->textSize - 1);
        if (err == noErr && objects.data->styleSize > 0)
            err = AddFlavorFrom(objects.data, CF_STYL, drag, item, kStyleFlavor, objects.data->styleSize);
        // The hooks point at the local offer and drop source, so the drag has to be disposed of
        // before this function ends.
        if (err == noErr) err = SetDragOutsideHooks(drag, DragOutsideHooks{&offer, AskSource, objects.source});
    }
    // Starting as cancelled lets a failed set-up leave by the same exit as a drag the user gave
    // up.
    OSErr tracked = userCanceledErr;
    if (err == noErr) {
        // The outline of the pane follows the mouse from where the button went down.
        pane->Prepare();
        EventRecord down{};
        down.what = mouseDown;
        // GetMouse answers in the current port's coordinates, so the pane is prepared first and
        // the point is then made global.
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
        } ENDTRY
        DisposeRgn(outline);
    }
    if (drag != 0) DisposeDrag(drag);
    // A drag that nobody took, or that another program took, leaves the document's undo
    // as it was.
    if (tracked != noErr || theDestination == nullptr) return true;
    CDragDropTask* task = new CDragDropTask;
    // The fifth argument is the source pane, null for a drop from outside; the last is the pane
    // that took the drop, which may be the same one.
    task->IDragDropTask(kDropTaskName, gDesktop, pane, optionDown, pane, AsDragPane(theDestination));
    if (pane->supervisor != nullptr) pane->supervisor->Notify(task);
    else task->Dispose();
    return true;
}

void InstallDragPaneHandlers() {
    // Static, because the desktop goes on using this object after the function returns.
    static PaneDrags drags;
    gTrackingHandler = MyTrackingHandler;
    gReceiveHandler = MyReceiveHandler;
    SetDragPanes(drags);
}
