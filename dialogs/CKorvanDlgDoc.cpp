// dialogs/CKorvanDlgDoc.cpp
#include "dialogs/CKorvanDlgDoc.h"

#include <cstring>

#include "draw/tools/CToolsDir.h"
#include "blockcall/GlobalsRecord.h"
#include "dialogs/CBlockDialog.h"
#include "modelwindow/CBlockLabel.h"
#include "dialogs/CDialogTextKorvan.h"
#include "dialogs/CDlgDlgPane.h"
#include "dialogs/DialogItems.h"
#include "dialogs/ItemBuilders.h"
#include "dialogs/DialogRecords.h"
#include "dialogs/ItemMessage.h"
#include "framework/app/CApplication.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "framework/controls/CScrollPane.h"
#include "framework/text/CAbstractText.h"
#include "framework/core/AppHooks.h"
#include "framework/core/CArray.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/core/PStrings.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CWindow.h"
#include "framework/windows/ShellForWindows.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/ServerPanes.h"
#include "model/blocks/SenseStuff.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/RunFlags.h"
#include "model/blocktypes/VocabTables.h"
#include "model/files/ModelFile.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "framework/app/CApplication.h"
#include "shell/ErrorState.h"
#include "shell/help/CHelpBox.h"
#include "shell/tips/CCpChore.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/windows/Windows.h"

DEFINE_CLASS_INFO(CKorvanDlgDoc, CDocument)

namespace {

constexpr int16_t kPlainBlockMessageBase = 0;
constexpr int16_t kDisplayOnlyFlag = 0x20;
constexpr int16_t kHelpButtonMessage = 32;
constexpr unsigned char kEnterKey = 3, kTabKey = 9, kReturnKey = 13;
constexpr Byte kKorvanDlgDocEscapeKeyCode = 0x35;
constexpr int16_t kOnDesktopProbe = 100;   // this far right of and below a stored top-left must be desktop
constexpr int16_t kBelowToolsBar = 30;

// The block-call settings of the dialog's own messages, put back afterwards.
class DialogCallSettings {
public:
    DialogCallSettings() : inAbort_(gInAbort), scroll_(gAutoScrollToBlock) {
        globals.abortCountdown = gResetCmdAbort;
        gInAbort = true;
        gAutoScrollToBlock = false;
    }
    ~DialogCallSettings() {
        gInAbort = inAbort_;
        gAutoScrollToBlock = scroll_;
    }
    DialogCallSettings(const DialogCallSettings&) = delete;
    DialogCallSettings& operator=(const DialogCallSettings&) = delete;

private:
    Boolean inAbort_, scroll_;
};

// The block's sensitivity records as they are now, for Cancel.
void SaveSensitivity(CBlock* block, bool* had, std::vector<std::vector<unsigned char>>* records) {
    records->clear();
    CArray* list = SensitivityList(block);
    *had = list != nullptr;
    if (list == nullptr) return;
    for (int32_t i = 1; i <= list->GetNumItems(); ++i) {
        records->emplace_back(kSenseStuffSize);
        list->GetArrayItem(records->back().data(), i);
    }
}

// Puts the saved records back in place of the block's list; the clone fields of the
// block's items find their records again.
void RestoreSensitivity(CBlock* block, bool had, const std::vector<std::vector<unsigned char>>& records) {
    if (had || SensitivityList(block) != nullptr) {
        __ForgetObject(block->sensitivity);
        if (had) {
            auto* list = new CArray;
            list->IArray(kSenseStuffSize);
            block->sensitivity = list;
            for (const auto& r : records) list->InsertAtIndex(r.data(), list->GetNumItems() + 1);
        }
    }
    for (CObject* o : ServerPanes(block)) {
        CObject* inner = member(o, CScrollPane) ? static_cast<CScrollPane*>(o)->panorama : o;
        if (!member(inner, CDialogTextKorvan)) continue;
        auto* clone = static_cast<CDialogTextKorvan*>(inner);
        if (!clone->IsNumberField()) continue;
        clone->Sensitivitize();
        clone->Refresh();
        clone->RefreshBorder();   // the mark lies outside the frame
    }
}

int16_t MessageBase(CBlock* block) {
    return block->itsVocab != nullptr ? block->itsVocab->MessageBase() : kPlainBlockMessageBase;
}

}  // namespace

