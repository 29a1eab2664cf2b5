// dialogs/CDlgEditorDoc.cpp
#include "dialogs/CDlgEditorDoc.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "devtools/structure/CConnectorPane.h"
#include "devtools/structure/CStructureDoc.h"
#include "devtools/structure/DialogEditorWindows.h"
#include "dialogs/CBlockDialog.h"
#include "modelwindow/CBlockLabel.h"
#include "dialogs/CDlgEditorPane.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/DialogRecords.h"
#include "dialogs/tabs/CTabGrid.h"
#include "draw/tools/CToolsDir.h"
#include "framework/core/Failure.h"
#include "model/blocktypes/VocabTables.h"
#include "toolbox/memory/Memory.h"
#include "framework/app/CApplication.h"
#include "framework/controls/CButton.h"
#include "framework/core/CList.h"
#include "framework/core/PStrings.h"
#include "framework/menus/CBartender.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibrary.h"
#include "shell/tips/CCpChore.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/windows/Windows.h"

// Runs the window in which a block type's dialog is laid out, and plugs that window into the
// structure windows through EditorWindows. IDlgEditorDoc completes the record table, builds the
// window on the structure document's copies and then places it. After that, saving, reverting,
// closing and several commands are handed to itsStructDoc, whose dirty flag is copied here
// whenever the menus update. Around a save, EditorWindows closes the dialogs of placed blocks and
// opens them again, with reopen_ carrying the blocks from SaveBegins to SaveEnded.
DEFINE_CLASS_INFO(CDlgEditorDoc, CDocHdFt)

