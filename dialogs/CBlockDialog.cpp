// dialogs/CBlockDialog.cpp
#include "dialogs/CBlockDialog.h"

#include <algorithm>
#include <cstring>

#include "modelwindow/CBlockLabel.h"
#include "dialogs/CDialogTextKorvan.h"
#include "dialogs/CDlgDlgPane.h"
#include "modelwindow/CHelpScrollPane.h"
#include "dialogs/CDlgEditorPane.h"
#include "devtools/structure/CStructureDoc.h"
#include "dialogs/CNotebookPane.h"
#include "dialogs/DialogItems.h"
#include "dialogs/tabs/CTabGrid.h"
#include "framework/controls/CButton.h"
#include "framework/controls/CIconPane.h"
#include "framework/text/CAbstractText.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/views/CPicture.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CDirector.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibrary.h"
#include "model/blocktypes/VocabTables.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/windows/Windows.h"

// Turns an item list and its records into a window of live or inert panes, or wraps a notebook in
// a scrolling window. The block and editor paths share IBlockDialog, which checks the records,
// makes the window, lets MakePanorama put up strip, scroll pane and canvas, and then has
// AddDITLItems fill the canvas. itsStructDoc tells the two apart throughout, so it must be set
// before anything reads the list. An item's number is its position among the canvas's sub-panes,
// and the lookups at the end depend on that. Item kinds built elsewhere are reached through a
// shared table of function pointers.
DEFINE_CLASS_INFO(CBlockDialog, CDLOGDialog)

namespace {
constexpr int16_t kRadioProc = 2;
constexpr int16_t kPushProc = 0;
constexpr int16_t kScrollStep = 40;
constexpr int16_t kSingleLine = 2000;
constexpr int16_t kWrapLine = -1;
constexpr int16_t kEditorBounds = 1000;

// One table serves all dialogs. A slot stays null until someone fills it through
// TheExtraItemBuilders, and Extra checks for that on each use.
ExtraItemBuilders sExtra;

[[noreturn]] void NotYet() {
    // The message packs a string list into the high word, counted from 1024, and the item into the
    // low word: list 1060 and item 7 give 36 * 65536 + 7 = 2359303.
    Failure(kDamagedDialogError, (kDamagedDialogList - 1024) * 65536 + kItemNotYet);
}

CView* Extra(ItemBuilder builder, CBlockDialog* dialog, const ItemPlace& place) {
    if (builder == nullptr) NotYet();
    return builder(dialog, place);
}
}  // namespace

ExtraItemBuilders& TheExtraItemBuilders() { return sExtra; }

// Copies character by character and adds the missing line feeds: "A\rB", length 3, becomes
// "A\r\nB", length 4, while "A\r\nB" stays as it is. Both writes test n < 255, so a title that
// grows is cut and never runs past the Str255; a return that lands on place 255 gets no line feed.
void BreakableTitle(ConstStr255Param title, Str255 result) {
    int32_t n = 0;
    for (int32_t i = 1; i <= title[0] && n < 255; ++i) {
        result[++n] = title[i];
        const bool lineFeedFollows = i < title[0] && title[i + 1] == '\n';
        if (title[i] == '\r' && !lineFeedFollows && n < 255) result[++n] = '\n';
    }
    result[0] = static_cast<unsigned char>(n);
}

// The editor passes no block, so itsStructDoc has to be tested first; itsBlock is read only when
// there is no structure document.
Handle CBlockDialog::ItemList() { return itsStructDoc != nullptr ? itsStructDoc->ditlCopy : BlockDitl(itsBlock); }
Handle CBlockDialog::ItemRecords() { return itsStructDoc != nullptr ? itsStructDoc->mstaCopy : BlockMsta(itsBlock); }

// itsStructDoc is set before the shared build starts, because IBlockDialog fetches the list and
// records through it almost at once.
void CBlockDialog::IEditorDialog(CDirector* supervisor, CStructureDoc* doc) {
    itsStructDoc = doc;
    IBlockDialog(supervisor, nullptr);
}

