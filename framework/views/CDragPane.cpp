// framework/views/CDragPane.cpp
#include "framework/views/CDragPane.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/core/Failure.h"
#include "framework/docs/CDocument.h"
#include "framework/views/CDragTask.h"
#include "framework/views/ShellForViews.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/sound/Sound.h"

// Keeps a table of windows and their drag panes, so that the Drag Manager handlers go in with a
// window's first drag pane and come out with its last. It also supplies the shared defaults for
// highlighting, the drag outline and the test of an incoming drag. Setting up a pane enters it in
// the table and then sets its dragFlags; disposing it broadcasts the fact first and leaves the
// table afterwards. The methods that pack, unpack, add and remove dragged data are left to
// subclasses. The two handler pointers are shared state too: unless both are stored, windows are
// counted but no handler is installed.
DEFINE_CLASS_INFO(CDragPane, CPane)

DragTrackingHandlerUPP gTrackingHandler = nullptr;
DragReceiveHandlerUPP gReceiveHandler = nullptr;
CDragPane* CDragPane::lastHilitedPane = nullptr;

namespace {

constexpr FlavorType kTextFlavor = 'TEXT';

// A window with the handlers and its drag panes; the first pane is the handlers'
// reference. The handlers go only with the window's last drag pane.
struct HandlerWindow {
    WindowPtr window;
    std::vector<CDragPane*> panes;
};
std::vector<HandlerWindow> sInstalledWindows;

// The pointer leads into the vector, so it holds only until the next push_back or erase.
HandlerWindow* Find(WindowPtr window) {
    for (HandlerWindow& w : sInstalledWindows)
        if (w.window == window) return &w;
    return nullptr;
}

// Without stored handlers (a program that has not set up drag and drop) the windows are
// only counted.
bool HaveHandlers() { return gTrackingHandler != nullptr && gReceiveHandler != nullptr; }

// Both handlers go in or neither does: if the receive handler is refused, the tracking handler is
// taken out again before the error is returned.
OSErr InstallBoth(WindowPtr window, CDragPane* reference) {
    if (!HaveHandlers()) return noErr;
    OSErr err = InstallTrackingHandler(gTrackingHandler, window, reference);
    if (err != noErr) return err;
    err = InstallReceiveHandler(gReceiveHandler, window, reference);
    if (err != noErr) RemoveTrackingHandler(gTrackingHandler, window);
    return err;
}

void RemoveBoth(WindowPtr window) {
    if (!HaveHandlers()) return;
    RemoveReceiveHandler(gReceiveHandler, window);
    RemoveTrackingHandler(gTrackingHandler, window);
}

}  // namespace

void CDragPane::IDragPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                          int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                          Boolean canDrag, Boolean acceptsDrops) {
    // IPane comes first because it takes macPort from the enclosure, and InstallDragHandlers finds
    // the window through macPort.
    IPane(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing);
    InstallDragHandlers(canDrag, acceptsDrops);
    sourceKept = 0;
}

int CDragPane::DragPanesOf(WindowPtr window) {
    const HandlerWindow* w = Find(window);
    return w != nullptr ? static_cast<int>(w->panes.size()) : 0;
}

void CDragPane::InstallDragHandlers(Boolean canDrag, Boolean acceptsDrops) {
    WindowPtr window = reinterpret_cast<WindowPtr>(macPort);
    // A pane is entered only once, however often this is called. A pane without a port is not
    // counted, but its flags are still set below.
    if (!handlersCounted && window != nullptr) {
        HandlerWindow* w = Find(window);
        if (w == nullptr) {
            // A failure leaves the pane's dragFlags unset.
            FailOSErr(InstallBoth(window, this));
            // The entry is made only after the handlers are in, so a failed installation leaves no
            // window in the table.
            sInstalledWindows.push_back(HandlerWindow{window, {}});
            w = &sInstalledWindows.back();
        }
        w->panes.push_back(this);
        handlersCounted = true;
    }
    // The bits are added to what is there: both arguments true give 1 | 2 = 3, and a false
    // argument clears nothing.
    if (canDrag) dragFlags |= kCanDrag;
    if (acceptsDrops) dragFlags |= kAcceptsDrops;
}

void CDragPane::RemoveDragHandlers() {
    if (!handlersCounted) return;
    handlersCounted = false;
    WindowPtr window = reinterpret_cast<WindowPtr>(macPort);
    HandlerWindow* w = Find(window);
    if (w == nullptr) return;
    // This has to be read before the erase, after which front() is a different pane.
    const bool wasReference = !w->panes.empty() && w->panes.front() == this;
    w->panes.erase(std::remove(w->panes.begin(), w->panes.end(), this), w->panes.end());
    if (w->panes.empty()) {
        RemoveBoth(window);
        sInstalledWindows.erase(sInstalledWindows.begin() + (w - sInstalledWindows.data()));
    } else if (wasReference) {
        // The handlers must not keep a disposed pane as their reference.
        RemoveBoth(window);
        // The erase keeps the order, so with panes A, B and C the removal of A makes B the new
        // reference.
        FailOSErr(InstallBoth(window, w->panes.front()));
    }
}

