// dialogs/ClonePanes.cpp
#include "dialogs/ClonePanes.h"
#include "dialogs/PlotClonePanes.h"

#include <algorithm>
#include <cstring>

#include "dialogs/CBlockDialog.h"
#include "dialogs/CDlgEmbedPane.h"
#include "dialogs/CDialogTextKorvan.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/CNotebookPane.h"
#include "dialogs/DialogItems.h"
#include "dialogs/DialogRecords.h"
#include "dialogs/WorksheetCloneEditing.h"
#include "dialogs/datatables/CKorvanDataTable.h"
#include "dialogs/items/CGaugeKorvan.h"
#include "dialogs/items/CKorvanPopupPane.h"
#include "dialogs/items/CSliderKorvan.h"
#include "dialogs/items/CSwitchKorvan.h"
#include "framework/controls/CScrollIntercept.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/ErrorAlert.h"
#include "framework/core/Failure.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/VocabTables.h"
#include "model/libraries/LibraryBlockTypes.h"
#include "model/worksheet/CNotebook.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CloneClientList.h"
#include "model/worksheet/CloneRecords.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/WorksheetClones.h"
#include "shell/ErrorAlert.h"
#include "shell/Grid.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

// Turns the records of a clone list into live panes and keeps three things in step: the record,
// the pane on the canvas and the block's server list. Panes come about by a drop (ClientDragToPane
// adds a record, then builds from it) or in bulk from a list (BuildAllClientPanes); both go
// through BuildClientItemPane, which finds the block, looks up the item's record and falls back to
// a placeholder when the two disagree. RefreshClonePane repeats that lookup for a pane that
// already exists. The globals below carry one drag from its source to the receiving canvas. On a
// zoomed worksheet panes are parked kParkShift to the left, while the rectangles in the records
// stay unshifted.
RgnHandle gSelectedRgn = nullptr;
CWorkSht* gSelectedWorkSht = nullptr;
Point gEndPt{0, 0};
CView* gItemPane = nullptr;
Boolean gMoveOnly = false;