namespace {

constexpr int32_t kCmdRunMenu[] = {6000, 6001, 6002};
constexpr int16_t kRunMenu = 71;
constexpr int32_t kCmdApplicationWide[] = {1520, 1521, 1522};

// Appends to a Pascal string, whose length sits in byte 0, and cuts the addition to the room left:
// 10 bytes added to a string of 250 copy only 5, so the length byte cannot wrap.
void Append(Str255 to, const unsigned char* bytes, size_t n) {
    n = std::min<size_t>(n, 255u - to[0]);
    std::memcpy(to + 1 + to[0], bytes, n);
    to[0] = static_cast<unsigned char>(to[0] + n);
}

// The program's side of the structure windows' seam.
class EditorWindows : public DialogEditorWindows {
public:
    CObject* OpenEditor(CStructureDoc* doc, Boolean select) override {
        auto* editor = new CDlgEditorDoc;
        editor->IDlgEditorDoc(doc);
        if (editor->window != nullptr) {
            editor->window->Show();
            if (select) editor->window->Select();
        }
        return editor;
    }
    void TitleChanged(CObject* editor) override {
        if (member(editor, CDlgEditorDoc)) static_cast<CDlgEditorDoc*>(editor)->SetHeadFootStrings();
    }
    // False means there is no editor or no strip, and names is left as it was. A strip without
    // tabs answers true with an empty list.
    bool TabNames(CObject* editor, std::vector<std::string>* names) override {
        if (!member(editor, CDlgEditorDoc)) return false;
        CDlgEditorPane* canvas = static_cast<CDlgEditorDoc*>(editor)->itsEditorPane;
        CTabGrid* strip = canvas != nullptr ? canvas->TabGrid() : nullptr;
        if (strip == nullptr) return false;
        names->clear();
        for (int16_t tab = 1; tab <= strip->GetNumTabs(); ++tab) {
            Str255 name;
            strip->GetTabString(tab, name);
            names->emplace_back(reinterpret_cast<const char*>(name + 1), name[0]);
        }
        return true;
    }
    // Dialogs of placed blocks of the saved type close (OK: their values are kept) and
    // open again after the save on the new items.
    void SaveBegins(CStructureDoc* doc) override {
        reopen_.clear();
        if (gApplication == nullptr || gApplication->directors == nullptr) return;
        // Collected before the first one closes, because closing a dialog can take its director
        // out of the list this loop walks by index.
        std::vector<CKorvanDlgDoc*> open;
        for (int32_t i = 1; i <= gApplication->directors->GetNumItems(); ++i) {
            CObject* d = gApplication->directors->NthItem(i);
            if (!member(d, CKorvanDlgDoc)) continue;
            auto* dialog = static_cast<CKorvanDlgDoc*>(d);
            if (dialog->itsBlock != nullptr && dialog->itsBlock->itsVocab == doc->itsVocab) open.push_back(dialog);
        }
        for (CKorvanDlgDoc* dialog : open) {
            CBlock* block = dialog->itsBlock;
            block->CloseDialogBox();
            // A block whose openDoc is still set did not give up its dialog, so it is left out and
            // SaveEnded does not create a second one for it.
            if (block->openDoc == nullptr) reopen_.push_back(block);
        }
    }
    void SaveEnded(CStructureDoc*) override {
        std::vector<CBlock*> blocks;
        // Taken out of the member before the first dialog is created, so a further call finds
        // nothing left to reopen.
        blocks.swap(reopen_);
        // Not by the block's double click, which brings the open structure window forward.
        BlockDialogView& dialogs = TheBlockDialogView();
        for (CBlock* block : blocks) {
            // Each block has its own handler: when creating or showing fails, what exists of that
            // block's dialog is closed again.
            TRY {
                dialogs.CreateDialog(block);
                dialogs.ShowDialog(block, false);
            } CATCH {
                dialogs.CloseDialog(block);
            } ENDTRY
        }
    }

private:
    // Blocks closed by SaveBegins and awaiting SaveEnded. They are not owned, so they must live
    // through the save.
    std::vector<CBlock*> reopen_;
};

// The kind of an item that has no record, from its list entry.
uint8_t KindOfEntry(const DitlEntry& e) {
    // The disabled bit is masked off, so a disabled button still counts as a button.
    switch (e.type & ~kDitlDisabled) {
    case kDitlButton: return kMstaButton;
    case kDitlCheckBox: return kMstaCheckBox;
    case kDitlRadio: return kMstaRadio;
    case kDitlPopup: return kMstaPopup;
    case kDitlEmbed: return kMstaEmbedded;
    case kDitlStatic:
        // A static text stands for a control when it starts with the prefix and a digit: prefix
        // and '2' make a meter. The length test comes first so that bytes past a short text are
        // not judged; another second character leaves plain static text.
        if (e.text[0] >= 2 && e.text[1] == kOverloadPrefix) {
            if (e.text[2] == '1') return kMstaSlider;
            if (e.text[2] == '2') return kMstaMeter;
            if (e.text[2] == '3') return kMstaSwitch;
        }
        return kMstaStatic;
    default: return kMstaStatic;
    }
}

// The editor counts on one record per item: an item the library keeps without one (a
// label, say) gets an empty-named record at the end of the table, so no value moves.
void GiveEveryItemARecord(CStructureDoc* doc) {
    if (doc->mstaCopy == nullptr || doc->ditlCopy == nullptr) return;
    const int16_t count = DitlCount(doc->ditlCopy);
    for (int16_t item = 1; item <= count; ++item) {
        const unsigned char* record = nullptr;
        if (GetMstaItem(doc->mstaCopy, item, &record, nullptr, nullptr) != 0) continue;
        DitlEntry entry;
        if (!ReadDitlEntry(doc->ditlCopy, item, &entry)) break;
        // The old size is the new record's offset: a table of 50 bytes gets its record at bytes 50
        // to 59. Growing the handle may move it, so the record's address is taken only after the
        // resize has succeeded.
        const int32_t at = GetHandleSize(doc->mstaCopy);
        SetHandleSize(doc->mstaCopy, at + 10);
        FailMemError();
        auto* r = reinterpret_cast<unsigned char*>(*doc->mstaCopy) + at;
        std::memset(r, 0, 10);
        r[0] = KindOfEntry(entry);
        SetMstaDItem(r, item);
        int16_t records;
        // The count goes up last, once the record is filled in. It is copied out and back because
        // nothing guarantees that a field inside a byte table is aligned.
        std::memcpy(&records, *doc->mstaCopy + kMstaCountOffset, 2);
        ++records;
        std::memcpy(*doc->mstaCopy + kMstaCountOffset, &records, 2);
    }
}

// The part of a pane that its window shows, on the screen.
Rect ShownOnScreen(CPane* pane) {
    LongRect shown{};
    pane->GetAperture(&shown);
    // The conversion to screen coordinates goes through the current port, so the pane has to be
    // prepared first.
    pane->Prepare();
    Rect global{};
    pane->FrameToGlobalR(&shown, &global);
    CView::ForceNextPrepare();
    return global;
}

// The structure region includes the title bar and borders, the content region does not. Both are
// in screen coordinates, so their difference is the thickness of the window's frame.
Rect OuterRect(CWindow* w) { return (**reinterpret_cast<WindowPeek>(w->GetMacPort())->strucRgn).rgnBBox; }
Rect ContentRect(CWindow* w) { return (**reinterpret_cast<WindowPeek>(w->GetMacPort())->contRgn).rgnBBox; }

}  // namespace

