// dialogs/CDlgNewItem.h
#pragma once
// The dialog editor's item dialog: the fields an item kind needs, checked, and on OK the
// item's record of the item table and its entry of the item list written into the block's
// structure window, with its pane built or updated on the editor's canvas. The small
// item-number dialog lets the author choose the new item's number by hand.
#include "framework/dialogs/CDLOGDirector.h"
#include "framework/dialogs/CDLOGParserDir.h"

class CDlgEditorPane;
class CPane;
class CStructureDoc;
class CTabGrid;
class CView;

constexpr int16_t kItemDialog = 700;
constexpr int16_t kItemNumberDialog = 148;
// Items of the item dialog.
enum : int16_t {
    kItemTextItem = 3, kMessageNameItem = 4, kKindGroupItem = 5, kRowsItem = 6, kColumnsItem = 7,
    kRadioGroupItem = 8, kFormatGroupItem = 9, kFirstKindButton = 10, kLaterButton = 25, kEarlierButton = 26,
    kFormatLabel = 27, kTabOrderLabel = 28, kRowsLabel = 29, kColumnsLabel = 30, kRadioGroupLabel = 31,
    kItemTextLabel = 32, kTabOrderItem = 34, kDisplayOnlyBox = 35, kHiddenBox = 36, kAllTabsBox = 38,
    kGroupsInUseItem = 39, kFirstFormatButton = 40,
};
// Its commands.
enum : int32_t {
    kCmdKindBase = 1600,         // 1600 to 1612, one per kind button
    kCmdFormatBase = 1620,       // 1620 to 1623
    kCmdTabLater = 1630, kCmdTabEarlier = 1631, kCmdDisplayOnly = 1632, kCmdHidden = 1633, kCmdAllTabs = 1640,
};
constexpr int16_t kKindButtons = 13;
// Errors of the item dialog.
constexpr int16_t kErrNameTooLong = 3, kErrNameTaken = 48, kErrNameEmpty = 52, kErrRadioGroup = 53;
constexpr int16_t kErrDataTableSize = 54, kErrTextTableSize = 55, kErrNameCharacters = 92;
constexpr int16_t kHiddenRadioAlert = 410;
// Strings of list 500: the label of item 3 by kind, and the text before the groups in use.
constexpr int16_t kGroupsInUseString = 107;

class CDlgNewItem : public CDLOGParserDir {
    DECLARE_CLASS_INFO(CDlgNewItem)
public:
    // Runs the whole dialog for a new item (`item` null) or to revise `item`; `*okFlag`
    // tells afterwards whether the records were written.
    virtual void IDlgNewItem(CView* item, CStructureDoc* doc, CDlgEditorPane* pane, Boolean* okFlag);
    virtual void SetUpDialog();
    virtual void SetAllTabsItem();
    virtual int16_t FindItemForTabOrder(int16_t position);
    virtual void CalcTabOrderAndRadioGroups();
    virtual void SetItemString(int16_t item, ConstStr255Param text);
    virtual void GetItemString(int16_t item, Str255 text);
    virtual void SetTabString();
    virtual void SetFormatButtons();
    virtual void FixTabOrder();
    virtual Boolean TestMessageName(Boolean emptyAllowed);
    virtual Boolean TestGroupNumber();
    virtual Boolean TestRowColNumbers(int16_t kind);
    virtual void SetAllDlgFields();
    virtual void SaveAllDlgFields();
    virtual void MakeNewItem();
    virtual CView* MakeNewPane(int16_t itemNumber, Handle msta, Handle* ditl);
    virtual void ReviseItem();
    void DoCommand(int32_t theCommand) override;

    // The parts of IDlgNewItem: the dialog built and set up; after it ended, the records
    // written when it ended with OK, then the dialog disposed.
    void Open(CView* item, CStructureDoc* doc, CDlgEditorPane* pane, Boolean* okFlag);
    void Finish();

    Boolean* okResult;
    CStructureDoc* itsStructDoc;
    CDlgEditorPane* itsEditorPane;
    CView* itsItem;
    CTabGrid* itsTabGrid;
    int16_t origKind;
    int16_t itemKind;
    int16_t ditlType;
    int16_t radioGroup;
    int16_t numFormat;
    int16_t rowsOrLength;
    int16_t columns;
    int16_t chosenNumber;
    Str255 messageName;
    Str255 itemText;
    Boolean displayOnly;
    Boolean hiddenItem;
    Boolean allTabs;
    Rect itemRect;
    int16_t origTabOrder;
    int16_t tabOrder;
    int16_t maxTabOrder;
    Boolean groupUsed[256];

private:
    void ShowKind();
    void ShowItem(int16_t item, bool shown);
    void SetCheck(int16_t item, bool on);
    int16_t CurrentTab();
    int16_t ChosenInRange(int16_t last);
    Handle BuildRecord(int16_t itemNumber);
    void WriteRecordFields(unsigned char* record, int16_t itemNumber);
};

// The item-number dialog: the typed number in `*itsNumber` (0 after Cancel).
class CInsertDITLItem : public CDLOGDirector {
    DECLARE_CLASS_INFO(CInsertDITLItem)
public:
    virtual void IInsertDITLItem(int32_t* number);
    virtual void SetNumber();
    virtual int32_t GetNumber();
    void DoCommand(int32_t theCommand) override;

    int32_t* itsNumber;
};

// The kind of each kind button, from command 1600 on.
extern const int16_t kKindOfButton[kKindButtons];
// Whether `name` may be a message name (a letter or "_" first, then letters, digits and "_").
bool IsMessageName(ConstStr255Param name);