// The documents sit above the panes (they own windows of panes), so a document is
// recognised by its class record's name rather than by linking its record.
static bool IsDocument(const CObject* obj) {
    // The walk goes from the object's own class up through its bases, so a subclass of CDocument
    // is recognised as well.
    for (const __StatClassStruct* c = obj->KorvanGetClassInfo(); c != nullptr; c = c->base)
        if (std::strcmp(c->name, "CDocument") == 0) return true;
    return false;
}

void CDragPane::ProviderChanged(CCollaborator* aProvider, int32_t reason, void* info) {
    if ((reason == kDragPaneDisposed || reason == kDragUndoInvalid) && supervisor != nullptr) {
        CBureaucrat* b = supervisor;
        while (b != nullptr && !IsDocument(b)) b = b->supervisor;
        // Only the nearest document up the supervisor chain is looked at, and an undo task of
        // another kind is left alone.
        if (b != nullptr && member(static_cast<CDocument*>(b)->lastTask, CDragTask)) supervisor->Notify(nullptr);
    }
    CBureaucrat::ProviderChanged(aProvider, reason, info);
}

void CDragPane::Dispose() {
    if (lastHilitedPane == this) lastHilitedPane = nullptr;
    BroadcastChange(kDragPaneDisposed, nullptr);
    // This must run before CPane::Dispose, since it still reads macPort to find the window's
    // entry.
    RemoveDragHandlers();
    CPane::Dispose();
}

// --- What the subclasses do ------------------------------------------------------------------------------

Boolean CDragPane::PackageDragStuff(DragReference, Point*, Rect*) {
    SubclassResponsibility();
    return false;
}

void CDragPane::OLEDragStuff(Ptr*, int32_t*, Ptr*, int32_t*) { SubclassResponsibility(); }

OSErr CDragPane::UnwrapDragStuff(DragReference, ItemReference) {
    SubclassResponsibility();
    return noErr;
}

OSErr CDragPane::DealWithDroppedData(Ptr, int32_t, Ptr, int32_t) {
    SubclassResponsibility();
    return noErr;
}

void CDragPane::ClearDragSource(Boolean) { dragSourceMark = 0; }

void CDragPane::RemoveDraggedStuff(Ptr*, Ptr*) {
    SysBeep(1);
    SubclassResponsibility();
    dragSourceMark = 0;
}

void CDragPane::AddDraggedStuff(Ptr, Ptr) {
    SysBeep(1);
    SubclassResponsibility();
    dragSourceMark = 0;
}

Boolean CDragPane::ReadyToDrag(Point) {
    SubclassResponsibility();
    return false;
}

void CDragPane::DropLocation(Point) { SubclassResponsibility(); }

// --- Highlighting and acceptance ---------------------------------------------------------------------------

void CDragPane::HiliteDrag(DragReference theDrag, const Rect* r) {
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, r);
    const OSErr err = ShowDragHilite(theDrag, rgn, false);
    // The region is disposed before the error is checked, so a failure cannot leave it behind.
    DisposeRgn(rgn);
    FailOSErr(err);
}

void CDragPane::UnHiliteDrag(DragReference theDrag) { FailOSErr(HideDragHilite(theDrag)); }

void CDragPane::AdjustDragCursor() {
    if (gPanning != 0) TheShellForViews().ShowPanCursor(gPanning);
    else TheShellForViews().SetCursor(&qd.arrow);
}

// Leaves in rgn, which the caller owns, a border one pixel wide just inside r. A rectangle of 10
// by 20 loses its inner 8 by 18, so 200 - 144 = 56 pixels remain.
void CDragPane::CreateDragRegion(const Rect* r, RgnHandle rgn) {
    RectRgn(rgn, r);
    RgnHandle inner = NewRgn();
    Rect in = *r;
    InsetRect(&in, 1, 1);
    RectRgn(inner, &in);
    DiffRgn(rgn, inner, rgn);
    DisposeRgn(inner);
}

// Accepts exactly one item that carries non-empty text. An error from the Drag Manager counts as a
// refusal here and is not passed on as a failure. Items are numbered from 1.
Boolean CDragPane::DragItemsAreAcceptable(DragReference theDrag) {
    UInt16 items = 0;
    if (CountDragItems(theDrag, &items) != noErr || items != 1) return false;
    ItemReference item = 0;
    if (GetDragItemReferenceNumber(theDrag, 1, &item) != noErr) return false;
    Size size = 0;
    if (GetFlavorDataSize(theDrag, item, kTextFlavor, &size) != noErr) return false;
    return size > 0;
}