void InstallDialogEditor() {
    // One static instance outlives this call, and its reopen_ list serves the saves of all
    // structure windows.
    static EditorWindows windows;
    SetDialogEditorWindows(windows);
}

void CDlgEditorDoc::IDlgEditorDoc(CStructureDoc* doc) {
    itsStructDoc = doc;
    // Has to come before BuildWindow, so that the items find their records when the canvas is
    // made.
    GiveEveryItemARecord(doc);
    IDocHdFt(gApplication, false);
    BuildWindow();
    mainPane = itsEditorPane;
    gopher = itsEditorPane;
    if (gDecorator != nullptr) gDecorator->StaggerWindow(window);
    KeepClearOfStructurePanes();
    // Help button and label are only part of the picture here: they are deactivated, and the label
    // cannot become the gopher and take the typing.
    if (itsDialog->itsHelpButton != nullptr) itsDialog->itsHelpButton->Deactivate();
    if (itsDialog->itsLabel != nullptr) {
        itsDialog->itsLabel->Deactivate();
        itsDialog->itsLabel->SetCanBeGopher(false);
    }
}

// The author draws the dialog beside the icon and the connector list, so the editor does
// not open over them: right of the structure window where the screen has room, otherwise
// right of those two panes.
void CDlgEditorDoc::KeepClearOfStructurePanes() {
    CWindow* structure = itsStructDoc != nullptr ? itsStructDoc->window : nullptr;
    if (window == nullptr || structure == nullptr || GetGrayRgn() == nullptr) return;
    Rect panes{};
    for (CPane* pane : {itsStructDoc->itsIconPane, static_cast<CPane*>(itsStructDoc->itsConnectorPane)}) {
        if (pane == nullptr) continue;
        const Rect shown = ShownOnScreen(pane);
        // The first pane replaces the empty start value, since a union with the rectangle 0,0,0,0
        // could stretch the result to the screen's origin.
        if (EmptyRect(&panes)) panes = shown;
        else UnionRect(&panes, &shown, &panes);
    }
    const Rect outer = OuterRect(window), content = ContentRect(window);
    Rect meet;
    if (EmptyRect(&panes) || !SectRect(&outer, &panes, &meet)) return;
    const Rect desk = (**GetGrayRgn()).rgnBBox, beside = OuterRect(structure);
    const int16_t width = static_cast<int16_t>(outer.right - outer.left);
    int16_t left = static_cast<int16_t>(beside.right + 2), top = beside.top;
    // With the structure window ending at 500, an editor 400 wide and a desktop ending at 800, 502
    // + 400 passes the edge, so the editor goes beside the panes instead; if those end at 200, it
    // starts at 202.
    if (left + width > desk.right) {
        left = static_cast<int16_t>(panes.right + 2);
        top = static_cast<int16_t>(std::max<int>(panes.top, desk.top));
    }
    // The right edge is fitted first and the left edge has the last word, so a window wider than
    // the desktop still shows its left side.
    left = static_cast<int16_t>(std::max<int>(std::min<int>(left, desk.right - width), desk.left));
    // Move places the content corner, while left and top are meant for the outer frame, hence the
    // added frame thickness.
    window->Move(static_cast<int16_t>(left + content.left - outer.left), static_cast<int16_t>(top + content.top - outer.top));
}

// window and itsDialog are the same object. The cast relies on IEditorDialog having made the
// content pane a CDlgEditorPane, and the title comes last because it is set on window.
void CDlgEditorDoc::BuildWindow() {
    itsDialog = new CBlockDialog;
    itsDialog->IEditorDialog(this, itsStructDoc);
    window = itsDialog;
    itsEditorPane = static_cast<CDlgEditorPane*>(itsDialog->itsContent);
    itsDialog->SetActClick(false);
    reinterpret_cast<WindowPeek>(itsDialog->GetMacPort())->windowKind = kEditorWindowKind;
    SetHeadFootStrings();
}

// A type Gain in the library file Parts gives the prefix followed by "Gain (Parts)"; a type
// without a library gets no brackets. It runs again when the title changes.
void CDlgEditorDoc::SetHeadFootStrings() {
    Str255 title;
    GetIndString(title, kStructureStrings, kEditorTitleItem);
    CVocab* vocab = itsStructDoc->itsVocab;
    Append(title, vocab->vocabName + 1, vocab->vocabName[0]);
    if (vocab->itsLibrary != nullptr) {
        Append(title, reinterpret_cast<const unsigned char*>(" ("), 2);
        Append(title, vocab->itsLibrary->fileName + 1, vocab->itsLibrary->fileName[0]);
        Append(title, reinterpret_cast<const unsigned char*>(")"), 1);
    }
    if (itsHeader != nullptr) itsHeader->SetTextPtr(title + 1, title[0]);
    if (window != nullptr) window->SetTitle(title);
}