namespace {

// Both hooks are null until set. Without a maker no plotter clone can be built; without a let-go
// hook LetGoOfBlock goes straight to the item classes it knows.
PlotCloneLetGo sPlotCloneLetGo = nullptr;
PlotClonePaneMaker sPlotClonePaneMaker = nullptr;

constexpr int16_t kClonePanesSingleLine = 2000;
constexpr int16_t kClonePanesWrapLine = -1;
// A text clone at least this tall is built inside a scroll pane and wraps; a lower one is a bare
// single-line field.
constexpr int16_t kScrollingFieldHeight = 28;
constexpr int16_t kPushVariant = 0;
constexpr int16_t kRadioVariant = 2;
constexpr int16_t kDropMargin = 4;

// The pane's rectangle in its enclosure, a parked pane moved back.
Rect EnclosureRect(CView* view) {
    // A view that is no pane yields the all-zero rectangle.
    Rect r{};
    if (!member(view, CPane)) return r;
    CPane* pane = static_cast<CPane*>(view);
    LongRect f = pane->frame;
    pane->FrameToEnclR(&f);
    r = Rect{static_cast<int16_t>(f.top), static_cast<int16_t>(f.left), static_cast<int16_t>(f.bottom),
             static_cast<int16_t>(f.right)};
    // A pane built or placed on a zoomed worksheet was moved left by kParkShift, which its right
    // edge gives away. Adding the shift back yields the coordinates the clone records use, so a
    // rectangle from here can be stored as it is.
    if (r.right < kParkedRight) {
        r.left = static_cast<int16_t>(r.left + kParkShift);
        r.right = static_cast<int16_t>(r.right + kParkShift);
    }
    return r;
}

// Why a drop made no clone, in the words of the clone drop errors.
void DropError(int16_t alert) {
    Str255 text;
    // String numbers start at 1: alert 100 takes string 1 of the list, alert 101 string 2.
    GetIndString(text, kCloneDropErrors, static_cast<int16_t>(alert - kCloneOtherModelAlert + 1));
    error(0, text, false);
}

CBlock* BlockAt(CKorvanArray* blocks, int32_t index) {
    // Block numbers start at 1. Zero is refused too, which is what makes a record that
    // PutMSTAItemInV3 has marked dead fail to find a block.
    if (blocks == nullptr || index <= 0 || index > blocks->GetNumItems()) return nullptr;
    CObject* found = blocks->NthItem(index);
    return member(found, CBlock) ? static_cast<CBlock*>(found) : nullptr;
}

// The text a named clone keeps: a button's title, a static text's text, a popup's or a
// table's labels.
bool PaneName(CView* pane, Str255 name) {
    name[0] = 0;
    if (member(pane, CStaticTextKorvan)) {
        Handle text = static_cast<CStaticTextKorvan*>(pane)->GetTextHandle();
        // A Pascal string holds at most 255 characters, so longer text is cut; a missing handle
        // gives the empty name.
        const int32_t n = text != nullptr ? std::min<int32_t>(GetHandleSize(text), 255) : 0;
        if (n > 0) std::memcpy(name + 1, *text, static_cast<size_t>(n));
        name[0] = static_cast<unsigned char>(n);
    } else if (member(pane, CEnterButtonKorvan)) {
        static_cast<CEnterButtonKorvan*>(pane)->GetTitle(name);
    } else if (member(pane, CKorvanPopupPane)) {
        static_cast<CKorvanPopupPane*>(pane)->GetLabels(name);
    } else if (member(pane, CScrollIntercept) &&
               member(static_cast<CScrollIntercept*>(pane)->panorama, CKorvanDataTable)) {
        // The table itself sits inside its scroller, and the clone pane is the scroller, so the
        // labels are fetched through its panorama.
        static_cast<CKorvanDataTable*>(static_cast<CScrollIntercept*>(pane)->panorama)->GetLabels(name);
    } else {
        return false;
    }
    return true;
}

CView* MakeTable(CView* canvas, CBureaucrat* supervisor, CBlock* block, const unsigned char* record,
                 ConstStr255Param labels, const Rect& r) {
    CScrollIntercept* scroll = NewFramedScrollIntercept(canvas, supervisor, r);
    Str31 name{};
    // Str31 has room for a length byte and 31 characters. The copy takes one byte more than the
    // length to include the length byte, which is then overwritten with the clipped value: a
    // stored length of 40 becomes 31 characters under a length of 31.
    const int nameLength = std::min<int>(record[kMstaNameOffset], 31);
    std::memcpy(name, record + kMstaNameOffset, static_cast<size_t>(nameLength) + 1);
    name[0] = static_cast<unsigned char>(nameLength);
    CKorvanDataTable* table;
    if (record[0] == kMstaTextTable) {
        auto* text = new CStringDataTable;
        text->IStringDataTable(scroll, canvas, block, labels, MstaColumns(record), MstaRows(record), true, name);
        table = text;
    } else {
        table = new CKorvanDataTable;
        table->IKorvanDataTable(scroll, canvas, block, labels, MstaColumns(record), MstaRows(record), true, name);
    }
    table->FitToEnclosure(true, true);
    table->SetWantsClicks(true);
    table->SetCanBeGopher(true);
    scroll->InstallPanorama(table);
    // The caller gets the scroller, not the table, as the clone pane.
    return scroll;
}

// A clone lies on the canvas's contents: it scrolls with them, where a plain sub-pane of a
// panorama stays put in the window.
void ScrollWithCanvas(CView* pane) {
    if (!member(pane, CPane)) return;
    static_cast<CPane*>(pane)->horizSizing = sizFIXEDSTICKY;
    static_cast<CPane*>(pane)->vertSizing = sizFIXEDSTICKY;
}

// The graph or the data table of the block's plotter in slot `rec.item`, as a live pane;
// none when the slot is empty.
CView* BuildPlotClone(Handle list, int16_t index, CloneClientRec rec, CView* canvas, CBureaucrat* supervisor,
                      CBlock* block, CObject* owner, int16_t scale) {
    // The slot number comes from the record, so it is checked against the size of the plotters
    // array before it is used.
    if (rec.item < 0 || rec.item >= static_cast<int16_t>(std::size(block->plotters))) return nullptr;
    CObject* plotter = block->plotters[rec.item];
    if (plotter == nullptr || sPlotClonePaneMaker == nullptr) return nullptr;
    CPane* pane = sPlotClonePaneMaker(canvas, supervisor, block, plotter, rec.kind, rec.rect);
    if (pane == nullptr) return nullptr;
    // The ID packs block, kind and item: block 2, kind 5 and item 3 give 65536 + 5120 + 3 = 70659.
    pane->SetID(block->globalIndex * 32768 + rec.kind * 1024 + rec.item);
    pane->SetIndexTypeDMItems(block->globalIndex, rec.kind, rec.item, 0);
    pane->tabNumber = 0;
    // `rec` is this function's own copy, so the new pane reaches the list only through
    // PutClientRecord. Record number 0 fits a plotter clone, which is found by its slot and has no
    // item record.
    rec.pane = pane;
    rec.record = 0;
    PutClientRecord(list, index, rec);
    if (owner != nullptr) block->AddServerItem(pane, owner);
    ScrollWithCanvas(pane);
    // Parking comes after the record was written and moves the pane alone; the stored rectangle
    // keeps the unparked place.
    if (scale != 0) pane->Offset(-kParkShift, 0, false);
    return pane;
}

CView* MakeTextField(CView* canvas, CBureaucrat* supervisor, CBlock* block, const unsigned char* record,
                     const Rect& r) {
    const auto width = static_cast<int16_t>(r.right - r.left);
    const auto height = static_cast<int16_t>(r.bottom - r.top);
    Str31 name{};
    std::memcpy(name, record + kMstaNameOffset, std::min<int>(record[kMstaNameOffset], 31) + 1u);
    auto* field = new CDialogTextKorvan;
    CView* pane = field;
    // Either way the caller gets the outermost pane: a scroll pane with the field as its panorama,
    // or the field itself. Code that needs the field must look through the scroll pane first, as
    // BuildClientItemPane and RefreshClonePane do.
    if (height >= kScrollingFieldHeight) {
        auto* scroll = new CScrollPane;
        scroll->IScrollPane(canvas, supervisor, width, height, r.left, r.top, sizFIXEDLEFT, sizFIXEDTOP, false, true,
                            false);
        field->IDialogTextKorvan(scroll, supervisor, width, height, 0, 0, sizELASTIC, sizELASTIC, kClonePanesWrapLine, block, 0,
                                 0, name);
        field->FitToEnclosure(true, true);
        field->Offset(2, 2, false);
        const Rect narrower{0, 0, -4, 4};
        field->ChangeSize(&narrower, false);
        scroll->InstallPanorama(field);
        pane = scroll;
    } else {
        field->IDialogTextKorvan(canvas, supervisor, width, height, r.left, r.top, sizFIXEDLEFT, sizFIXEDTOP,
                                 kClonePanesSingleLine, block, 0, 0, name);
    }
    field->SetFontNumber(0);
    field->SetFontSize(12);
    field->SetFontStyle(0);
    return pane;
}

}  // namespace