void CBlockDialog::IBlockDialog(CDirector* supervisor, CBlock* block) {
    itsBlock = block;
    borderPen = 1;
    currentTab = 0;
    Handle ditl = ItemList();
    Handle msta = ItemRecords();
    // Every record is checked before any pane is made, so no damaged record writes.
    CheckDialogRecords(ditl, msta, block);
    // The records begin with a rectangle of four 16-bit numbers: top, left, bottom, right. {0, 0,
    // 200, 300} gives a width of 300 and a height of 200. The size test keeps the read inside the
    // handle.
    if (msta != nullptr && GetHandleSize(msta) >= 8) {
        const int16_t* r = reinterpret_cast<const int16_t*>(*msta);
        dlgWidth = static_cast<int16_t>(r[3] - r[1]);
        dlgHeight = static_cast<int16_t>(r[2] - r[0]);
    }
    boundsWidth = dlgWidth;
    boundsHeight = dlgHeight;
    if (itsStructDoc != nullptr) {
        // The editor lays items out beyond the dialog's present size.
        boundsWidth = std::max<int16_t>(dlgWidth, kEditorBounds);
        boundsHeight = std::max<int16_t>(dlgHeight, kEditorBounds);
    }
    IWindow(kBlockDialogWIND, false, gDesktop, supervisor);
    IDialogX();
    staticTextFont = editTextFont = 0;
    staticTextSize = editTextSize = 0;   // the builders set their own sizes
    userItemPenSize = 1;
    supervisor->window = this;
    // Needs the window made above, since it measures the window's port, and it must come before
    // the code below that asks for itsTabGrid.
    MakePanorama();
    // Top and left hold the smallest height and width, bottom and right the largest, as in a
    // GrowWindow size rectangle. The largest size is the whole canvas plus the margin.
    Rect limits{50, 50, static_cast<int16_t>(boundsHeight + kWindowMargin),
                static_cast<int16_t>(boundsWidth + kWindowMargin)};
    SetSizeRect(&limits);
    ChangeSize(static_cast<int16_t>(dlgWidth + kWindowMargin), static_cast<int16_t>(dlgHeight + kWindowMargin));
    // The strip lies above the canvas, so the window grows by its height to leave the items their
    // full room: a dialog 200 high with a strip of 20 becomes 236 with the margin.
    if (itsTabGrid != nullptr)
        ChangeSize(static_cast<int16_t>(dlgWidth + kWindowMargin),
                   static_cast<int16_t>(itsTabGrid->stripHeight + dlgHeight + kWindowMargin));
    AddDITLItems(0);
    // Items 1 and 2 get the OK and Cancel commands only if they really are buttons; a list may
    // start with other kinds, and then the window has no default button from here.
    if (auto* ok = member(FindViewByID(1), CButton) ? static_cast<CButton*>(FindViewByID(1)) : nullptr) {
        ok->SetClickCmd(kDialogOK);
        SetDefaultButton(ok);
    }
    if (auto* cancel = member(FindViewByID(2), CButton) ? static_cast<CButton*>(FindViewByID(2)) : nullptr)
        cancel->SetClickCmd(kDialogCancel);
    // The tab is chosen last, when the item panes and their tab numbers exist. The editor has no
    // block that could remember one, so it starts on tab 1 if there is any.
    if (itsTabGrid != nullptr && itsBlock == nullptr) {
        if (itsTabGrid->GetNumTabs() > 0) itsTabGrid->ChangeSelection(1);
    } else if (itsTabGrid != nullptr) {
        // A block remembers its tab; one past the strip's tabs (or none yet) opens on tab 1.
        if (itsBlock->lastTab == 0 || itsBlock->lastTab > itsTabGrid->GetNumTabs()) itsBlock->lastTab = 1;
        itsTabGrid->ChangeSelection(itsBlock->lastTab);
    }
}

