// modelwindow/CHWorkShtDoc.cpp
#include "modelwindow/CHWorkShtDoc.h"

#include <algorithm>

#include "modelwindow/CBlockLabel.h"
#include "modelwindow/CHelpScrollPane.h"
#include "modelwindow/CWorkShtDoc.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/WorksheetClones.h"

#include "blockcall/BlockMessages.h"
#include "framework/app/CApplication.h"
#include "framework/core/PStrings.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/BlockCallState.h"
#include "blockcall/GlobalsRecord.h"
#include "model/blocktypes/RunFlags.h"
#include "model/hblocks/CHBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtPane.h"
#include "framework/menus/CBartender.h"
#include "runtime/help/HelpFunctions.h"
#include "shell/Drawing.h"
#include "shell/ErrorState.h"
#include "shell/ShellGlue.h"
#include "shell/tips/CCpChore.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/windows/Windows.h"

// Opens, runs and closes a window on a block's inner worksheet, which the window borrows and never
// owns. Opening ties block, worksheet, model and window together, builds the views, then restores
// the place and scroll position held in the block. Closing undoes those ties and writes place and
// scroll position back, so the block carries the window's state from one opening to the next.
// Filing commands go to the model the block belongs to, and activation makes that model the active
// one. Blocks reach this code through the functions set in InstallHBlockWindows.
DEFINE_CLASS_INFO(CHWorkShtDoc, CWorkShtDoc)

namespace {

constexpr int16_t kMinSizeMargin = 20;
constexpr int16_t kOnDesktopProbe = 100;   // this far into the saved place must be desktop
constexpr int16_t kBelowTools = 30;

// Climbs the enclosures until a window turns up. A view outside any window ends the climb at null,
// which callers must be ready for.
CWindow* WindowOf(CView* view) {
    while (view != nullptr && !member(view, CWindow)) view = view->enclosure;
    return static_cast<CWindow*>(view);
}

// The window's interior in global coordinates.
Rect GlobalInterior(CWindow* window) {
    // LocalToGlobal converts through the current port, so the window has to be prepared before its
    // corners are converted.
    window->Prepare();
    Rect r = window->GetMacPort()->portRect;
    Point tl{r.top, r.left}, br{r.bottom, r.right};
    LocalToGlobal(&tl);
    LocalToGlobal(&br);
    return Rect{tl.v, tl.h, br.v, br.h};
}

// A saved place the window may take again: not empty, on the desktop, below the Tools window.
bool UsablePlace(const Rect& r) {
    if (EmptyRect(&r)) return false;
    // Only one point is tested, not the whole rectangle: a place at top 60, left 40 is probed at
    // 160 down and 140 across.
    const Point probe{static_cast<int16_t>(r.top + kOnDesktopProbe), static_cast<int16_t>(r.left + kOnDesktopProbe)};
    RgnHandle desktop = GetGrayRgn();
    // Without a desktop region no place counts as usable, and the window is then placed as a new
    // one.
    return desktop != nullptr && PtInRgn(probe, desktop) && r.top > gToolsDirHeight + kBelowTools;
}

}  // namespace

// Takes the block's frame from worksheet to window to global coordinates. `r` is written only on
// success, so after a false result the caller still has its old contents.
Boolean BlockGlobalRect(CHBlock* block, Rect* r) {
    CWorkShtPane* pane = block->itsWorkSht != nullptr ? block->itsWorkSht->pane : nullptr;
    if (pane == nullptr && gActiveModelDoc != nullptr) pane = gActiveModelDoc->pane;
    CWindow* window = pane != nullptr ? WindowOf(pane) : nullptr;
    if (window == nullptr) return false;
    Rect frame{};
    block->GetModWhere(&frame, false, false);
    const LongRect f{frame.top, frame.left, frame.bottom, frame.right};
    Rect w{};
    pane->Prepare();
    pane->FrameToWindR(&f, &w);
    // The points are in window coordinates by now, so it is the window that must be prepared here,
    // not the pane as for FrameToWindR.
    window->Prepare();
    Point tl{w.top, w.left}, br{w.bottom, w.right};
    LocalToGlobal(&tl);
    LocalToGlobal(&br);
    *r = Rect{tl.v, tl.h, br.v, br.h};
    return true;
}