void BindItemToBlock(CBlock* block, CView* pane, const unsigned char* record, int16_t item, int16_t position,
                     int32_t offset, bool inDialog) {
    const int16_t kind = record[0];
    const auto message = static_cast<int16_t>(MessageBase(block) + item - 1);
    pane->SetID(block->globalIndex * 32768 + kind * 1024 + item);
    pane->SetIndexTypeDMItems(block->globalIndex, kind, item, position);
    CView* inner = member(pane, CScrollPane) ? static_cast<CScrollPane*>(pane)->panorama : pane;
    if (inner != pane && inner != nullptr) {
        inner->SetID(pane->viewID);
        inner->SetIndexTypeDMItems(block->globalIndex, kind, item, position);
    }
    if (member(pane, CEnterButtonKorvan)) {
        auto* b = static_cast<CEnterButtonKorvan*>(pane);
        b->itsBlock = block;
        b->itemMessage = message;
    } else if (member(pane, CCheckBoxKorvan)) {
        auto* c = static_cast<CCheckBoxKorvan*>(pane);
        c->itsBlock = block;
        c->dataOffset = offset;
        c->itemMessage = message;
        int16_t v = 0;
        if (const unsigned char* at = DialogValueAt(block, offset, 2)) std::memcpy(&v, at, 2);
        c->SetValue(v != 0 ? 1 : 0);
    } else if (member(pane, CRadioButtonKorvan)) {
        auto* r = static_cast<CRadioButtonKorvan*>(pane);
        r->radioGroup = record[1];
        r->itsBlock = block;
        r->dataOffset = offset;
        r->itemMessage = message;
        if (inDialog && block->radioList != nullptr) block->radioList->Append(r);
        int16_t v = 0;
        if (const unsigned char* at = DialogValueAt(block, offset, 2)) std::memcpy(&v, at, 2);
        r->SetValue(v != 0 ? 1 : 0);
    } else if (BindItemPane(pane, inner, block, record, offset, message, position)) {
        // a popup, slider, meter, switch or table
    } else if (member(pane, CStaticTextKorvan)) {
        static_cast<CStaticTextKorvan*>(pane)->itsBlock = block;
    } else if (member(inner, CDialogTextKorvan)) {
        auto* f = static_cast<CDialogTextKorvan*>(inner);
        f->itsBlock = block;
        f->itemMessage = message;
        f->dataOffset = offset;
        // Through MakeDisplayOnly: the text turns read-only and the border shows it.
        f->MakeDisplayOnly((record[kMstaFlagsOffset] & kDisplayOnlyFlag) != 0);
        if (kind == kMstaText) {
            f->valueFormat = kTextFieldFormat;
            f->storage = MstaDataSize(record);
        } else if (kind == kMstaNumber) {
            // Block types before version 2003 show every number in the general form.
            const bool old = block->itsVocab != nullptr && block->itsVocab->HeaderVersion() < 2003;
            f->valueFormat = old ? 0 : record[3];
            f->Sensitivitize();
        }
        f->ShowStoredValue();
        f->Activate();
    }
}

void InitDlgValues(CBlock* block, CBlockDialog* dialog) {
    Handle msta = BlockMsta(block);
    if (msta == nullptr) return;
    const SignedByte state = HGetState(msta);
    HLock(msta);
    TRY {
        const int16_t count = GetMstaNumItems(msta);
        int32_t offset = 0;
        for (int16_t position = 1; position <= count; ++position) {
            const unsigned char* record = nullptr;
            if (GetMstaItem(msta, static_cast<int16_t>(-position), &record, nullptr, nullptr) == 0) break;
            const int16_t item = GetMstaDItem(record);
            CView* pane = dialog->FindViewByID(item);
            if (pane == nullptr) Failure(kSilentCancel, 0);
            BindItemToBlock(block, pane, record, item, position, offset, true);
            offset += MstaDataSize(record);
        }
    } CATCH {
        HSetState(msta, state);
    } ENDTRY
    HSetState(msta, state);
}

void CKorvanDlgDoc::IKorvanDlgDoc(CBlock* block) {
    itsBlock = block;
    block->radioList = new CList;
    block->radioList->IList();
    // Cancel needs the label and the data as they are now; these are kept whatever the
    // block's size (a block whose copy cannot be had is warned about at Cancel).
    savedCopy = false;
    TRY {
        CopyPString(block->label, savedLabel_);
        savedStamp_ = block->modifiedStamp;
        SaveSensitivity(block, &savedHadSensitivity_, &savedSensitivity_);
        // A block whose data would double the memory in use (a damaged file can claim
        // gigabytes) keeps no copy, and Cancel warns about that as for any failed copy.
        constexpr size_t kMostKeptForCancel = size_t{256} << 20;
        size_t total = 0;
        for (int32_t i = 0; i < block->numVars; ++i) {
            Handle h = block->DataHandle(i);
            if (h != nullptr && *h != nullptr) total += static_cast<size_t>(GetHandleSize(h));
        }
        if (total <= kMostKeptForCancel) {
            for (int32_t i = 0; i < block->numVars; ++i) {
                Handle h = block->DataHandle(i);
                savedData_.emplace_back();
                if (h != nullptr && *h != nullptr) savedData_.back().assign(*h, *h + GetHandleSize(h));
            }
            savedCopy = true;
        }
    } CATCH {
        savedData_.clear();
        NO_PROPAGATE;
    } ENDTRY
    IDirector(gApplication);
    BuildWindow();
    mainPane = itsDlgPane;
    PlaceWindow();
    isOpen = true;
    block->openDoc = this;
}