// Does not go through MakePanorama, so it clears the strip, scroll pane, label and button pointers
// itself. The notebook page becomes itsContent, which lets the Tab order and the printing test
// work on it as on a canvas.
void CBlockDialog::INotebookDialog(CDirector* supervisor, int16_t dlogID, CNotebook* notebook) {
    itsBlock = nullptr;
    itsTabGrid = nullptr;
    itsScrollPane = nullptr;
    itsLabel = nullptr;
    itsHelpButton = nullptr;
    borderPen = 1;
    currentTab = 0;
    Handle dlog = GetResource('DLOG', dlogID);
    // A DLOG starts with an 8-byte rectangle followed by the window kind, so ten bytes are the
    // least that make d[4] readable below.
    if (dlog == nullptr || GetHandleSize(dlog) < 10) Failure(resNotFound, 0);
    const int16_t* d = reinterpret_cast<const int16_t*>(*dlog);
    dlgWidth = boundsWidth = static_cast<int16_t>(d[3] - d[1]);
    dlgHeight = boundsHeight = static_cast<int16_t>(d[2] - d[0]);
    // Only a document window's template scrolls by steps.
    const bool documentWindow = d[4] == documentProc || d[4] == zoomDocProc;
    IWindow(kBlockDialogWIND, false, gDesktop, supervisor);
    IDialogX();
    staticTextFont = editTextFont = 0;
    staticTextSize = editTextSize = 0;
    userItemPenSize = 1;
    supervisor->window = this;
    ChangeSize(dlgWidth, dlgHeight);
    // Read after ChangeSize, so the scroll pane is made at the window's final size.
    const Rect content = GetMacPort()->portRect;
    auto* scroll = new CScrollPane;
    scroll->IScrollPane(this, supervisor, static_cast<int16_t>(content.right - content.left),
                        static_cast<int16_t>(content.bottom - content.top), 0, 0, sizELASTIC, sizELASTIC, true,
                        true, true);
    if (documentWindow) scroll->SetSteps(kScrollStep, kScrollStep);
    auto* page = new CNotebookPane;
    page->INotebookPane(scroll, supervisor, 0, 0, 0, 0, sizELASTIC, sizELASTIC, notebook);
    page->FitToEnclFrame(true, true);
    page->SetWantsClicks(true);
    scroll->InstallPanorama(page);
    const LongRect bounds{0, 0, boundsHeight, boundsWidth};
    page->SetBounds(&bounds);
    itsContent = page;
    scroll->FitToEnclFrame(true, true);
}

// Makes the strip first, then the scroll pane, then the canvas, and ties them together as each
// appears. Without a structure document, a strip is made only for a block whose type has tabs;
// otherwise itsTabGrid stays null and the callers test for that.
void CBlockDialog::MakePanorama() {
    const Rect content = GetMacPort()->portRect;
    itsTabGrid = nullptr;
    CVocab* vocab = itsBlock != nullptr ? itsBlock->itsVocab : nullptr;
    if (itsStructDoc != nullptr) {
        // The editor's strip is there without tabs too: tabs are made on it.
        itsTabGrid = new CTabGrid;
        itsTabGrid->ITabGrid(this, this, itsStructDoc->itsVocab, nullptr, nullptr, nullptr);
        itsStructDoc->itsTabGrid = itsTabGrid;
    } else if (vocab != nullptr && vocab->GetNumTabs() > 0) {
        itsTabGrid = new CTabGrid;
        itsTabGrid->ITabGrid(this, this, vocab, itsBlock, nullptr, nullptr);
    }
    itsScrollPane = new CHelpScrollPane;
    itsScrollPane->IHelpScrollPane(this, supervisor, static_cast<int16_t>(content.right - content.left),
                                   static_cast<int16_t>(content.bottom - content.top), 0, 0, sizELASTIC, sizELASTIC,
                                   true, true, true, itsBlock, itsTabGrid);
    // The scroll pane was given the strip when it was made; this is the link the other way, which
    // could not be set before.
    if (itsTabGrid != nullptr) itsTabGrid->itsScrollPane = itsScrollPane;
    itsScrollPane->SetSteps(kScrollStep, kScrollStep);
    // These two are borrowed: the scroll pane made them, and the window keeps pointers for quick
    // access.
    itsHelpButton = itsScrollPane->helpButton;
    itsLabel = itsScrollPane->blockLabel;
    CDlgDlgPane* canvas;
    if (itsStructDoc != nullptr) {
        auto* editor = new CDlgEditorPane;
        editor->IDlgEditorPane(itsScrollPane, supervisor, 0, 0, 0, 0, sizELASTIC, sizELASTIC, itsStructDoc);
        // itsTabGrid cannot be null here, because the same test of itsStructDoc made it above.
        itsTabGrid->editor = editor;
        canvas = editor;
    } else {
        canvas = new CDlgDlgPane;
        canvas->IDlgDlgPane(itsScrollPane, supervisor, 0, 0, 0, 0, sizELASTIC, sizELASTIC,
                            itsBlock != nullptr ? itsBlock->itsWorkSht : nullptr);
    }
    canvas->FitToEnclFrame(true, true);
    canvas->SetWantsClicks(true);
    itsScrollPane->InstallPanorama(canvas);
    const LongRect bounds{0, 0, boundsHeight, boundsWidth};
    canvas->SetBounds(&bounds);
    itsContent = canvas;
    if (itsTabGrid != nullptr) {
        // The strip knows its canvas now; laid out at its full height, it takes its rows
        // off the scroll pane's top.
        itsTabGrid->host = canvas;
        itsTabGrid->CalcTabPositions(static_cast<int16_t>(content.right - content.left));
        if (itsTabGrid->height != itsTabGrid->stripHeight) {
            // The rectangle holds changes to the four edges, not a size: only the bottom moves. A
            // strip 20 high that needs 40 gets 20, and one that is too tall gets a negative
            // number.
            const Rect grow{0, 0, static_cast<int16_t>(itsTabGrid->stripHeight - itsTabGrid->height), 0};
            itsTabGrid->ChangeSize(&grow, false);
        }
    }
    // Done again for the scroll pane only once the strip has its final height, since the two share
    // the window's content.
    itsScrollPane->FitToEnclFrame(true, true);
}

