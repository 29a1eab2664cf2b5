// dialogs/ItemBuilders.cpp
#include "dialogs/ItemBuilders.h"

#include <algorithm>
#include <cstring>

#include "dialogs/CBlockDialog.h"
#include "dialogs/CDlgEmbedPane.h"
#include "dialogs/DialogRecords.h"
#include "dialogs/datatables/CKorvanDataTable.h"
#include "dialogs/items/CGaugeKorvan.h"
#include "dialogs/items/CKorvanPopupPane.h"
#include "dialogs/items/CSliderKorvan.h"
#include "dialogs/items/CSwitchKorvan.h"
#include "dialogs/items/ItemCommit.h"
#include "framework/controls/CScrollIntercept.h"
#include "framework/views/CPaneBorder.h"
#include "model/blocktypes/VocabTables.h"

namespace {

// The popup's labels are the item's whole text; an overloaded static text drops its
// two leading bytes (0x01 and the control's digit) first.
CView* BuildPopup(CBlockDialog*, const ItemPlace& p) {
    // The popup is given no block or value here; BindItemPane sets both later.
    auto* popup = new CKorvanPopupPane;
    popup->IKorvanPopupPane(p.enclosure, p.width, p.height, p.left, p.top, false);
    Str255 labels;
    const unsigned char* text = p.entry->text;
    // The length test comes first, so a text under two bytes is never cut and the length cannot go
    // below zero. With a prefix, a text of length 7 gives labels of length 5, and labels[1] is
    // taken from text[3].
    const int skip = text[0] >= 2 && text[1] == kOverloadPrefix ? 2 : 0;
    labels[0] = static_cast<unsigned char>(text[0] - skip);
    for (int i = 1; i <= labels[0]; ++i) labels[i] = text[i + skip];
    popup->SetLabels(labels);
    return popup;
}

// Sliders, meters and switches have their own size: only the item's corner counts, and
// the canvas is their supervisor.
CView* BuildSlider(CBlockDialog*, const ItemPlace& p) {
    auto* slider = new CSliderKorvan;
    slider->ISliderKorvan(p.left, p.top, p.enclosure, p.enclosure);
    return slider;
}

CView* BuildMeter(CBlockDialog*, const ItemPlace& p) {
    auto* meter = new CGaugeKorvan;
    meter->IGaugeKorvan(p.left, p.top, p.enclosure, p.enclosure);
    return meter;
}

CView* BuildSwitch(CBlockDialog*, const ItemPlace& p) {
    auto* control = new CSwitchKorvan;
    control->ISwitchKorvan(p.left, p.top, p.enclosure, p.enclosure);
    return control;
}

CView* BuildEmbed(CBlockDialog*, const ItemPlace& p) {
    auto* pane = new CDlgEmbedPane;
    // Unlike the instruments above, this pane takes the item's width and height, and it carries
    // the item number. Its block arrives later through BindItemPane.
    pane->IDlgEmbedPane(p.enclosure, p.enclosure, p.width, p.height, p.left, p.top, p.item, nullptr, false);
    return pane;
}

// A table sits in a bordered scroll pane with both bars; the numeric or text grid is
// its panorama. The record's kind picks the grid.
CView* BuildTable(CBlockDialog* dialog, const ItemPlace& p) {
    const uint8_t kind = p.record[0];
    // A record of any other kind builds nothing, so the caller must be ready for null.
    if (kind != kMstaDataTable && kind != kMstaTextTable) return nullptr;
    auto* scroll = new CScrollIntercept;
    scroll->IScrollIntercept(p.enclosure, dialog, p.width, p.height, p.left, p.top, sizFIXEDLEFT, sizFIXEDTOP, true,
                             true, false);
    auto* border = new CPaneBorder;
    border->IPaneBorder(kBorderFrame, scroll);
    border->SetPenSize(dialog->borderPen, dialog->borderPen);
    const Rect margin{1, 1, -1, -1};
    border->SetMargin(&margin);
    scroll->SetBorder(border);
    Str31 name{};
    // A Str31 holds a length byte and 31 characters, so longer names are cut. For a stored length
    // of 40 the loop copies bytes 0 to 31, the first of them still saying 40, and the line after
    // it puts 31 there.
    const int nameLength = std::min<int>(p.record[kMstaNameOffset], 31);
    for (int i = 0; i <= nameLength; ++i) name[i] = p.record[kMstaNameOffset + i];
    name[0] = static_cast<unsigned char>(nameLength);
    const int16_t rows = MstaRows(p.record);
    const int16_t columns = MstaColumns(p.record);
    CKorvanDataTable* table;
    // Both grids end up in the same base pointer, so the setup below serves either. Their
    // initializers take the columns before the rows.
    if (kind == kMstaTextTable) {
        auto* text = new CStringDataTable;
        text->IStringDataTable(scroll, dialog->supervisor, dialog->itsBlock, p.entry->text, columns, rows, false, name);
        table = text;
    } else {
        table = new CKorvanDataTable;
        table->IKorvanDataTable(scroll, dialog->supervisor, dialog->itsBlock, p.entry->text, columns, rows, false, name);
    }
    table->FitToEnclosure(true, true);
    table->SetWantsClicks(true);
    table->SetCanBeGopher(true);
    scroll->InstallPanorama(table);
    // The caller gets the scroll pane, not the table; that is why BindItemPane takes the table
    // separately as its inner pane.
    return scroll;
}

}  // namespace

