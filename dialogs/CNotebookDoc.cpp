// dialogs/CNotebookDoc.cpp
#include "dialogs/CNotebookDoc.h"

#include <cstring>

#include "draw/tools/CToolsDir.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CNotebookPane.h"
#include "dialogs/ClonePanes.h"
#include "draw/CDrawList.h"
#include "framework/app/CApplication.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/PStrings.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CAbstractText.h"
#include "framework/text/CEditText.h"
#include "framework/text/TabText.h"
#include "framework/views/CView.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CWindow.h"
#include "framework/windows/ShellForWindows.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CNotebook.h"
#include "model/worksheet/CWorkSht.h"
#include "model/libraries/LibraryBlockTypes.h"
#include "model/worksheet/CloneClientList.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/WorksheetClones.h"
#include "shell/ErrorState.h"
#include "shell/tips/CCpChore.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/windows/Windows.h"

// Opens, places and tears down the window of a model's notebook, and hands model-wide commands on
// to the model's document. INotebookDoc builds the dialog window, links the notebook and its
// drawing list to it, restores the stored rectangle, builds the clone panes and then restores the
// scroll position. StorePlace writes the place back, and Dispose takes the links apart again. The
// notebook is not owned here, so what must last beyond the window is kept in it. Other code
// reaches these windows through the object that InstallNotebookWindows registers.
DEFINE_CLASS_INFO(CNotebookDoc, CDocHdFt)

namespace {
constexpr int16_t kMessageParts = 500;
constexpr int16_t kSaveText = 9, kSaveAsText = 10, kRevertText = 11;
constexpr int32_t kCmdClose = 4, kCmdRunFirst = 6000, kCmdRunLast = 6002;
constexpr int32_t kCmdPrintWindow = 9009, kCmdPrintOther = 9011;
// What the model's worksheet shows: the page enables them, the model window's pane
// carries them out.
constexpr int32_t kCmdNamedSignals = 2011, kCmdHideConnections = 2012, kCmdSimOrder = 2018,
                  kCmdBlockNumbers = 2025;
constexpr int16_t kNotebookDocOnDesktopProbe = 100;   // this far right of and below a stored top-left must be desktop
constexpr int16_t kNotebookDocBelowToolsBar = 30;

// The title: item 29 of the message parts and the model's name.
void NotebookTitle(ConstStr255Param name, Str255 title) {
    // The list text comes first and the name is appended, so an empty name leaves the list text
    // alone as the title.
    GetIndString(title, kMessageParts, kNotebookTitleItem);
    ConcatPStrings(title, name);
}

// Keeps no state of its own: each method works from the notebook it is given. The casts of itsDoc
// rely on INotebookDoc being what stores a document there.
class BlockDialogNotebooks : public NotebookWindows {
public:
    CDocHdFt* NewNotebookDoc(CNotebook* notebook) override {
        auto* doc = new CNotebookDoc;
        // INotebookDoc also stores the document in the notebook's itsDoc, so the window is linked
        // and open by the time it is returned.
        doc->INotebookDoc(notebook);
        return doc;
    }
    void UpdateClientLists(CNotebook* notebook) override {
        // Clone records name their blocks by an index into the top worksheet's global list, so the
        // top worksheet is passed and not the notebook's own.
        CWorkSht* top = notebook->itsWorkSht != nullptr ? notebook->itsWorkSht->TopWorkSht() : nullptr;
        ::UpdateClientLists(notebook->cloneList, top);
    }
    void RenameNotebookDoc(CNotebook* notebook, ConstStr255Param name) override {
        if (auto* doc = static_cast<CNotebookDoc*>(notebook->itsDoc)) doc->SetName(name);
    }
    void StoreWindowPlace(CNotebook* notebook) override {
        // isOpen stays false while the window is being set up, so a half-placed window cannot
        // overwrite the stored rectangle.
        if (auto* doc = static_cast<CNotebookDoc*>(notebook->itsDoc); doc != nullptr && doc->isOpen) doc->StorePlace();
    }
};
BlockDialogNotebooks sNotebooks;
}  // namespace