CView* BuildClientItemPane(Handle list, int16_t index, CView* canvas, CBureaucrat* supervisor,
                           CKorvanArray* blocks, CObject* owner, int16_t scale) {
    CloneClientRec rec;
    if (!GetClientRecord(list, index, &rec)) return nullptr;
    CBlock* block = BlockAt(blocks, rec.blockIndex);
    // A block number alone does not prove that this is the block the clone was made from, since
    // another block may hold that number now; the creation stamp has to match as well.
    if (block == nullptr || block->createdStamp != rec.created || block->DataHandle(0) == nullptr) return nullptr;
    // Plotter clones leave here because the item-record lookup below does not apply to them.
    if (rec.kind == kClonePlotKind || rec.kind == kClonePlotTableKind)
        return BuildPlotClone(list, index, rec, canvas, supervisor, block, owner, scale);
    Handle msta = BlockMsta(block);
    Handle ditl = BlockDitl(block);
    // The item's record: by its number once known, else by the item; it must still be
    // of the clone's kind, or the clone becomes a placeholder.
    int16_t kind = rec.kind;
    const unsigned char* record = nullptr;
    int32_t offset = 0;
    int16_t position = 0;
    if (msta != nullptr) {
        CheckDialogRecords(ditl, msta, block);
        // GetMstaItem takes a positive number as a dialog item and a negative one as a record
        // number: a clone that knows its record 4 asks for -4.
        position = rec.record == 0 ? GetMstaItem(msta, rec.item, &record, nullptr, &offset)
                                   : GetMstaItem(msta, static_cast<int16_t>(-rec.record), &record, nullptr, &offset);
    }
    if (position == 0 || record == nullptr || record[0] != rec.kind) {
        // Only the local `kind` changes. The record in the list keeps its real kind, so a later
        // build from the list tries the real item again before it settles for a placeholder.
        kind = kClonePlaceholderKind;
    } else if (rec.record == 0) {
        rec.record = position;
    } else {
        // Once the record number is known it leads, and the item number is taken afresh from the
        // record, since the item may have been renumbered.
        rec.item = GetMstaDItem(record);
    }
    DitlEntry entry;
    if (kind != kClonePlaceholderKind && (ditl == nullptr || !ReadDitlEntry(ditl, rec.item, &entry)))
        kind = kClonePlaceholderKind;
    // Named kinds keep the title they got when first built.
    Str255 name{};
    if (kind == kMstaButton || kind == kMstaStatic || kind == kMstaDataTable || kind == kMstaTextTable ||
        kind == kMstaPopup || kind == kMstaEmbedded) {
        // The record goes into the list before it is named and is read back afterwards. The whole
        // of `rec` is stored again at the end, and a stale copy would undo whatever the naming
        // changed in it.
        PutClientRecord(list, index, rec);
        Str255 title;
        // A title that starts with the prefix character loses its first two characters: a text of
        // length 10 gives a title of length 8, copied from its third character on. A text shorter
        // than 2 is never cut, so the length cannot go negative.
        const int skip = entry.text[0] >= 2 && entry.text[1] == kOverloadPrefix ? 2 : 0;
        title[0] = static_cast<unsigned char>(entry.text[0] - skip);
        std::memcpy(title + 1, entry.text + 1 + skip, title[0]);
        NameClientRecord(list, index, title);
        GetClientRecord(list, index, &rec);
        GetCloneString(list, index, name);
    }
    const Rect& r = rec.rect;
    const auto width = static_cast<int16_t>(r.right - r.left);
    const auto height = static_cast<int16_t>(r.bottom - r.top);
    CView* pane = nullptr;
    switch (kind) {
    case kClonePlaceholderKind: {
        auto* text = new CStaticTextKorvan;
        text->IStaticTextKorvan(canvas, supervisor, width, height, r.left, r.top, sizFIXEDLEFT, sizFIXEDTOP, kClonePanesWrapLine,
                                false);
        text->SetFontNumber(0);
        text->SetFontSize(12);
        text->SetFontStyle(0);
        Str255 words;
        GetIndString(words, kPlaceholderList, kPlaceholderText);
        text->SetTextString(words);
        // The placeholder is framed and inactive; it shows that a clone was here without standing
        // for a value.
        text->placeholderFrame = true;
        text->Deactivate();
        pane = text;
        break;
    }
    case kMstaNumber:
    case kMstaText: pane = MakeTextField(canvas, supervisor, block, record, r); break;
    case kMstaButton: {
        Str255 title;
        BreakableTitle(name, title);
        auto* button = new CEnterButtonKorvan;
        button->INewButton(width, height, r.left, r.top, title, true, kPushVariant, canvas, supervisor);
        pane = button;
        break;
    }
    case kMstaCheckBox: {
        auto* box = new CCheckBoxKorvan;
        // Check boxes and radio buttons take their title straight from the dialog item, so unlike
        // the named kinds they show its present wording at each build.
        box->INewCheckBox(width, height, r.left, r.top, entry.text, true, canvas, supervisor);
        pane = box;
        break;
    }
    case kMstaRadio: {
        auto* radio = new CRadioButtonKorvan;
        radio->INewButton(width, height, r.left, r.top, entry.text, true, kRadioVariant, canvas, supervisor);
        pane = radio;
        break;
    }
    case kMstaStatic: {
        auto* text = new CStaticTextKorvan;
        text->IStaticTextKorvan(canvas, supervisor, width, height, r.left, r.top, sizFIXEDLEFT, sizFIXEDTOP, kClonePanesWrapLine,
                                false);
        text->SetFontNumber(0);
        text->SetFontSize(12);
        text->SetFontStyle(0);
        text->SetTextString(name);
        text->Deactivate();
        pane = text;
        break;
    }
    case kMstaMeter: {
        auto* meter = new CGaugeKorvan;
        // Gauges, sliders and switches are given only a position, not the record's width and
        // height, and the canvas serves as their supervisor.
        meter->IGaugeKorvan(r.left, r.top, canvas, canvas);
        pane = meter;
        break;
    }
    case kMstaSlider: {
        auto* slider = new CSliderKorvan;
        slider->ISliderKorvan(r.left, r.top, canvas, canvas);
        pane = slider;
        break;
    }
    case kMstaSwitch: {
        auto* control = new CSwitchKorvan;
        control->ISwitchKorvan(r.left, r.top, canvas, canvas);
        pane = control;
        break;
    }
    case kMstaDataTable:
    case kMstaTextTable: pane = MakeTable(canvas, supervisor, block, record, name, r); break;
    case kMstaPopup: {
        auto* popup = new CKorvanPopupPane;
        popup->IKorvanPopupPane(canvas, width, height, r.left, r.top, true);
        popup->SetLabels(name);
        pane = popup;
        break;
    }
    case kMstaEmbedded: {
        // A clone shows the object whatever tab the block's dialog is on.
        auto* embed = new CDlgEmbedPane;
        embed->IDlgEmbedPane(canvas, supervisor, width, height, r.left, r.top, rec.item, block, true);
        pane = embed;
        break;
    }
    // A kind without a case makes no pane; both callers that build from the list or from a drop
    // then remove the record.
    default: return nullptr;
    }

    // The low four bits of the flags byte are the tab: flags 0x23 mean tab 3. Without a record the
    // tab is 0.
    const int16_t tab = record != nullptr ? static_cast<int16_t>(record[kMstaFlagsOffset] & 0x0F) : 0;
    if (kind == kClonePlaceholderKind) {
        // A placeholder has no matching item record to bind to, so its ID, its item numbers and
        // its block are set by hand instead of through BindItemToBlock.
        pane->SetID(block->globalIndex * 32768 + kind * 1024 + rec.item);
        pane->SetIndexTypeDMItems(block->globalIndex, kind, rec.item, rec.record);
        static_cast<CStaticTextKorvan*>(pane)->itsBlock = block;
    } else if (kind == kMstaEmbedded) {
        // An object that cannot be shown leaves its clone without a pane, and says so.
        bool failed = false;
        // Only embedded objects have their binding failure handled here; for the other kinds a
        // failure leaves this function and is the caller's to catch.
        TRY {
            BindItemToBlock(block, pane, record, rec.item, position, offset, false);
        } CATCH {
            failed = true;
            NO_PROPAGATE;
        } ENDTRY
        if (failed) {
            // Neither the record nor the block's server list knows the pane yet, so disposing it
            // leaves no reference behind in them. The null result makes the caller drop the
            // record.
            pane->Dispose();
            Str255 text;
            GetIndString(text, kCloneDropErrors, kCloneEmbedFailedText);
            error(0, text, false);
            return nullptr;
        }
    } else {
        BindItemToBlock(block, pane, record, rec.item, position, offset, false);
        // Text clones are left inactive after binding, whether the field is bare or inside a
        // scroll pane.
        if (member(pane, CDialogTextKorvan) || member(pane, CScrollPane)) {
            CView* inner = member(pane, CScrollPane) ? static_cast<CScrollPane*>(pane)->panorama : pane;
            if (member(inner, CDialogTextKorvan)) inner->Deactivate();
        }
    }
    pane->tabNumber = tab;
    // The tab is set on the inner field too, since a scroll pane and its panorama are separate
    // views.
    if (member(pane, CScrollPane) && static_cast<CScrollPane*>(pane)->panorama != nullptr)
        static_cast<CScrollPane*>(pane)->panorama->tabNumber = tab;
    rec.pane = pane;
    PutClientRecord(list, index, rec);
    // With a null owner the caller has to enter the pane in the server list itself, as
    // RefreshClonePane does.
    if (owner != nullptr) block->AddServerItem(pane, owner);
    ScrollWithCanvas(pane);
    // This stays behind PutClientRecord: the parking shift belongs to the pane, and EnclosureRect
    // takes it out again when a rectangle is read back.
    if (scale != 0 && member(pane, CPane)) static_cast<CPane*>(pane)->Offset(-kParkShift, 0, false);
    return pane;
}