// Walks the list from 1, hands each entry to the builder of its type, and numbers the pane that
// comes back. Panes are added in list order and each entry adds exactly one to the canvas, a
// placeholder if need be. An entry that cannot be read ends the walk and leaves the panes made so
// far.
void CBlockDialog::AddDITLItems(int16_t firstNumber) {
    Handle ditl = ItemList();
    Handle msta = ItemRecords();
    if (ditl == nullptr) return;
    // Making panes allocates memory, which can move an unlocked handle's block and leave `record`
    // pointing at the old place. The former states are kept so that a handle that was already
    // locked stays locked afterwards.
    const SignedByte ditlState = HGetState(ditl);
    const SignedByte mstaState = msta != nullptr ? HGetState(msta) : 0;
    HLock(ditl);
    if (msta != nullptr) HLock(msta);
    TRY {
        const int16_t count = DitlCount(ditl);
        for (int16_t i = 1; i <= count; ++i) {
            DitlEntry entry;
            if (!ReadDitlEntry(ditl, i, &entry)) break;
            const unsigned char* record = nullptr;
            if (msta != nullptr && GetMstaItem(msta, i, &record, nullptr, nullptr) == 0) record = nullptr;
            // Entry and record are good for this pass only, so a builder has to use what it needs
            // before it returns.
            const ItemPlace place{static_cast<int16_t>(entry.box.right - entry.box.left),
                                  static_cast<int16_t>(entry.box.bottom - entry.box.top), entry.box.left,
                                  entry.box.top, &entry, record, i, itsContent};
            CView* pane = nullptr;
            // The disabled bit is masked off before the type is compared: 0x84 is a disabled
            // button, type 4. The bit itself is used at the end of the pass.
            switch (entry.type & ~kDitlDisabled) {
            case kDitlUser: pane = AddDITLUserItemMSTA(place); break;
            case kDitlEmbed: pane = AddDITLEmbedMSTA(place); break;
            case kDitlPopup: pane = AddDITLPopupMenuMSTA(place); break;
            case kDitlButton: pane = AddDITLPushBtnMSTA(place); break;
            case kDitlCheckBox: pane = AddDITLCheckBoxMSTA(place); break;
            case kDitlRadio: pane = AddDITLRadioBtnMSTA(place); break;
            case kDitlStatic: pane = AddDITLStatTextMSTA(place); break;
            case kDitlEdit: pane = AddDITLEditTextMSTA(place); break;
            case kDitlIcon: pane = AddDITLIconMSTA(place); break;
            case kDitlPicture: pane = AddDITLPictureMSTA(place); break;
            default: break;   // resource controls make no pane here
            }
            if (pane == nullptr) {
                // A placeholder keeps item n the n-th sub-pane, as FindViewByID reads it.
                auto* blank = new CPane;
                blank->IPane(itsContent, this, 0, 0, entry.box.left, entry.box.top, sizFIXEDLEFT, sizFIXEDTOP);
                blank->Hide();
                pane = blank;
            }
            pane->SetID(i + firstNumber);
            pane->dmItem1 = static_cast<int16_t>(i + firstNumber);
            // The low four bits of the flags are the tab, 0 to 15: flags of 0x23 mean tab 3. Tab
            // 0, also used without a record, belongs to all tabs, as FindEquationPane reads it.
            pane->tabNumber = record != nullptr ? (record[kMstaFlagsOffset] & 0x0F) : 0;
            // For a scrolled item the canvas holds the scroll pane, but the pane inside does the
            // work, so it carries the same ID, number and tab.
            if (member(pane, CScrollPane) && static_cast<CScrollPane*>(pane)->panorama != nullptr) {
                CView* inner = static_cast<CScrollPane*>(pane)->panorama;
                inner->SetID(pane->viewID);
                inner->dmItem1 = pane->dmItem1;
                inner->tabNumber = pane->tabNumber;
            }
            if (itsStructDoc != nullptr) {
                // Inert in the editor; a hidden item shows there, 0x4000 to the right.
                int16_t position = 0;
                // Called a second time for its answer, the record's position, which the first call
                // only compared with 0.
                if (record != nullptr && msta != nullptr) position = GetMstaItem(msta, i, &record, nullptr, nullptr);
                pane->SetIndexTypeDMItems(0, record != nullptr ? record[0] : 0, static_cast<int16_t>(i + firstNumber), position);
                pane->Deactivate();
                // Skips the hiding and the click setting below, which are for the live dialog.
                continue;
            }
            if (entry.box.left > kHiddenItemLeft) pane->Hide();
            pane->SetWantsClicks((entry.type & kDitlDisabled) == 0);
        }
    } CATCH {
        HSetState(ditl, ditlState);
        if (msta != nullptr) HSetState(msta, mstaState);
    } ENDTRY
    HSetState(ditl, ditlState);
    if (msta != nullptr) HSetState(msta, mstaState);
}