void InstallNotebookWindows() { SetNotebookWindows(sNotebooks); }
void RemoveNotebookWindows() { ResetNotebookWindows(); }

CWorkShtDoc* CNotebookDoc::ModelDoc() {
    // After Dispose has let go of the notebook this gives null, as it does without a worksheet, so
    // callers test the result.
    CWorkSht* ws = itsNotebook != nullptr ? itsNotebook->itsWorkSht : nullptr;
    return ws != nullptr ? ws->modelDoc : nullptr;
}

void CNotebookDoc::INotebookDoc(CNotebook* aNotebook) {
    // Must be set before BuildWindow, which reads the notebook's worksheet and name through it.
    itsNotebook = aNotebook;
    itsPane = nullptr;
    itsDialog = nullptr;
    isOpen = false;
    IDocHdFt(gApplication, true);
    useOwnPageNumbers = true;
    BuildWindow();
    itsPane = static_cast<CNotebookPane*>(itsDialog->itsContent);
    mainPane = itsPane;
    gopher = itsPane;
    aNotebook->itsDoc = this;
    aNotebook->itsPane = itsPane;
    if (CDrawList* draws = aNotebook->drawList) {
        draws->itsDocument = this;
        draws->itsPane = itsPane;
    }

    const Rect stored = aNotebook->windowRect;
    // The probe lies 100 right of and below the stored corner: a rectangle with top 80 and left
    // 200 is tested at v 180, h 300. This rejects a place on a screen that is no longer there.
    const Point probe{static_cast<int16_t>(stored.top + kNotebookDocOnDesktopProbe),
                      static_cast<int16_t>(stored.left + kNotebookDocOnDesktopProbe)};
    // An empty rectangle means no place was stored. With a tools bar 40 high the top must be 71 or
    // more, or the title bar could end up under the bar.
    const bool usable = !EmptyRect(&stored) && PtInRgn(probe, GetGrayRgn()) &&
                        stored.top > TheShellForWindows().ToolsDirHeight() + kNotebookDocBelowToolsBar;
    if (usable) {
        window->Move(stored.left, stored.top);
        window->ChangeSize(static_cast<int16_t>(stored.right - stored.left),
                           static_cast<int16_t>(stored.bottom - stored.top));
    } else if (gDecorator != nullptr) {
        gDecorator->PlaceNewWindow(window);
    }
    if (aNotebook->itsWorkSht != nullptr)
        BuildAllClientPanes(itsPane, itsPane, aNotebook->itsWorkSht, &aNotebook->cloneList, aNotebook, false);
    itsPane->Refresh();
    // Scrolling waits until the clone panes exist, because the length of the page follows its
    // contents.
    const LongPt position{aNotebook->scrollPos.v, aNotebook->scrollPos.h};
    itsPane->ScrollTo(&position, false);
    isOpen = true;
    itsPane->BecomeGopher(true);
    // Close sets this byte back to 0, except when quitting.
    if (CWorkShtDoc* model = ModelDoc()) model->document.doc.openNotebook = 1;
}

void CNotebookDoc::BuildWindow() {
    itsDialog = new CBlockDialog;
    itsDialog->INotebookDialog(this, kNotebookDLOG, itsNotebook);
    itsDialog->SetActClick(true);
    if (WindowPtr mac = itsDialog->GetMacPort(); mac != nullptr)
        reinterpret_cast<WindowPeek>(mac)->windowKind = kNotebookWindowKind;
    gCurTE = nullptr;
    Str255 name, title;
    // Without a worksheet the name stays empty and the title is the list text alone.
    name[0] = 0;
    if (itsNotebook->itsWorkSht != nullptr) itsNotebook->itsWorkSht->GetName(name);
    NotebookTitle(name, title);
    itsDialog->SetTitle(title);
    // The header and footer are used unchecked just below, so they have to be made first.
    MakeHeaderAndFooter(itsDialog);
    itsHeader->SetTextString(title);
    CopyPString(title, footerText);
    ConcatPStrings(footerText, kFooterSeparator);
    itsFooter->SetTextString(footerText);
}