void BuildAllClientPanes(CView* canvas, CBureaucrat* supervisor, CWorkSht* worksheet, Boolean select) {
    if (worksheet == nullptr) return;
    BuildAllClientPanes(canvas, supervisor, worksheet, &worksheet->cloneList, worksheet, select);
}

void BuildAllClientPanes(CView* canvas, CBureaucrat* supervisor, CWorkSht* worksheet, Handle* list,
                         CObject* owner, Boolean select) {
    if (canvas == nullptr || worksheet == nullptr || list == nullptr || *list == nullptr) return;
    CWorkSht* top = worksheet->TopWorkSht();
    CKorvanArray* blocks = top != nullptr ? top->globalBlocks : nullptr;
    // Zero stands for "not zoomed": a worksheet at 100 percent, or a list that a notebook keeps.
    // Any other value makes the builder park its panes.
    const int16_t scale = member(owner, CWorkSht) && worksheet->GetScale() != 100 ? worksheet->GetScale() : 0;
    bool told = false;
    // The index moves on only past records that have a pane. After a removal the next record has
    // slid into the same place, and stepping on would skip it.
    for (int16_t i = 0; i < GetClientCount(*list);) {
        CloneClientRec rec;
        GetClientRecord(*list, i, &rec);
        CView* pane = rec.pane != nullptr ? static_cast<CView*>(rec.pane) : nullptr;
        if (pane == nullptr) {
            // A block type whose item tables are damaged gets no clone; the model opens
            // all the same, and the reason is shown once.
            TRY {
                pane = BuildClientItemPane(*list, i, canvas, supervisor, blocks, owner, scale);
            } CATCH {
                if (!told) ReportFailure(gLastError, gLastMessage);
                told = true;
                NO_PROPAGATE;
            } ENDTRY
        }
        if (pane == nullptr) {
            RemoveClientItem(list, i);
            continue;
        }
        // `rec` was read before the build, so a null pane in it tells a clone made in this pass
        // from one that was already there.
        if (select && rec.pane == nullptr) SelectClone(canvas, pane);
        ++i;
    }
}