// Only push buttons pass their title through BreakableTitle; check boxes and radio buttons take
// the list's text as it is.
CView* CBlockDialog::AddDITLPushBtnMSTA(const ItemPlace& p) {
    Str255 title;
    BreakableTitle(p.entry->text, title);
    auto* button = new CEnterButtonKorvan;
    button->INewButton(p.width, p.height, p.left, p.top, title, true, kPushProc, p.enclosure, this);
    button->SetPrintClip(clipPAGE);
    return button;
}

CView* CBlockDialog::AddDITLCheckBoxMSTA(const ItemPlace& p) {
    auto* box = new CCheckBoxKorvan;
    box->INewCheckBox(p.width, p.height, p.left, p.top, p.entry->text, true, p.enclosure, this);
    box->SetPrintClip(clipPAGE);
    return box;
}

CView* CBlockDialog::AddDITLRadioBtnMSTA(const ItemPlace& p) {
    auto* radio = new CRadioButtonKorvan;
    radio->INewButton(p.width, p.height, p.left, p.top, p.entry->text, true, kRadioProc, p.enclosure, this);
    radio->SetPrintClip(clipPAGE);
    // The group comes from the record's second byte; buttons without a record all fall into group
    // 0.
    radio->radioGroup = p.record != nullptr ? p.record[1] : 0;
    return radio;
}

CView* CBlockDialog::AddDITLStatTextMSTA(const ItemPlace& p) {
    // A static text that begins with the prefix byte is not text at all but a code for another
    // kind. Length 2, then 0x01 and '2', makes a meter.
    if (p.entry->text[0] > 0 && p.entry->text[1] == kOverloadPrefix) return AddOverloadedItemMSTA(p);
    auto* text = new CStaticTextKorvan;
    text->IStaticTextKorvan(p.enclosure, this, p.width, p.height, p.left, p.top, sizFIXEDLEFT, sizFIXEDTOP, kWrapLine,
                            false);
    text->SetFontNumber(0);
    text->SetFontStyle(0);
    text->SetTextString(p.entry->text);
    text->Deactivate();
    return text;
}