// The block keeps the window's frame in screen coordinates inset by one on every side,
// which is its content rectangle. A window closed well on the desktop opens there again
// with that size; one whose place lies off the desktop (or under the Tools bar) is
// placed afresh.
void CKorvanDlgDoc::PlaceWindow() {
    Rect stored = itsBlock->savedRect;
    const Point probe{static_cast<int16_t>(stored.top + kOnDesktopProbe),
                      static_cast<int16_t>(stored.left + kOnDesktopProbe)};
    const bool usable = !EmptyRect(&stored) && PtInRgn(probe, GetGrayRgn()) &&
                        stored.top > TheShellForWindows().ToolsDirHeight() + kBelowToolsBar;
    if (!usable) {
        if (gDecorator != nullptr) gDecorator->StaggerWindow(window);
        return;
    }
    window->Move(stored.left, stored.top);
    window->ChangeSize(static_cast<int16_t>(stored.right - stored.left), static_cast<int16_t>(stored.bottom - stored.top));
}

void CKorvanDlgDoc::BuildWindow() {
    itsDialog = new CBlockDialog;
    itsDialog->IBlockDialog(this, itsBlock);
    itsDlgPane = static_cast<CDlgDlgPane*>(itsDialog->itsContent);
    itsDialog->SetActClick(true);
    InitDlgValues(itsBlock, itsDialog);
    if (itsDialog->itsLabel != nullptr) itsDialog->itsLabel->SetTextString(itsBlock->label);
    Str255 title, name;
    itsBlock->GetIndexString(title);
    ConcatPStrings(title, reinterpret_cast<const unsigned char*>("\003   "));
    itsBlock->GetName(name);
    ConcatPStrings(title, name);
    itsDialog->SetTitle(title);
}

void CKorvanDlgDoc::BeginKorvanDialog() {
    if (window == nullptr) return;
    window->Select();
    window->Show();
    // The keyboard goes to the first field of the tab order, or to the window.
    tGopherInfo order;
    if (itsDialog != nullptr) itsDialog->FindGophers(&order);
    gopher = order.first != nullptr ? static_cast<CBureaucrat*>(order.first) : window;
    if (member(order.first, CAbstractText)) static_cast<CAbstractText*>(order.first)->SelectAll(false);
    if (IsActive()) gopher->BecomeGopher(true);
}

Boolean CKorvanDlgDoc::EndBlockDialog(Boolean) {
    if (!isOpen) return false;
    isOpen = false;
    CBlock* block = itsBlock;
    block->openDoc = nullptr;
    // A field being typed into finishes first: its value and message reach the block.
    if (gGopher != nullptr && gGopher != this) gGopher->BecomeGopher(false);
    gGopher = this;
    {
        DialogCallSettings settings;
        block->CallMod(kDialogCloseMessage, false, true);
    }
    if (window != nullptr && window->IsVisible()) {
        // The frame in window coordinates: the port's rectangle moves with the origin that
        // the panes set while they draw.
        LongRect lr{};
        window->GetFrame(&lr);
        Rect global{};
        window->FrameToGlobalR(&lr, &global);
        MacInsetRect(&global, 1, 1);
        block->savedRect = global;
    }
    if (window != nullptr) window->Hide();
    if (block->radioList != nullptr) {
        CList* list = block->radioList;
        block->radioList = nullptr;
        list->Dispose();
    }
    Dispose();
    return true;
}

Boolean CKorvanDlgDoc::DlgOK(Boolean skipZoom) {
    CBlock* block = itsBlock;
    const Boolean ended = EndBlockDialog(skipZoom);
    if (ended) block->MakeDirtyNow();
    return ended;
}