void CDlgEditorDoc::Dispose() {
    // The structure document's pointers to the editor and its tab grid are cleared before the
    // inherited Dispose takes the window down, so it cannot reach either of them afterwards. The
    // link is cleared only if it still names this editor.
    if (itsStructDoc != nullptr && itsStructDoc->itsDlgEditor == this) itsStructDoc->itsDlgEditor = nullptr;
    if (itsStructDoc != nullptr) itsStructDoc->itsTabGrid = nullptr;
    itsStructDoc = nullptr;
    CDocHdFt::Dispose();
}

int16_t CDlgEditorDoc::NumTabs() {
    CTabGrid* strip = itsEditorPane != nullptr ? itsEditorPane->TabGrid() : nullptr;
    return strip != nullptr ? strip->GetNumTabs() : 0;
}

void CDlgEditorDoc::SelectTab(int16_t tab) {
    if (CTabGrid* strip = itsEditorPane != nullptr ? itsEditorPane->TabGrid() : nullptr) strip->ChangeSelection(tab);
}

CPane* CDlgEditorDoc::DialogPane() { return itsEditorPane; }

CPane* CDlgEditorDoc::TabStrip() { return itsEditorPane != nullptr ? itsEditorPane->TabGrid() : nullptr; }

// These forwards need itsStructDoc, which Dispose sets to null, so they must not be called after
// it.
Boolean CDlgEditorDoc::DoSave() { return itsStructDoc->DoSave(); }
Boolean CDlgEditorDoc::DoSaveFileAs() { return itsStructDoc->DoSaveFileAs(); }
void CDlgEditorDoc::DoRevert() { itsStructDoc->DoRevert(); }

Boolean CDlgEditorDoc::Close(Boolean quitting) {
    // The editor goes with its structure window.
    return itsStructDoc->Close(quitting);
}

void CDlgEditorDoc::Activate() {
    if (gCpChore != nullptr) gCpChore->CancelCaption();
    // CDirector is named directly, so an activation step added to CDocHdFt would not run here.
    CDirector::Activate();
    if (gToolsDir != nullptr) gToolsDir->DlgEditMode();   // no drawing tools over a dialog
}

void CDlgEditorDoc::DoCommand(int32_t theCommand) {
    switch (theCommand) {
    case cmdPrint: itsStructDoc->DoCommand(kCmdPrintStructure); return;
    case kCmdDebugCode: itsStructDoc->DoCommand(kCmdDebugCode); return;
    case kCmdBlockTypeDialog: itsStructDoc->DoCommand(kCmdBlockTypeDialog); return;
    default: CDocHdFt::DoCommand(theCommand);
    }
}

void CDlgEditorDoc::UpdateMenus() {
    itsStructDoc->SetDirty();
    // Copied before the inherited call, so that call and the lines below both go by the structure
    // window's state.
    dirty = itsStructDoc->dirty;
    CDocHdFt::UpdateMenus();
    if (dirty) {
        gBartender->EnableCmd(cmdSave);
        gBartender->EnableCmd(cmdRevert);
    } else {
        gBartender->DisableCmd(cmdSave);
        gBartender->DisableCmd(cmdRevert);
    }
    gBartender->EnableCmd(cmdSaveAs);
    for (auto [command, item] : {std::pair{cmdSave, kSaveBlockItem}, std::pair{cmdSaveAs, kSaveBlockAsItem},
                                 std::pair{cmdRevert, kRevertBlockItem}}) {
        Str255 text;
        GetIndString(text, kStructureStrings, item);
        // An empty string leaves the menu's own wording in place.
        if (text[0] != 0) gBartender->SetCmdText(command, text);
    }
    gBartender->EnableCmd(kCmdDebugCode);
    gBartender->CheckMarkCmd(kCmdDebugCode, itsStructDoc->debugCode);
    gBartender->EnableCmd(kCmdBlockTypeDialog);
    for (int32_t c : kCmdApplicationWide) gBartender->EnableCmd(c);
    for (int32_t c : kCmdRunMenu) gBartender->DisableCmd(c);
    gBartender->DisableMenu(kRunMenu);
    // Printing goes through the structure window, which prints only with a printer.
    if (itsStructDoc->printer == nullptr) gBartender->DisableCmd(cmdPrint);
}