CView* CBlockDialog::AddOverloadedItemMSTA(const ItemPlace& p) {
    // The code needs the prefix and a digit. A lone prefix or an unknown digit answers null and
    // becomes a placeholder, while a known digit whose builder is not installed fails the dialog.
    if (p.entry->text[0] < 2) return nullptr;
    switch (p.entry->text[2]) {
    case '1': return Extra(sExtra.slider, this, p);
    case '2': return Extra(sExtra.meter, this, p);
    case '3': return Extra(sExtra.switcher, this, p);
    case '4': return Extra(sExtra.popup, this, p);
    default: return nullptr;
    }
}

CView* CBlockDialog::AddDITLEditTextMSTA(const ItemPlace& p) {
    Str31 name{};
    if (p.record != nullptr) std::memcpy(name, p.record + kMstaNameOffset, std::min<int>(p.record[kMstaNameOffset], 31) + 1);
    auto* field = new CDialogTextKorvan;
    CView* pane = field;
    // A field of this height or more wraps its lines and scrolls; a lower one is a single line
    // laid out 2000 wide.
    if (p.height >= kEditScrollHeight) {
        auto* scroll = new CScrollPane;
        // The scroll pane reaches 3 past the item on each side, so 6 more in width and height: an
        // item from 20 to 120 gets a pane from 17 to 123.
        scroll->IScrollPane(p.enclosure, this, static_cast<int16_t>(p.width + 6), static_cast<int16_t>(p.height + 6),
                            static_cast<int16_t>(p.left - 3), static_cast<int16_t>(p.top - 3), sizFIXEDLEFT,
                            sizFIXEDTOP, false, true, false);
        field->IDialogTextKorvan(scroll, this, p.width, p.height, 0, 0, sizELASTIC, sizELASTIC, kWrapLine, itsBlock, 0, 0,
                                 name);
        field->FitToEnclosure(true, true);
        scroll->InstallPanorama(field);
        // The scroll pane is answered, not the field, because it is the one that sits on the
        // canvas and takes the item's position there.
        pane = scroll;
    } else {
        field->IDialogTextKorvan(p.enclosure, this, p.width, p.height, p.left, p.top, sizFIXEDLEFT, sizFIXEDTOP,
                                 kSingleLine, itsBlock, 0, 0, name);
    }
    field->SetFontNumber(0);
    field->SetFontStyle(0);
    field->SetTextString(p.entry->text);
    field->Deactivate();
    return pane;
}

CView* CBlockDialog::AddDITLUserItemMSTA(const ItemPlace& p) {
    // Only the two table kinds have a builder. A user item of another kind, or without a record,
    // becomes a hidden placeholder and does not fail the dialog.
    if (p.record == nullptr || (p.record[0] != kMstaDataTable && p.record[0] != kMstaTextTable)) return nullptr;
    return Extra(sExtra.table, this, p);
}

CView* CBlockDialog::AddDITLPopupMenuMSTA(const ItemPlace& p) { return Extra(sExtra.popup, this, p); }

CView* CBlockDialog::AddDITLEmbedMSTA(const ItemPlace& p) { return Extra(sExtra.embed, this, p); }

namespace {

// The resource number an icon or picture item holds as its data; 0 without one.
int16_t ItemResourceID(const DitlEntry* entry) {
    // The first byte is the length, and a number needs two more. The data starts at an odd offset,
    // which is why the bytes are copied out and not read through a pointer.
    if (entry->text[0] < 2) return 0;
    int16_t id;
    std::memcpy(&id, entry->text + 1, 2);   // in this machine's order, as the list was loaded
    return id;
}

// The block's library is searched before the program's resources while an item takes its
// icon or picture.
class LibraryResources {
public:
    // The current resource file is noted before any switch. Without a block, a library or an open
    // file (refNum above 0), the search order stays as it was.
    explicit LibraryResources(CBlock* block) : saved_(CurResFile()) {
        CVocab* vocab = block != nullptr ? block->itsVocab : nullptr;
        if (vocab != nullptr && vocab->itsLibrary != nullptr && vocab->itsLibrary->refNum > 0)
            UseResFile(vocab->itsLibrary->refNum);
    }
    // As a destructor this also runs on the early returns of the icon and picture builders, so the
    // library does not stay the current file.
    ~LibraryResources() { UseResFile(saved_); }

private:
    int16_t saved_;
};

}  // namespace

