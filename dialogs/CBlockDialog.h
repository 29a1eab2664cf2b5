// dialogs/CBlockDialog.h
#pragma once
// The window of an open block dialog: reads the block type's item list and item records
// and builds one pane per list item on its content canvas (a CDlgDlgPane in a scroll
// pane), with the block-label field at the bottom and, when the block type has tabs, the
// tab strip above the canvas. The document binds the panes. As a dialog it takes the
// keys of a dialog: Return and Enter click OK, Escape clicks Cancel, Tab moves between
// the fields.
#include "modelwindow/CHelpScrollPane.h"
#include "dialogs/DialogRecords.h"
#include "framework/dialogs/CDLOGDialog.h"

class CBlock;
class CDirector;
class CKorvanDlgPane;
class CNotebook;
class CBlockLabel;
class CButton;
class CStructureDoc;
class CTabGrid;

// The window's template and the commands of its items 1 and 2.
constexpr int16_t kBlockDialogWIND = 1001;
constexpr int32_t kDialogOK = 100;
constexpr int32_t kDialogCancel = 101;
constexpr int16_t kWindowMargin = 16;
constexpr int16_t kEditScrollHeight = 28;
// Item types of the list (bits 0-6 of the type byte) and the disabled bit.
enum DitlType : uint8_t {
    kDitlUser = 0, kDitlEmbed = 2, kDitlPopup = 3, kDitlButton = 4, kDitlCheckBox = 5, kDitlRadio = 6,
    kDitlResControl = 7, kDitlStatic = 8, kDitlEdit = 16, kDitlIcon = 32, kDitlPicture = 64,
};
constexpr uint8_t kDitlDisabled = 0x80;
constexpr uint8_t kOverloadPrefix = 0x01;
// An item kind that this window cannot show yet fails with this message (list 1060).
constexpr int16_t kItemNotYet = 7;

// What one item builder is given: the item's place and size, its list entry and record
// (null when the item has none), its number and the canvas.
struct ItemPlace {
    int16_t width, height, left, top;
    const DitlEntry* entry;
    const unsigned char* record;
    int16_t item;
    CView* enclosure;
};

// Builders of the item kinds that other panes provide (popups, sliders, meters,
// switches, tables, embedded objects); each answers the pane it made. Until a kind has
// one, a dialog with such an item fails with the "not yet" message.
using ItemBuilder = CView* (*)(class CBlockDialog* dialog, const ItemPlace& place);
struct ExtraItemBuilders {
    ItemBuilder popup = nullptr;      // list type 3, or overloaded "4"
    ItemBuilder slider = nullptr;     // overloaded "1"
    ItemBuilder meter = nullptr;      // overloaded "2"
    ItemBuilder switcher = nullptr;   // overloaded "3"
    ItemBuilder table = nullptr;      // list type 0 with a table record
    ItemBuilder embed = nullptr;      // list type 2
};
ExtraItemBuilders& TheExtraItemBuilders();

class CBlockDialog : public CDLOGDialog {
    DECLARE_CLASS_INFO(CBlockDialog)
public:
    // Builds the whole window for `block`, hidden, under `supervisor` (its document).
    void IBlockDialog(CDirector* supervisor, CBlock* block);
    // Builds the window of `notebook` under `supervisor` (its document), hidden, sized by
    // dialog template `dlogID`: the notebook pane in a scroll pane, no label, no Help
    // button, no block.
    void INotebookDialog(CDirector* supervisor, int16_t dlogID, CNotebook* notebook);
    // The dialog editor's window for the block type of `doc`, hidden, under `supervisor`:
    // one inert pane per item of the structure window's working copies on a dialog
    // editor canvas, and the tab strip, where tabs are made, always above it.
    void IEditorDialog(CDirector* supervisor, CStructureDoc* doc);
    virtual void MakePanorama();
    virtual void AddDITLItems(int16_t firstNumber);

    // One builder per list type; each answers the new pane or null.
    virtual CView* AddDITLPushBtnMSTA(const ItemPlace& place);
    virtual CView* AddDITLCheckBoxMSTA(const ItemPlace& place);
    virtual CView* AddDITLRadioBtnMSTA(const ItemPlace& place);
    virtual CView* AddDITLStatTextMSTA(const ItemPlace& place);
    virtual CView* AddDITLEditTextMSTA(const ItemPlace& place);
    virtual CView* AddDITLUserItemMSTA(const ItemPlace& place);
    virtual CView* AddDITLPopupMenuMSTA(const ItemPlace& place);
    virtual CView* AddDITLEmbedMSTA(const ItemPlace& place);
    // An icon ('ICON', with its 'cicn' where there is colour) and a picture ('PICT'), by
    // the resource number in the item's data, looked for in the block's library first.
    virtual CView* AddDITLIconMSTA(const ItemPlace& place);
    virtual CView* AddDITLPictureMSTA(const ItemPlace& place);
    virtual CView* AddOverloadedItemMSTA(const ItemPlace& place);

    // The canvas's item pane of item number `anID & 0x3FF`: the pane at that position
    // among the canvas's sub-panes; null for 0 or past the last.
    CView* FindViewByID(int32_t anID) override;
    // Visible, or printing its canvas: a hidden dialog window still prints.
    Boolean ReallyVisible() override;
    // Tab and shift-Tab go through the text panes on the canvas that show and can take
    // the keyboard, in item order; the block-label field is left out.
    void FindGophers(tGopherInfo* info) override;
    // The n-th edit field among the items of tab 0 and of the current tab.
    virtual CView* FindEquationPane(int16_t n);

    CBlock* itsBlock;          // not owned
    CStructureDoc* itsStructDoc;   // the dialog editor's block type; not owned
    int16_t dlgWidth, dlgHeight;
    int16_t boundsWidth, boundsHeight;
    CKorvanDlgPane* itsContent;
    CHelpScrollPane* itsScrollPane;
    CBlockLabel* itsLabel;     // the scroll pane's
    CButton* itsHelpButton;    // the scroll pane's
    CTabGrid* itsTabGrid;      // null when the block type has no tabs
    int16_t borderPen;
    int16_t currentTab;

protected:
    Boolean IsTabCandidate(CView* view) override;
    // The item list and item records the window is built from.
    Handle ItemList();
    Handle ItemRecords();
    void FinishWindow();
};

// A push button's title with a line feed after every carriage return that lacks one,
// cut to 255 characters.
void BreakableTitle(ConstStr255Param title, Str255 result);