void CNotebookDoc::SetName(ConstStr255Param name) {
    Str255 title;
    NotebookTitle(name, title);
    if (window != nullptr) window->SetTitle(title);
    if (itsHeader != nullptr) itsHeader->SetTextString(title);
    // footerText holds the title with the separator after it, the same form BuildWindow gives it;
    // change both together.
    CopyPString(title, footerText);
    ConcatPStrings(footerText, kFooterSeparator);
    if (itsFooter != nullptr) itsFooter->SetTextString(footerText);
}

void CNotebookDoc::BeginKorvanDialog() {
    if (window == nullptr) return;
    window->Select();
    tGopherInfo info{};
    // The first item that can take typing becomes the gopher; when there is none, the window
    // itself does.
    itsDialog->FindGophers(&info);
    CBureaucrat* first = info.first != nullptr ? static_cast<CBureaucrat*>(info.first) : window;
    // Remembered even when the document is inactive; only an active document hands over the
    // keyboard at once.
    gopher = first;
    if (member(first, CAbstractText)) static_cast<CAbstractText*>(first)->SelectAll(true);
    if (IsActive()) first->BecomeGopher(true);
}

Boolean CNotebookDoc::Close(Boolean quitting) {
    // Written first, because ModelDoc finds nothing once Dispose has dropped the notebook.
    if (CWorkShtDoc* model = ModelDoc()) model->document.doc.openNotebook = quitting ? 1 : 0;
    if (!isOpen) return true;
    // Has to come before Hide, since StorePlace ignores a hidden window.
    StorePlace();
    isOpen = false;
    if (window != nullptr) window->Hide();
    Dispose();
    return true;
}

// A hidden window (printing opens one) leaves the stored place as it was.
void CNotebookDoc::StorePlace() {
    if (itsNotebook == nullptr || window == nullptr || !window->IsVisible() || itsPane == nullptr) return;
    LongRect frame{};
    window->GetFrame(&frame);
    Rect global{};
    window->FrameToGlobalR(&frame, &global);
    // A global frame of top 100, left 200, bottom 400, right 600 is stored as 101, 201, 399, 599,
    // which INotebookDoc passes back to Move and ChangeSize.
    MacInsetRect(&global, 1, 1);   // the interior, inside the window's frame line
    itsNotebook->windowRect = global;
    LongPt position{};
    itsPane->GetPosition(&position);
    itsNotebook->scrollPos = Point{static_cast<int16_t>(position.v), static_cast<int16_t>(position.h)};
}

void CNotebookDoc::Dispose() {
    if (itsNotebook != nullptr) {
        if (CDrawList* draws = itsNotebook->drawList) {
            // The drawing list lives on in the notebook, so its selection and open text go while
            // it still has a pane, and then both pointers are cleared.
            draws->UnselectAll();
            draws->CloseTextResources();
            draws->itsDocument = nullptr;
            draws->itsPane = nullptr;
        }
        TheNotebookWindows().UpdateClientLists(itsNotebook);
        // The clone panes go with the window: their blocks must no longer show values in them.
        CWorkSht* top = itsNotebook->itsWorkSht != nullptr ? itsNotebook->itsWorkSht->TopWorkSht() : nullptr;
        CKorvanArray* blocks = top != nullptr ? top->globalBlocks : nullptr;
        // Client records count from 0 but the global block list counts from 1, hence the range
        // test on blockIndex before NthItem.
        for (int32_t i = 0; i < GetClientCount(itsNotebook->cloneList); ++i) {
            CloneClientRec rec;
            GetClientRecord(itsNotebook->cloneList, i, &rec);
            if (rec.pane == nullptr || blocks == nullptr || rec.blockIndex < 1 || rec.blockIndex > blocks->GetNumItems())
                continue;
            if (CObject* block = blocks->NthItem(rec.blockIndex); member(block, CBlock))
                static_cast<CBlock*>(block)->RemoveServerItem(rec.pane);
        }
        // Only after the loop, which still needs each record's pane to detach it from its block.
        ClearClientPanes(itsNotebook->cloneList);
        itsNotebook->itsDoc = nullptr;
        itsNotebook->itsPane = nullptr;
        itsNotebook = nullptr;
    }
    isOpen = false;
    itsPane = nullptr;
    mainPane = nullptr;
    // Comes last, as the inherited Dispose ends the object.
    CDocHdFt::Dispose();
}