CView* CBlockDialog::AddDITLIconMSTA(const ItemPlace& p) {
    const int16_t id = ItemResourceID(p.entry);
    LibraryResources library(itsBlock);
    // The dialog editor shows what it can: an icon that is not there leaves the place.
    if (itsStructDoc != nullptr && GetIcon(id) == nullptr) return nullptr;
    auto* icon = new CIconPane;
    icon->IIconPane(p.enclosure, this, p.left, p.top, sizELASTIC, sizELASTIC, id, true);
    return icon;
}

CView* CBlockDialog::AddDITLPictureMSTA(const ItemPlace& p) {
    const int16_t id = ItemResourceID(p.entry);
    LibraryResources library(itsBlock);
    if (itsStructDoc != nullptr && GetPicture(id) == nullptr) return nullptr;
    auto* picture = new CPicture;
    picture->IPicture(p.enclosure, this, p.width, p.height, p.left, p.top, sizFIXEDLEFT, sizFIXEDTOP);
    picture->SetScaled(true);   // drawn into the item's rectangle, as a dialog draws its pictures
    // Must come while `library` is in scope, since the picture is looked up by number in the
    // current resource file.
    picture->UsePICT(id);
    return picture;
}

Boolean CBlockDialog::ReallyVisible() {
    const bool printingCanvas = itsContent != nullptr && itsContent->printing;
    if (!visible && !printingCanvas) return false;
    // The printing exception covers only this window's own flag; an enclosure, if there is one,
    // must still be visible.
    return enclosure == nullptr || enclosure->ReallyVisible();
}

void CBlockDialog::FindGophers(tGopherInfo* info) {
    info->first = info->last = info->next = info->previous = nullptr;
    info->foundCurrent = false;
    if (itsContent != nullptr) WalkGophers(itsContent, info);
    // The order wraps round: at the last field Tab goes to the first, and at the first shift-Tab
    // goes to the last. With a single field both lead to that field, and with none all four stay
    // null.
    if (info->next == nullptr) info->next = info->first;
    if (info->previous == nullptr) info->previous = info->last;
}

Boolean CBlockDialog::IsTabCandidate(CView* view) {
    // The label is ruled out first, so it is passed over even though it could otherwise count as a
    // text pane.
    return !member(view, CBlockLabel) && member(view, CAbstractText) && view->CanBeGopher();
}

CView* CBlockDialog::FindViewByID(int32_t anID) {
    // Only the low ten bits count: 0x405 finds item 5, and 0x400 comes down to 0 and finds
    // nothing. The placeholders of AddDITLItems keep the positions right.
    const int32_t n = anID & 0x3FF;
    if (itsContent == nullptr || itsContent->subviews == nullptr || n == 0 ||
        n > itsContent->subviews->GetNumItems())
        return nullptr;
    return static_cast<CView*>(itsContent->subviews->NthItem(n));
}

// Counts in canvas order and starts at 1. With fields on tabs 0, 2 and 1 and tab 1 showing, n = 2
// finds the third, since the one on tab 2 is not counted.
CView* CBlockDialog::FindEquationPane(int16_t n) {
    if (itsContent == nullptr || itsContent->subviews == nullptr) return nullptr;
    int16_t seen = 0;
    for (int32_t i = 1; i <= itsContent->subviews->GetNumItems(); ++i) {
        CView* v = static_cast<CView*>(itsContent->subviews->NthItem(i));
        if (v->tabNumber != 0 && v->tabNumber != currentTab) continue;
        // A tall field sits inside a scroll pane, so the inner pane is tested and answered, and
        // the caller gets the text field in either case.
        CView* field = member(v, CScrollPane) ? static_cast<CScrollPane*>(v)->panorama : v;
        if (member(field, CDialogTextKorvan) && ++seen == n) return field;
    }
    return nullptr;
}