// Sets the document fields itself, on top of IDirector, instead of going through a document
// initializer. `block` and `worksheet` must be set before BuildWindow, since BuildScrollPane
// passes the block on to the scroll pane.
void CHWorkShtDoc::IHWorkShtDoc(CHBlock* aBlock) {
    IDirector(gApplication);
    mainPane = nullptr;
    file = nullptr;
    lastTask = nullptr;
    dirty = false;
    printer = nullptr;
    ownsPrinter = false;
    itsHeader = nullptr;
    itsFooter = nullptr;
    footerText[0] = 0;
    useOwnPageNumbers = false;
    block = aBlock;
    worksheet = aBlock->Inner();
    modelDoc = worksheet->modelDoc;
    if (modelDoc != nullptr) document = modelDoc->document;
    worksheet->windowDoc = this;
    BuildWindow();
    // The clones on the block's worksheet live while its window is open.
    if (worksheet->cloneList != nullptr) TheWorksheetClones().BuildPanes(pane, worksheet, false);

    // Where the window was when it last closed, when that place still serves. The block
    // keeps the interior inset by 1.
    const Rect saved = block->savedRect;
    if (UsablePlace(saved)) {
        // Undoes the inset made in Dispose. An interior from 100 to 500 across was kept as 101 to
        // 499, so the window moves to 100 and gets the width 499 - 101 + 2 = 400. Dropping either
        // correction would shift or shrink the window a little at each reopening.
        window->Move(static_cast<int16_t>(saved.left - 1), static_cast<int16_t>(saved.top - 1));
        window->ChangeSize(static_cast<int16_t>(saved.right - saved.left + 2),
                           static_cast<int16_t>(saved.bottom - saved.top + 2));
    } else {
        // Placing comes before sizing because MakeWindMinSize limits the size by the room between
        // the window's corner and the edge of the desktop.
        if (gDecorator != nullptr) gDecorator->PlaceNewWindow(window);
        MakeWindMinSize();
    }
    // The scroll position is restored even when the saved place was refused.
    const LongPt scrolled{block->savedPoint.v, block->savedPoint.h};
    pane->ScrollTo(&scrolled, false);

    // Zooms only if the block's own worksheet has a pane. Without this test BlockGlobalRect would
    // fall back on the active model's pane, where the block need not be.
    if (block->itsWorkSht != nullptr && block->itsWorkSht->pane != nullptr) {
        Rect from{};
        if (BlockGlobalRect(block, &from)) {
            const Rect to = GlobalInterior(window);
            ZoomRect(&from, &to, true);
        }
    }
    Str255 label;
    block->GetLabel(label);
    // The cast holds because BuildScrollPane below stores a CHelpScrollPane.
    if (auto* scroll = static_cast<CHelpScrollPane*>(scrollPane); scroll->blockLabel != nullptr)
        scroll->blockLabel->SetTextString(label);

    Str255 name, part;
    block->GetIndexString(name);
    // A Pascal string: the length byte 3, then three spaces. An index string of 12 and the name
    // Tank give the title "12   Tank".
    const unsigned char spaces[] = "\x03   ";
    ConcatPStrings(name, spaces);
    block->GetName(part);
    ConcatPStrings(name, part);
    SetName(name);
    pane->CalculateWorksheetBounds();
    window->Show();
    window->Select();
}

// The null last argument means there is no tab row, so CHelpScrollPane always fits this pane to
// its enclosure both ways.
void CHWorkShtDoc::BuildScrollPane() {
    const Rect content = window->GetMacPort()->portRect;
    auto* scroll = new CHelpScrollPane;
    scroll->IHelpScrollPane(window, this, static_cast<int16_t>(content.right - content.left),
                            static_cast<int16_t>(content.bottom - content.top), 0, 0, sizELASTIC, sizELASTIC, true, true,
                            true, block, nullptr);
    scroll->SetSteps(kScrollStep, kScrollStep);
    scrollPane = scroll;
}