void RefreshClonePane(CBlock* block, CView* pane) {
    // Only a pane the block still serves is refreshed; anything else is left as it is.
    if (block == nullptr || pane == nullptr || block->DataHandle(0) == nullptr || block->GetServerIndex(pane) < 0) return;
    const int16_t kind = pane->itemType;
    // Plotter clones have no item record to compare with, and a placeholder stays a placeholder
    // here.
    if (kind == kClonePlotKind || kind == kClonePlotTableKind || kind == kClonePlaceholderKind) return;
    // The list that keeps the clone, by the canvas it lies on.
    CView* canvas = pane->enclosure;
    Handle* list = nullptr;
    CObject* owner = nullptr;
    int16_t scale = 0;
    if (member(canvas, CWorkShtPane) && static_cast<CWorkShtPane*>(canvas)->worksheet != nullptr) {
        CWorkSht* ws = static_cast<CWorkShtPane*>(canvas)->worksheet;
        list = &ws->cloneList;
        owner = ws;
        scale = ws->GetScale() == 100 ? 0 : ws->GetScale();
    } else if (member(canvas, CNotebookPane) && static_cast<CNotebookPane*>(canvas)->itsNotebook != nullptr) {
        CNotebook* book = static_cast<CNotebookPane*>(canvas)->itsNotebook;
        list = &book->cloneList;
        owner = book;
    }
    // Without a list the index is -1: the pane can still be rebound, but it cannot be replaced by
    // a placeholder, because that needs a record to build from.
    const int16_t index = list != nullptr ? GetClientIndex(*list, pane) : -1;
    Handle msta = BlockMsta(block);
    const unsigned char* record = nullptr;
    int32_t offset = 0;
    const int16_t position = pane->dmItem2;
    // The pane remembers its item record's number in dmItem2. The number is negated to look up by
    // record, and the record found must still be of the pane's kind.
    if (msta != nullptr && position > 0 &&
        GetMstaItem(msta, static_cast<int16_t>(-position), &record, nullptr, &offset) != 0 && record != nullptr &&
        record[0] == kind) {
        const int16_t item = GetMstaDItem(record);
        BindItemToBlock(block, pane, record, item, position, offset, false);
        CView* inner = member(pane, CScrollPane) ? static_cast<CScrollPane*>(pane)->panorama : pane;
        if (member(inner, CDialogTextKorvan)) inner->Deactivate();
        // The item number may have changed while the record number stayed, so the list is brought
        // up to date as well.
        if (index >= 0) {
            CloneClientRec rec;
            GetClientRecord(*list, index, &rec);
            rec.item = item;
            PutClientRecord(*list, index, rec);
        }
        // The server entry takes the item number anew.
        block->RemoveServerItem(pane);
        block->AddServerItem(pane, owner);
        if (member(pane, CPane)) static_cast<CPane*>(pane)->Refresh();
        return;
    }
    if (index < 0) return;
    CloneClientRec rec;
    GetClientRecord(*list, index, &rec);
    // The kind is changed in the list itself, so the clone stays a placeholder in later builds
    // too. The pane pointer is cleared before the pane is disposed, so that the list never refers
    // to a dead pane.
    rec.kind = kClonePlaceholderKind;
    rec.pane = nullptr;
    PutClientRecord(*list, index, rec);
    block->RemoveServerItem(pane);
    // The supervisor is read while the pane still exists; the placeholder built below takes it
    // over.
    CBureaucrat* supervisor = pane->GetSupervisor();
    if (member(pane, CPane)) static_cast<CPane*>(pane)->Refresh();
    pane->Hide();
    pane->Dispose();
    // A valid index means a list was found above, so the owner is either a worksheet or a
    // notebook, and the cast in the other branch holds.
    CWorkSht* top = member(owner, CWorkSht) ? static_cast<CWorkSht*>(owner)->TopWorkSht()
                                            : static_cast<CNotebook*>(owner)->itsWorkSht;
    CKorvanArray* blocks = top != nullptr ? top->globalBlocks : nullptr;
    // The builder gets no owner and so skips the server list; the entry is made here, once. If no
    // placeholder can be built, the record stays in the list without a pane.
    if (CView* placeholder = BuildClientItemPane(*list, index, canvas, supervisor, blocks, nullptr, scale))
        block->AddServerItem(placeholder, owner);
}