void CNotebookDoc::Activate() {
    CancelToolTip();
    CWorkShtDoc* model = ModelDoc();
    // The active model is left alone while gSimulation or gInBlock is set.
    if (!gSimulation && !gInBlock && model != nullptr && model->worksheet != nullptr)
        model->BecomeActiveModel(model->worksheet);
    if (gToolsDir != nullptr) gToolsDir->NotebookMode();
    CDocHdFt::Activate();
}

void CNotebookDoc::Deactivate() { CDocHdFt::Deactivate(); }

void CNotebookDoc::DoCommand(int32_t theCommand) {
    switch (theCommand) {
    case cmdSave:
    case cmdSaveAs:
    case cmdRevert:
        // The notebook is saved with its model and has no file of its own. The return applies even
        // without a model, so the inherited document never sees these commands.
        if (CWorkShtDoc* model = ModelDoc()) model->DoCommand(theCommand);
        return;
    case kCmdNamedSignals:
    case kCmdHideConnections:
    case kCmdSimOrder:
    case kCmdBlockNumbers:
        if (CWorkShtDoc* model = ModelDoc(); model != nullptr && model->pane != nullptr)
            model->pane->DoCommand(theCommand);
        return;
    case kCmdDropClones:
        if (itsNotebook != nullptr && itsNotebook->itsWorkSht != nullptr && itsPane != nullptr) {
            // Cleared before the drop so that a value left by an earlier drag does not mark the
            // model changed.
            gMovedVocabs = false;
            ClientDragToPane(itsPane, itsNotebook->itsWorkSht, &itsNotebook->cloneList, itsNotebook);
            // Only a drop that placed or moved clones changes the model.
            if (gMovedVocabs) itsNotebook->itsWorkSht->SetDirty();
        }
        return;
    default: CDocHdFt::DoCommand(theCommand);
    }
}

void CNotebookDoc::UpdateMenus() {
    CDocHdFt::UpdateMenus();
    CBartender* bar = gBartender;
    if (bar == nullptr) return;
    if (!gSimulation)
        for (int32_t c = kCmdRunFirst; c <= kCmdRunLast; ++c) bar->EnableCmd(c);
    CWorkShtDoc* model = ModelDoc();
    // Save and Revert need unsaved changes in the model; Save As needs only a model.
    if (model != nullptr && model->dirty) {
        bar->EnableCmd(cmdSave);
        bar->EnableCmd(cmdRevert);
    }
    if (model != nullptr) bar->EnableCmd(cmdSaveAs);
    bar->EnableCmd(kCmdClose);
    const int16_t texts[][2] = {{static_cast<int16_t>(cmdSave), kSaveText},
                                {static_cast<int16_t>(cmdSaveAs), kSaveAsText},
                                {static_cast<int16_t>(cmdRevert), kRevertText}};
    for (const auto& t : texts) {
        Str255 text;
        GetIndString(text, kMessageParts, t[1]);
        // An empty list string leaves the menu's present text in place.
        if (text[0] != 0) bar->SetCmdText(t[0], text);
    }
    // Done after the inherited update, so these two stay disabled whatever it enabled.
    bar->DisableCmd(kCmdPrintWindow);
    bar->DisableCmd(kCmdPrintOther);
}