void CHWorkShtDoc::MakeWindMinSize() {
    if (window == nullptr || pane == nullptr) return;
    Rect size{};
    pane->GetWorkShtSize(&size);
    // No larger than the desktop.
    RgnHandle desktop = GetGrayRgn();
    // With no desktop region the limit is the largest 16-bit coordinate.
    const Rect screen = desktop != nullptr ? (**desktop).rgnBBox : Rect{0, 0, 32767, 32767};
    const Rect at = GlobalInterior(window);
    // With contents 600 wide, the window's left at 500 and the desktop's right at 1000, the width
    // is the lesser of 620 and 500, so 500. The right and bottom of `size` serve as width and
    // height, which counts on it starting at 0, 0.
    const int16_t width = static_cast<int16_t>(std::min<int32_t>(size.right + kMinSizeMargin, screen.right - at.left));
    const int16_t height = static_cast<int16_t>(std::min<int32_t>(size.bottom + kMinSizeMargin, screen.bottom - at.top));
    window->ChangeSize(width, height);
}

CWorkShtDoc* CHWorkShtDoc::ModelDoc() const { return modelDoc; }

// `owner` keeps the block in reach after `block` is cleared, because place and scroll position are
// stored later. The window and pane are still needed for that, so the base Dispose comes last.
void CHWorkShtDoc::Dispose() {
    file = nullptr;
    CHBlock* owner = block;
    if (block != nullptr) block->itsWindow = nullptr;
    block = nullptr;
    if (worksheet != nullptr) {
        // The worksheet is the block's: this window only lets go of it.
        NotifyClean(nullptr);
        // Comes before the worksheet loses its pane and `worksheet` is cleared, as both are passed
        // here.
        TheWorksheetClones().ClosePanes(pane, worksheet);
        worksheet->DoDocClosing();
        worksheet->pane = nullptr;
        worksheet->windowDoc = nullptr;
        // Keeps the global from staying on a worksheet that has no window any more. It becomes
        // null if there is no model.
        if (gActiveModelWorkSht == worksheet) gActiveModelWorkSht = modelDoc != nullptr ? modelDoc->worksheet : nullptr;
        worksheet = nullptr;
    }
    if (window != nullptr && owner != nullptr) {
        // The block keeps the window's place and scroll position for the next opening.
        Rect interior = GlobalInterior(window);
        InsetRect(&interior, 1, 1);
        owner->savedRect = interior;
        if (pane != nullptr) {
            LongPt at{};
            pane->GetPosition(&at);
            owner->savedPoint = Point{static_cast<int16_t>(at.v), static_cast<int16_t>(at.h)};
        }
        window->Hide();
        CWorkSht* outer = owner->itsWorkSht;
        if (outer != nullptr && (gSimulation || (outer->modelDoc != nullptr && outer->modelDoc->document.doc.locked != 0)))
            owner->UnselectWkObj(true);
        Rect to{};
        if (BlockGlobalRect(owner, &to)) {
            // Brings back the true interior after the inset for saving, so the closing zoom starts
            // from the window's real edge.
            InsetRect(&interior, -1, -1);
            ZoomRect(&to, &interior, false);
        }
    }
    if (gActiveModelDoc == this) gActiveModelDoc = modelDoc;
    // Goes straight to CDocHdFt, passing over CWorkShtDoc's Dispose; the worksheet has already
    // been let go above.
    CDocHdFt::Dispose();
}