// Fills the shared builder table in place. Items of these kinds depend on these entries, so this
// has to run before a dialog that holds them is built.
void InstallItemBuilders() {
    ExtraItemBuilders& b = TheExtraItemBuilders();
    b.popup = BuildPopup;
    b.slider = BuildSlider;
    b.meter = BuildMeter;
    b.switcher = BuildSwitch;
    b.table = BuildTable;
    b.embed = BuildEmbed;
    InstallDialogEmbeds();
}

// The class of the pane picks the branch, not the record's kind, which only decides a table's
// number format. Each control gets its block, offset and message before its value is set.
bool BindItemPane(CView* pane, CView* inner, CBlock* block, const unsigned char* record, int32_t offset,
                  int16_t message, int16_t position) {
    const uint8_t kind = record[0];
    if (member(pane, CKorvanPopupPane)) {
        auto* popup = static_cast<CKorvanPopupPane*>(pane);
        popup->itsBlock = block;
        popup->dataOffset = offset;
        popup->itemMessage = message;
        int16_t v = 0;
        // When ItemValue gives null the popup shows 0. Copying the bytes avoids relying on the
        // alignment of the value within the dialog data.
        if (const char* at = ItemValue(block, offset, 2)) std::memcpy(&v, at, 2);
        popup->SetValue(v);
    } else if (member(pane, CSliderKorvan) || member(pane, CGaugeKorvan)) {
        // The minimum, maximum and value: three doubles.
        double three[3] = {0, 1, 0};
        // All three doubles are read together or not at all; without them the control keeps a
        // range of 0 to 1 and the value 0.
        if (const char* at = ItemValue(block, offset, sizeof three)) std::memcpy(three, at, sizeof three);
        if (member(pane, CSliderKorvan)) {
            auto* slider = static_cast<CSliderKorvan*>(pane);
            slider->itsBlock = block;
            slider->dataOffset = offset;
            slider->itemMessage = message;
            slider->SetPValue(three, false);
        } else {
            auto* meter = static_cast<CGaugeKorvan*>(pane);
            meter->itsBlock = block;
            meter->dataOffset = offset;
            meter->itemMessage = message;
            meter->SetPValue(three, false);
        }
    } else if (member(pane, CSwitchKorvan)) {
        auto* control = static_cast<CSwitchKorvan*>(pane);
        control->itsBlock = block;
        control->dataOffset = offset;
        control->itemMessage = message;
        int16_t v = 0;
        if (const char* at = ItemValue(block, offset, 2)) std::memcpy(&v, at, 2);
        // Any stored value but 0 counts as on: a stored 5 sets the switch to 1.
        control->SetValue(v != 0 ? 1 : 0);
    } else if (member(pane, CDlgEmbedPane)) {
        // An embedded object is found by its position among the block's records, so the offset is
        // not used here.
        static_cast<CDlgEmbedPane*>(pane)->BindToBlock(block, position, message);
    } else if (member(inner, CKorvanDataTable)) {
        // The cells follow the table's binding (the dialog data until block code
        // points the table at a dynamic or global array), whose offset counts from the
        // start of the data handle.
        auto* table = static_cast<CKorvanDataTable*>(inner);
        table->itsBlock = block;
        // The other panes keep the offset as given, relative to the dialog values. For a table,
        // values starting at byte 40 and an offset of 12 give 52.
        table->dataOffset = DialogValuesStart(block) + offset;
        table->itemMessage = message;
        // Only a numeric table takes its format from the record; a text table's field is left
        // alone.
        if (kind == kMstaDataTable) table->numberFormat = record[3];
        // Comes last, so that the cells are redrawn with the new block, offset and format.
        table->Refresh();
    } else {
        // Nothing has been changed at this point, so the caller can still bind the pane in its own
        // way.
        return false;
    }
    return true;
}
