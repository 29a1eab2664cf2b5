// framework/text/CEditText.h
#pragma once
// The text pane whose text lives in a TextEdit record: the storage operations of the
// abstract text, the 32,000-byte limit checked before any edit, the edit commands through
// the clipboard, clicks with the caret, line metrics that count the empty line after a
// final Return, and the find and replace commands.
#include "framework/text/CAbstractText.h"
#include "toolbox/textedit/TextEdit.h"

struct FontInfo;

// The most bytes a text pane holds (TextEdit's own limit would be 32,767).
constexpr int32_t kMaxEditTextLength = 32000;
// Failure message of an edit past that limit: 'STR#' 131 item 5.
constexpr int32_t kMsgTextTooLong = 5;

// Find and replace commands.
enum : int32_t {
    cmdFind = 1512,
    cmdEnterSelection = 1513,
    cmdFindAgain = 1514,
    cmdReplace = 1515,
    cmdReplaceAndFind = 1516,
    cmdReplaceAll = 1517,
};

class CEditText : public CAbstractText {
    DECLARE_CLASS_INFO(CEditText)
public:
    virtual void IEditText(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                           int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                           int16_t aLineWidth);
    void IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) override;
    void Dispose() override;

    virtual void MakeMacTE();
    virtual void DoRightClick();
    // Fails (-50, message 5) when `count` more bytes (less the selection when it is
    // replaced) would pass the limit, and fails for memory before the record changes.
    virtual void CheckInsertion(int32_t count, Boolean replacesSelection);
    virtual void CalcTERects();
    virtual void AdjustBounds();
    virtual void SetAlignment(int16_t justification);
    virtual void GetTEFontInfo(FontInfo* info);
    virtual Boolean FindString();
    virtual void ScrollToSelectionCenter();
    virtual void ReplaceString();

    void DoCommand(int32_t theCommand) override;
    void Dawdle(int32_t* maxSleep) override;
    void UpdateMenus() override;
    void Activate() override;
    void Deactivate() override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void Draw(Rect* area) override;
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override;
    void PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages* printer) override;
    void DonePrinting() override;
    void ResizeFrame(const Rect* delta) override;
    void GetSteps(int16_t* hStep, int16_t* vStep) override;
    void Scroll(int32_t hDelta, int32_t vDelta, Boolean redraw) override;

    int16_t InsertTextPtr(Ptr text, int32_t length, Boolean redraw) override;
    void SetSelection(int32_t selStart, int32_t selEnd, Boolean redraw) override;
    int32_t FindWordBreak(int32_t offset, HiliteExt direction) override;
    Ptr GetTextPtr(int32_t offset) override;
    void GetSelection(int32_t* selStart, int32_t* selEnd) override;
    int32_t GetLength() override;
    OSErr SetTextPtr(const void* text, int32_t length) override;
    Handle GetTextHandle() override;
    Handle CopyTextRange(int32_t start, int32_t end) override;
    void SetFontNumber(int16_t font) override;
    void SetFontStyle(int16_t style) override;
    void SetFontSize(int16_t size) override;
    void SetTextMode(int16_t mode) override;
    void SetAlignCmd(int32_t alignCmd) override;
    int32_t GetAlignCmd() override;
    void SetSpacingCmd(int32_t spacingCmd) override;
    int32_t GetSpacingCmd() override;
    int32_t GetHeight(int32_t startLine, int32_t endLine) override;
    int32_t GetCharOffset(LongPt* pt) override;
    void GetCharPoint(int32_t offset, LongPt* pt) override;
    void GetCharStyle(int32_t offset, TextStyle* style) override;
    void GetTextStyle(int16_t* mode, TextStyle* style) override;
    int32_t FindLine(int32_t offset) override;
    int32_t FindCharOffset(int32_t line) override;
    int32_t GetNumLines() override;
    void PerformEditCommand(int32_t theCommand) override;
    void TypeChar(unsigned char theChar, int16_t modifiers) override;
    void HideSelection(Boolean hide, Boolean redraw) override;
    // Active, selectable and taking the keys: the caret or selection shows.
    Boolean ShowsSelection() const;

    // Dragging the selection out and dropping text in (EditTextDragDrop.cpp).
    Boolean ReadyToDrag(Point windowPt) override;
    Boolean PackageDragStuff(DragReference theDrag, Point* pt, Rect* r) override;
    void OLEDragStuff(Ptr* text, int32_t* textLength, Ptr* styles, int32_t* stylesLength) override;
    OSErr UnwrapDragStuff(DragReference theDrag, ItemReference theItem) override;
    OSErr DealWithDroppedData(Ptr text, int32_t textLength, Ptr styles, int32_t stylesLength) override;
    void ClearDragSource(Boolean copied) override;
    void RemoveDraggedStuff(Ptr* data, Ptr* styles) override;
    void AddDraggedStuff(Ptr data, Ptr styles) override;
    void DropLocation(Point windowPt) override;

    TEHandle macTE;
    int32_t spacingCmd;
    int32_t alignCmd;

protected:
    void IEditTextX();
    // The offset under the mouse, where a drop lands.
    int32_t OffsetUnderMouse();
    // The insertion offset of a drop: under the mouse, or, for a move inside this pane
    // past the moved text, where the mouse was in the text as it was before the move.
    void PlaceDrop(int32_t length);
    // The last drop moved text inside this pane (not a copy, not from elsewhere): its undo
    // puts the text back where it came from.
    bool MovedInside();
    // The pane's window point as a frame point, its insertion offset and that offset's point.
    int32_t DropPointOf(Point windowPt, LongPt* at);
    // The last byte of the text is a Return.
    bool EndsInReturn();
};

// The active edit text pane, whose record the click loop scrolls.
extern CEditText* gEditText;

// The search state, shared with the find dialog.
extern Str255 gFindString;
extern Str255 gReplaceString;
extern Boolean gWrapAround;
extern Boolean gMatchWords;   // whole words only
extern int16_t gFindWhich;
