// dialogs/CDialogTextKorvan.h
#pragma once
// The edit field of a block dialog: a number field (a double in the block's dialog data,
// shown in one of four number formats) or a text field (a length-prefixed string kept
// within its item's storage). Every change (a key, cut, paste, clear, undo or a drop) is
// written into the block's data at once; the item's message goes to the block when the
// field stops being the gopher. A number field also carries its sensitivity setting.
#include "framework/dialogs/CDialogText.h"

class CBlock;
class CSenseDLOG;
struct senseStuff;

// valueFormat: 0 to 3 number formats, a text field, or a field bound to nothing.
constexpr int16_t kTextFieldFormat = 100;
constexpr int16_t kUnboundFormat = 127;
// Alerts of typing into a field.
constexpr int16_t kTextTooLongAlert = 450;
constexpr int16_t kNotANumberKeyAlert = 451;
constexpr int16_t kDisplayOnlyAlert = 454;
// The dialog that edits a number too wide for its field: item 5 holds the value.
constexpr int16_t kValueEntryDialog = 141;
constexpr int16_t kValueEntryField = 5;
// The most characters a field holds.
constexpr int32_t kFieldTextLimit = 255;
// The field's context menus: strings 5 to 15 of the right-click list.
constexpr int16_t kFieldMenuList = 144;
// Commands of the field.
constexpr int32_t kSensitivityCmd = 2046;
constexpr int32_t kPasteLinkCmd = 9005;
constexpr int32_t kRemoveLinkCmd = 9006;

class CDialogTextKorvan : public CDialogText {
    DECLARE_CLASS_INFO(CDialogTextKorvan)
public:
    void IDialogTextKorvan(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                           int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                           int16_t aLineWidth, CBlock* block, int16_t message, int32_t offset,
                           ConstStr255Param name);
    void Dispose() override;

    // Finds the field's record in the block's sensitivity list (senseIndex, 0: none).
    virtual void Sensitivitize();
    // Writes the field's text into the block's data and runs the item action.
    virtual void UpdateVariable();
    // Typing, cut, paste and clear are undone with the block's value following the text.
    CTask* MakeEditTask(int32_t theCommand) override;
    // Shows a value pushed from the block: a double for a number field, a
    // length-prefixed string for a text field.
    virtual void SetPValue(const void* value);
    // The sensitivity dialog on the field's record (or a new one); OK stores the record,
    // Remove deletes it.
    // A resize in an editing canvas: the proposed frame's height (the field's own, inside
    // any scroll pane) snaps to whole 16-pixel lines, one line for a number field; the
    // field (or its scroll pane) takes that height and `frame` returns it. Fields of 28
    // pixels or more wrap their text.
    virtual void ResizeToGrid(Rect* frame);
    virtual void SenseDialog();
    virtual void CreateSensitivity(senseStuff* record, CSenseDLOG* dialog);
    virtual void DeleteSensitivity(senseStuff* record);
    // The stored value shown again (number fields in their format).
    virtual void ShowStoredValue();
    // Dialog 141 on `value`: the value typed there after OK (NoValue without a digit),
    // `value` itself after Cancel.
    virtual double tooBig(double value);

    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    Boolean BecomeGopher(Boolean becoming) override;
    Boolean CanBeGopher() override;
    void Activate() override;
    void Deactivate() override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void DoRightClick() override;
    void Draw(Rect* area) override;
    void Refresh() override;
    void RefreshBorder() override;
    // Refuses (alert 450, then the silent failure) text that would pass the field's limit.
    void CheckInsertion(int32_t count, Boolean replacesSelection) override;
    Boolean DragItemsAreAcceptable(DragReference theDrag) override;
    Boolean ReadyToDrag(Point windowPt) override;
    OSErr UnwrapDragStuff(DragReference theDrag, ItemReference theItem) override;
    OSErr DealWithDroppedData(Ptr text, int32_t textLength, Ptr styles, int32_t stylesLength) override;

    // Bound to a value of the block (not a field of the dialog editor).
    bool Bound() const { return itsBlock != nullptr && valueFormat != kUnboundFormat; }
    bool IsNumberField() const { return valueFormat >= 0 && valueFormat < kTextFieldFormat; }
    // The most characters the field may hold: 255, less in a text field whose storage is
    // smaller.
    int32_t TextLimit() const;
    // Copy offers the field as a link beside the copied text; Paste Link makes the field
    // a client of the link on the clipboard.
    void OfferLink();
    void PasteHotLink();
    bool PasteLinkAllowed() const;

    CBlock* itsBlock;
    int32_t dataOffset;
    int16_t itemMessage;
    int16_t valueFormat;
    Boolean linkStyle;
    int32_t senseIndex;
    int32_t storage;      // bytes of a text field's value (its record's storage length)
    double dValue;
    Str31 msgName;

private:
    // A bound number field showing "#######": its value did not fit.
    bool ShowsOverflow();
    // Dialog 141 on the stored value; the result is stored and shown, nothing else runs.
    void EnterTooBigValue();
    // The sensitivity dialog when the field takes one now (command 2046, command-click).
    void OpenSensitivity();
    bool SensitivityAllowed();
    // The sensitivity marks (green, red) or the link mark around the frame.
    void DrawMarks();
    // The item pane of `item` in the block's open dialog, and the field clones of it.
    CDialogTextKorvan* DialogPaneOf(int16_t item);
    void ForEachClone(int16_t item, void (*apply)(CDialogTextKorvan*, int32_t), int32_t arg);
};

// The edit field being typed into now; a number field that is not it shows its stored
// value in its format.
extern CDialogTextKorvan* gActiveDlgText;
// Set while a field's sensitivity dialog runs: no second one opens, and leaving a field
// sends no message.
extern Boolean duringSense;