Boolean CKorvanDlgDoc::DlgCancel() {
    if (!isOpen) return false;
    CBlock* block = itsBlock;
    const Boolean kept = savedCopy;
    std::vector<std::vector<unsigned char>> data = std::move(savedData_);
    std::vector<std::vector<unsigned char>> sensitivity = std::move(savedSensitivity_);
    const bool hadSensitivity = savedHadSensitivity_;
    const uint32_t stamp = savedStamp_;
    Str255 label;
    CopyPString(savedLabel_, label);
    if (!EndBlockDialog(false)) return false;
    if (!kept) {
        // Nothing could be kept when the dialog opened: say so rather than keep the
        // edits silently.
        NoteAlert(kCannotRestoreAlert, nullptr);
        block->MakeDirtyNow();
        return true;
    }
    if (gSimulation) {
        block->MakeDirtyNow();
        return true;
    }
    block->SetLabel(label);
    for (int32_t i = 0; i < block->numVars && i < static_cast<int32_t>(data.size()); ++i) {
        Handle h = block->DataHandle(i);
        if (h == nullptr) continue;
        SetHandleSize(h, static_cast<Size>(data[i].size()));
        if (MemError() != noErr || GetHandleSize(h) != static_cast<Size>(data[i].size())) {
            NoteAlert(kCannotRestoreAlert, nullptr);
            return true;
        }
        if (!data[i].empty()) std::memcpy(*h, data[i].data(), data[i].size());
    }
    block->modifiedStamp = stamp;
    block->RefreshAllClients();
    RestoreSensitivity(block, hadSensitivity, sensitivity);
    return true;
}

Boolean CKorvanDlgDoc::Close(Boolean quitting) {
    if (!isOpen) return true;
    CView* ok = itsDialog != nullptr ? itsDialog->FindViewByID(1) : nullptr;
    if (member(ok, CEnterButtonKorvan) && static_cast<CEnterButtonKorvan*>(ok)->itsBlock != nullptr) {
        DialogCallSettings settings;
        itsBlock->CallMod(static_cast<CEnterButtonKorvan*>(ok)->itemMessage, false, false);
    }
    DlgOK(quitting);
    return true;
}

void CKorvanDlgDoc::DoCommand(int32_t theCommand) {
    switch (theCommand) {
    case kDialogOK: DlgOK(false); return;
    case kDialogCancel: DlgCancel(); return;
    case kHelpCommand: {
        // The block hears of its Help button first, then the help window shows its
        // block type's topic (or only comes forward when no topic has that text).
        if (itsBlock == nullptr) return;
        itsBlock->CallMod(kHelpButtonMessage, false, true);
        Handle help = itsBlock->itsVocab != nullptr ? itsBlock->itsVocab->Res(kVocabHELP) : nullptr;
        if (theHelpBox == nullptr) return;
        if (help != nullptr)
            theHelpBox->ShowTopicOf(help);
        else
            theHelpBox->Activate();
        return;
    }
    default: CDocument::DoCommand(theCommand); return;
    }
}

void CKorvanDlgDoc::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    const bool dialogKey = theChar == kEnterKey || theChar == kReturnKey || theChar == kTabKey ||
                           keyCode == kKorvanDlgDocEscapeKeyCode || (macEvent != nullptr && IsCancelEvent(macEvent));
    // The window passes what it does not handle back up to this document: once is enough.
    // (The flag is not a member: Escape can end the dialog and dispose this document.)
    static bool passing = false;
    if (dialogKey && itsDialog != nullptr && !passing) {
        passing = true;
        itsDialog->DoKeyDown(theChar, keyCode, macEvent);
        passing = false;
        return;
    }
    CDocument::DoKeyDown(theChar, keyCode, macEvent);
}

void CKorvanDlgDoc::Activate() {
    CancelToolTip();
    // The block's model becomes the active model, as when its own window comes forward;
    // a run or running block code keeps the one it has.
    CWorkSht* top = itsBlock != nullptr && itsBlock->itsWorkSht != nullptr ? itsBlock->itsWorkSht->TopWorkSht() : nullptr;
    CWorkShtDoc* model = top != nullptr ? top->modelDoc : nullptr;
    if (!gSimulation && !gInBlock && model != nullptr) model->BecomeActiveModel(top);
    if (gToolsDir != nullptr) gToolsDir->DlgBoxMode();
    CDocument::Activate();
    if (mainPane != nullptr) {
        int32_t sleep = CApplication::cMaxSleepTime;
        mainPane->Dawdle(&sleep);
    }
}

void CKorvanDlgDoc::Dawdle(int32_t* maxSleep) {
    if (mainPane != nullptr) mainPane->Dawdle(maxSleep);
}

void CKorvanDlgDoc::Dispose() {
    isOpen = false;
    if (itsBlock != nullptr && itsBlock->openDoc == this) itsBlock->openDoc = nullptr;
    savedData_.clear();
    CDocument::Dispose();
}