void ReviseClient(Handle list, CView* pane) {
    const int16_t index = GetClientIndex(list, pane);
    if (index < 0) return;
    CloneClientRec rec;
    GetClientRecord(list, index, &rec);
    // EnclosureRect undoes the parking shift, so this also works for a pane moved on a zoomed
    // worksheet.
    rec.rect = EnclosureRect(pane);
    PutClientRecord(list, index, rec);
}

void ClientDragToPane(CView* canvas, CWorkSht* worksheet) {
    ClientDragToPane(canvas, worksheet, &worksheet->cloneList, worksheet);
}

void ClientDragToPane(CView* canvas, CWorkSht* worksheet, Handle* list, CObject* owner) {
    // Cleared first, so that each way out that placed nothing reports just that to the source of
    // the drag.
    gMovedVocabs = false;
    auto* selected = static_cast<CList*>(gSelectedList);
    if (!member(canvas, CPanorama) || selected == nullptr || gSelectedRgn == nullptr) return;
    auto* pane = static_cast<CPanorama*>(canvas);
    // GlobalToLocal converts by the current port, so the canvas has to be prepared before the drop
    // point is converted.
    pane->Prepare();
    // Where the outline's top-left landed, in the canvas, kept inside its bounds.
    Point local = gEndPt;
    GlobalToLocal(&local);
    LongPt at;
    pane->WindToFrame(local, &at);
    const Rect box = (**gSelectedRgn).rgnBBox;
    const int32_t boxWidth = box.right - box.left, boxHeight = box.bottom - box.top;
    LongRect bounds;
    pane->GetBounds(&bounds);
    // The far edge is limited first and the near edge second, so an outline larger than the canvas
    // ends at the near margin. With a right bound of 600 and a width of 100, the left edge goes no
    // further than 496; with a right bound of 80 the first test gives -24 and the second turns it
    // into 4.
    if (at.h >= bounds.right - boxWidth - kDropMargin) at.h = bounds.right - boxWidth - kDropMargin;
    if (at.h < 5) at.h = kDropMargin;
    if (at.v >= bounds.bottom - boxHeight - kDropMargin) at.v = bounds.bottom - boxHeight - kDropMargin;
    if (at.v < 5) at.v = kDropMargin;
    // One shift is worked out for the whole outline and applied to each pane, which keeps the
    // dragged items arranged as they were.
    const int32_t dh = at.h - box.left, dv = at.v - box.top;

    const bool onWorksheet = owner == worksheet;
    // A block under the mouse gets the first chance at the drop, and if it takes it, no clone is
    // made. A notebook canvas has no such step.
    if (onWorksheet && worksheet->DragCloneToBlock()) {
        gMovedVocabs = true;
        return;
    }
    CWorkSht* top = worksheet->TopWorkSht();
    CKorvanArray* blocks = top != nullptr ? top->globalBlocks : nullptr;
    const int16_t scale = !onWorksheet || worksheet->GetScale() == 100 ? 0 : worksheet->GetScale();
    bool alerted = false, outsideAlerted = false;
    for (int32_t i = 1; i <= selected->GetNumItems(); ++i) {
        auto* item = static_cast<CView*>(selected->NthItem(i));
        const Rect from = EnclosureRect(item);
        // The shift is measured on the screen: at a zoom the place is scaled there and back.
        LongPt target{from.top, from.left};
        // At 200 percent an item at 50 with a shift of 30 goes to 100, then 130, and back to 65:
        // the 30 screen pixels are 15 units on the worksheet.
        if (scale != 0) target = LongPt{target.v * scale / 100, target.h * scale / 100};
        target.v += dv;
        target.h += dh;
        if (scale != 0) target = LongPt{target.v * 100 / scale, target.h * 100 / scale};
        // The grid comes after the zoom is taken out again, so it works in the coordinates that
        // the records store.
        MyLongGrid(&target);
        const Point place{static_cast<int16_t>(target.v), static_cast<int16_t>(target.h)};
        if (!gMoveOnly) {
            CBlock* block = BlockAt(blocks, item->itemIndex);
            CWorkSht* source = gSelectedWorkSht != nullptr ? gSelectedWorkSht->TopWorkSht() : nullptr;
            // The item's block number is looked up in the receiving model's list, where a block of
            // another model could share it. Comparing the top worksheets keeps such a clone from
            // being tied to the wrong block.
            if (block == nullptr || source != top) {
                // The alert comes once per drop, however many items are refused; the remaining
                // items are still tried.
                if (!alerted) DropError(kCloneOtherModelAlert);
                alerted = true;
                continue;
            }
            // A hierarchical block's worksheet takes clones only of blocks inside it.
            if (worksheet->parentBlock != nullptr &&
                !reinterpret_cast<CWorkShtObj*>(worksheet->parentBlock)->DoOwnBlock(block)) {
                if (!outsideAlerted) DropError(kCloneOutsideAlert);
                outsideAlerted = true;
                continue;
            }
            // The record has to exist before the pane, since the builder works from the list. It
            // is taken out again below when no pane results.
            const int16_t index = AddClientItem(list, item, block, place);
            // The canvas itself supervises its clones, so that the keys and commands of a
            // clone being typed in pass through the canvas on their way to its document.
            CBureaucrat* supervisor = pane;
            CView* clone = BuildClientItemPane(*list, index, canvas, supervisor, blocks, owner, scale);
            if (clone == nullptr) {
                RemoveClientItem(list, index);
                continue;
            }
            gMovedVocabs = true;
            if (member(clone, CPane)) static_cast<CPane*>(clone)->Refresh();
        } else if (GetClientIndex(*list, item) >= 0 && member(item, CPane)) {
            // A move touches only panes that are already in this list. At a zoom the pane is
            // placed at its parked position, and ReviseClient then stores the unparked one.
            static_cast<CPane*>(item)->Place(scale != 0 ? place.h - kParkShift : place.h, place.v, true);
            ReviseClient(*list, item);
            gMovedVocabs = true;
        }
    }
    // The drop is done with the dragged selection, so no later command can mistake it for its own.
    gItemPane = nullptr;
    gSelectedList = nullptr;
}