void CHWorkShtDoc::DoCommand(int32_t theCommand) {
    switch (theCommand) {
    case cmdSave:
    case cmdSaveAs:
    case cmdRevert:
        // These commands end here even without a model, so CWorkShtDoc never gets to file the
        // inner worksheet.
        if (modelDoc != nullptr) modelDoc->DoCommand(theCommand);
        return;
    case kHelpCommand:
        // The blocks inside may answer the button; otherwise the block's own help shows.
        if (block != nullptr && !block->CallMod(HBLOCKHELPBUTTON, false, true)) {
            if (gWatchCursor != nullptr) SetCursor(*gWatchCursor);
            // globalIndex counts from 1 and ShowBlockHelp is given a number from 0: index 5 asks
            // for 4.
            ShowBlockHelp(block->globalIndex - 1);
        }
        return;
    default: CWorkShtDoc::DoCommand(theCommand);
    }
}

void CHWorkShtDoc::UpdateMenus() {
    if (modelDoc != nullptr) dirty = modelDoc->dirty;
    CWorkShtDoc::UpdateMenus();
    // Save and Revert are set after the base call, so the model's state has the last word. Revert
    // also needs a path, since a model without one has no file to return to.
    const bool modelChanged = modelDoc != nullptr && modelDoc->dirty;
    if (modelChanged)
        gBartender->EnableCmd(cmdSave);
    else
        gBartender->DisableCmd(cmdSave);
    if (modelChanged && !modelDoc->path.empty())
        gBartender->EnableCmd(cmdRevert);
    else
        gBartender->DisableCmd(cmdRevert);
    gBartender->EnableCmd(cmdClose);
    gBartender->EnableCmd(cmdSaveAs);
    // Strings 9, 10 and 11 go to cmdSave, cmdSave + 1 and cmdSave + 2, so the three command
    // numbers must stay consecutive. An empty string leaves the item's text alone.
    for (int16_t i = 0; i < 3; ++i) {
        Str255 text;
        GetIndString(text, kHBlockSaveTexts, static_cast<int16_t>(kHBlockSaveFirstText + i));
        if (text[0] != 0) gBartender->SetCmdText(cmdSave + i, text);
    }
}

void CHWorkShtDoc::Activate() {
    CancelToolTip();
    // Runs and the Run menu act on the model the block belongs to.
    if (!gSimulation && !gInBlock && modelDoc != nullptr) {
        gActiveModelWorkSht = modelDoc->worksheet;
        gActiveModelDoc = modelDoc;
    }
    // Reads gActiveModelDoc after the step above may have changed it. When that step is passed
    // over, the lock follows whichever model was already active.
    TheWorksheetView().SetToolsLocked(gActiveModelDoc != nullptr && gActiveModelDoc->document.doc.locked != 0);
    CDocument::Activate();
    if (modelDoc != nullptr) modelDoc->ActivateModel(false);
}

Boolean CHWorkShtDoc::ConfirmClose(Boolean) {
    if (block != nullptr) {
        gResetCmdAbortPeriod = kInitialAbortPeriod;
        globals.abortCountdown = gResetCmdAbort;
        // Both flags are changed only for the length of the close message and then put back, so a
        // close leaves them as it found them. The message's result is ignored: the blocks are
        // told, but cannot refuse.
        const Boolean savedAbort = gInAbort, savedScroll = gAutoScrollToBlock;
        gInAbort = true;
        gAutoScrollToBlock = false;
        block->CallMod(HBLOCKCLOSE, false, true);
        gAutoScrollToBlock = savedScroll;
        gInAbort = savedAbort;
    }
    if (worksheet != nullptr) worksheet->UnselectAll();
    return true;
}

// `close` and `select` cast the pointer back unchecked, so they may be given only what `open`
// returned. Dispose clears the block's itsWindow itself.
void InstallHBlockWindows() {
    gHBlockWindows.open = [](CHBlock* block) -> CObject* {
        auto* doc = new CHWorkShtDoc;
        doc->IHWorkShtDoc(block);
        return doc;
    };
    gHBlockWindows.close = [](CObject* window) { static_cast<CHWorkShtDoc*>(window)->Dispose(); };
    gHBlockWindows.select = [](CObject* window) { static_cast<CHWorkShtDoc*>(window)->Select(); };
}
