// framework/fastedit/BFastEdit.h
#pragma once
// The fast text view made an editor: a blinking caret and the inverted selection, keys
// (typing through a buffering chore, deletion, caret moves, Home, End and the paging
// keys), mouse selection through its own mouse task, the clipboard, the Font, Size and
// Style menus, dragging text and a right-click menu.
#include "framework/fastedit/BFastText.h"

class BFastEditChore;
class BFastEditDrag;

// Caret shapes.
using CursorType = uint8_t;
constexpr CursorType caretBar = 1;         // a vertical bar one line high
constexpr CursorType caretBlock = 2;       // an inverted block one space wide
constexpr CursorType caretUnderline = 3;   // a line one space wide at the bottom of the line

// Set by a paging key within one key event: the key handler then does not scroll back
// to the selection.
extern Boolean PageUpDown;

// Key codes and characters of the editor.
constexpr Byte kKeyForwardDelete = 0x75;
constexpr Byte kKeyHelp = 0x72;
constexpr unsigned char kCharBackspace = 8;
constexpr unsigned char kCharLeft = 28;
constexpr unsigned char kCharRight = 29;
constexpr unsigned char kCharUp = 30;
constexpr unsigned char kCharDown = 31;
// Escape types nothing into a text.
constexpr unsigned char kCharEscape = 27;
constexpr int16_t kShiftKey = 0x0200;
constexpr int16_t kCmdKey = 0x0100;
constexpr int16_t kOptionKey = 0x0800;
constexpr int16_t kControlKey = 0x1000;
// The right-click item lists.
constexpr int16_t kRightClickLists = 144;

class BFastEdit : public BFastText {
    DECLARE_CLASS_INFO(BFastEdit)
public:
    virtual void IFastEdit(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                           int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                           int16_t aLineWidth, int16_t unused);
    virtual void IFastEditX();
    void IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) override;
    void Dispose() override;

    // Keys.
    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void DoAutoKey(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    virtual void DispatchKey(unsigned char theChar, Byte keyCode, EventRecord* macEvent);
    virtual Boolean DoFunctionKey(unsigned char theChar, Byte keyCode);
    virtual void DoCursorUp(unsigned char theChar, Byte keyCode, EventRecord* macEvent);
    virtual void DoCursorDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent);
    virtual void DoCursorLeft(unsigned char theChar, Byte keyCode, EventRecord* macEvent);
    virtual void DoCursorRight(unsigned char theChar, Byte keyCode, EventRecord* macEvent);

    // Caret and highlight.
    void Dawdle(int32_t* maxSleep) override;
    virtual void DoCaret();
    virtual void HideCaret();
    virtual void SetCursorStyle(CursorType style);
    virtual CursorType GetCursorStyle();
    virtual void DrawHilite(const Rect* area);
    virtual void DoHilite(const Rect* area, int16_t sLine, int32_t sH, int16_t eLine, int32_t eH);
    virtual void UndoHilite(const Rect* area, int16_t sLine, int32_t sH, int16_t eLine, int32_t eH);
    virtual void InitHilite();
    virtual void HideHilite();
    virtual void ShowHilite();
    virtual void CalcHilite();
    virtual void StretchHilite(int16_t line, int32_t h, HiliteExt which);

    // Positions.
    virtual int32_t LocCharInLine(int16_t line, int16_t character);
    virtual void GetLineCharLoc(int32_t offset, int16_t* line, int16_t* character, int32_t* h);
    virtual void GetCharPosOffset(int16_t line, int16_t* character, int32_t* h, int32_t* offset);
    virtual int16_t FindCharPos(int16_t line, int32_t h);
    virtual int32_t FindLineBreak(int16_t line, HiliteExt direction);
    int32_t FindWordBreak(int32_t offset, HiliteExt direction) override;

    // Clipboard.
    virtual OSErr FastEditCut();
    virtual OSErr FastEditCopy();
    virtual OSErr FastEditPaste();
    virtual void SetAddCRLF(Boolean add);

    // Text.
    void SetSelect(int32_t start, int32_t end) override;
    int16_t InsertTextPtr(Ptr text, int32_t length, Boolean redraw) override;
    void FastTextDelete(Boolean shrink) override;
    Ptr GetTextPtr(int32_t offset) override;
    Boolean NextCharEmpty(int32_t offset) override;
    void FontChanged() override;

    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    void Activate() override;
    void Deactivate() override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    virtual void DoRightClick();
    void Draw(Rect* area) override;
    void Scroll(int32_t hDelta, int32_t vDelta, Boolean redraw) override;

    // Drag and drop.
    Boolean PackageDragStuff(DragReference theDrag, Point* pt, Rect* r) override;
    void OLEDragStuff(Ptr* text, int32_t* textLength, Ptr* styles, int32_t* stylesLength) override;
    OSErr UnwrapDragStuff(DragReference theDrag, ItemReference theItem) override;
    OSErr DealWithDroppedData(Ptr text, int32_t textLength, Ptr styles, int32_t stylesLength) override;
    void ClearDragSource(Boolean copy) override;
    void RemoveDraggedStuff(Ptr* data, Ptr* styles) override;
    void AddDraggedStuff(Ptr data, Ptr styles) override;
    Boolean ReadyToDrag(Point windowPt) override;
    void DropLocation(Point windowPt) override;

    Boolean caretVisible;
    int16_t hiliteStartLine;
    int32_t hiliteStartH;
    int16_t hiliteEndLine;
    int32_t hiliteEndH;
    uint32_t lastBlink;
    CursorType caretStyle;
    int16_t goalColumn;
    Boolean editable;
    Boolean addCRLF;
    BFastEditChore* chore;
    BFastEditDrag* dragTask;

protected:
    // The offset under the mouse.
    int32_t OffsetUnderMouse();
    // Line and pixel of a frame point's line, limited to the text's lines.
    int16_t LineAtV(int32_t v) const;
    // Inverts the rectangle (frame coordinates) narrowed to QuickDraw's.
    static void InvertFrameRect(int32_t top, int32_t left, int32_t bottom, int32_t right);
    void LookUpFontAndSizeItems();
};