namespace {

// Adapter through which the model's record code reaches panes without knowing the dialog classes.
class DialogCloneRecords : public CloneRecordView {
public:
    bool PaneName(CObject* pane, Str255 name) override {
        // The leading :: picks the function above; without it the name would mean this method.
        return member(pane, CView) && ::PaneName(static_cast<CView*>(pane), name);
    }
    // The worksheet's selection takes its blocks' clones along: the clone panes on the
    // worksheet, of which the writer keeps those whose block is selected.
    CList* SelectedClones(CWorkSht* worksheet) override {
        if (worksheet == nullptr || worksheet->cloneList == nullptr) return nullptr;
        // One list is made on first use and emptied and refilled at each call, so a result holds
        // only until the next call. It refers to the panes but does not own them.
        if (panes_ == nullptr) {
            panes_ = new CList;
            panes_->IList();
        }
        while (panes_->GetNumItems() > 0) panes_->Remove(panes_->FirstItem());
        for (int32_t i = 0; i < GetClientCount(worksheet->cloneList); ++i) {
            CloneClientRec rec;
            GetClientRecord(worksheet->cloneList, i, &rec);
            if (rec.pane != nullptr) panes_->Append(rec.pane);
        }
        return panes_;
    }
    void PutMSTAItemInV3(CloneClientRec* rec) override { ::PutMSTAItemInV3(rec); }

private:
    CList* panes_ = nullptr;   // refilled at every call; the panes are the canvas's
};

}  // namespace

void PutMSTAItemInV3(CloneClientRec* rec) {
    CWorkSht* top = gActiveModelWorkSht != nullptr ? gActiveModelWorkSht->TopWorkSht() : nullptr;
    CBlock* block = BlockAt(top != nullptr ? top->globalBlocks : nullptr, rec->blockIndex);
    if (block == nullptr || block->createdStamp != rec->created || block->DataHandle(0) == nullptr) {
        // Block number 0 marks the record dead: BlockAt refuses it, so no pane can be built from
        // it.
        rec->blockIndex = 0;
        return;
    }
    // Plotter clones have no item record, and a record number that is already known is left alone.
    if (rec->kind == kClonePlotKind || rec->kind == kClonePlotTableKind || rec->record != 0) return;
    Handle msta = BlockMsta(block);
    const unsigned char* record = nullptr;
    const int16_t position = msta != nullptr ? GetMstaItem(msta, rec->item, &record, nullptr, nullptr) : 0;
    if (position == 0 || record == nullptr || record[0] != rec->kind)
        rec->kind = kClonePlaceholderKind;
    else
        rec->record = position;
}

void InstallDialogClones() {
    // The view is handed over by reference and stays in use after this function returns, so the
    // object is static.
    static DialogCloneRecords records;
    SetCloneRecordView(records);
    InstallWorksheetCloneEditing();
}

void RemoveDialogClones() {
    ResetCloneRecordView();
    ResetWorksheetClones();
}

// The maker has to be set before clone lists are built. While it is null BuildPlotClone returns
// null, and BuildAllClientPanes then removes the plotter clones' records from the list.
void SetPlotClonePaneMaker(PlotClonePaneMaker maker) { sPlotClonePaneMaker = maker; }
PlotClonePaneMaker ThePlotClonePaneMaker() { return sPlotClonePaneMaker; }
void SetPlotCloneLetGo(PlotCloneLetGo letGo) { sPlotCloneLetGo = letGo; }
PlotCloneLetGo ThePlotCloneLetGo() { return sPlotCloneLetGo; }

void LetGoOfBlock(CView* pane) {
    if (pane == nullptr) return;
    // The plotter hook is asked first; when it returns true it has dealt with the pane, and the
    // item classes below are not tried.
    if (sPlotCloneLetGo != nullptr && sPlotCloneLetGo(pane)) return;
    if (member(pane, CScrollPane)) {
        // The block is held by the field inside, not by the scroll pane, so the work passes to the
        // panorama. The test against `pane` keeps the recursion from running on itself.
        if (CView* inner = static_cast<CScrollPane*>(pane)->panorama; inner != nullptr && inner != pane) LetGoOfBlock(inner);
        return;
    }
    // The block pointer is reached through each pane's own class, so a new kind of item pane that
    // keeps its block needs a branch here. A pane of a class not listed is left unchanged.
    if (member(pane, CDialogTextKorvan)) static_cast<CDialogTextKorvan*>(pane)->itsBlock = nullptr;
    else if (member(pane, CEnterButtonKorvan)) static_cast<CEnterButtonKorvan*>(pane)->itsBlock = nullptr;
    else if (member(pane, CCheckBoxKorvan)) static_cast<CCheckBoxKorvan*>(pane)->itsBlock = nullptr;
    else if (member(pane, CRadioButtonKorvan)) static_cast<CRadioButtonKorvan*>(pane)->itsBlock = nullptr;
    else if (member(pane, CStaticTextKorvan)) static_cast<CStaticTextKorvan*>(pane)->itsBlock = nullptr;
    else if (member(pane, CKorvanPopupPane)) static_cast<CKorvanPopupPane*>(pane)->itsBlock = nullptr;
    else if (member(pane, CSliderKorvan)) static_cast<CSliderKorvan*>(pane)->itsBlock = nullptr;
    else if (member(pane, CGaugeKorvan)) static_cast<CGaugeKorvan*>(pane)->itsBlock = nullptr;
    else if (member(pane, CSwitchKorvan)) static_cast<CSwitchKorvan*>(pane)->itsBlock = nullptr;
    else if (member(pane, CDlgEmbedPane)) static_cast<CDlgEmbedPane*>(pane)->itsBlock = nullptr;
    else if (member(pane, CDataTable)) static_cast<CDataTable*>(pane)->itsBlock = nullptr;
}
