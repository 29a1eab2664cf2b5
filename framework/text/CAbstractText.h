// framework/text/CAbstractText.h
#pragma once
// The abstract text pane: everything that does not depend on how the text is stored.
// The editable, selectable and stylable flags, whole-line display, the text commands
// with their menu marks, the arrow and paging keys, typing, scrolling to the selection
// and printing page by page. Subclasses supply the storage operations.
#include "framework/text/CTextAncestor.h"

class CTask;
struct TextStyle;

// Template offsets beyond the panorama's.
constexpr int kTemplTextLineWidth = 38;
constexpr int kTemplTextOptions = 40;   // 0x0100 whole lines, 0x0200 scroll horizontally to the selection
constexpr int kTemplTextEditable = 42;
constexpr int kTemplTextStylable = 44;
constexpr Size kAbstractTextTemplateSize = 46;
// The change broadcast when the selection changed.
constexpr int32_t kSelectionChanged = 3;
// Key code of the completion key (F8).
constexpr Byte kKeyF8 = 0x64;

class CAbstractText : public CTextAncestor {
    DECLARE_CLASS_INFO(CAbstractText)
public:
    virtual void IAbstractText(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                               int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                               int16_t aLineWidth);
    void IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) override;
    Size TemplateSize() override { return kAbstractTextTemplateSize; }

    // Storage, supplied by the subclass.
    virtual OSErr SetTextPtr(const void* text, int32_t length);
    virtual Handle GetTextHandle();
    virtual Handle CopyTextRange(int32_t start, int32_t end);
    virtual void SetFontNumber(int16_t font);
    virtual void SetFontStyle(int16_t style);
    virtual void SetFontSize(int16_t size);
    virtual void SetTextMode(int16_t mode);
    virtual void SetAlignCmd(int32_t alignCmd);
    virtual int32_t GetAlignCmd();
    virtual void SetSpacingCmd(int32_t spacingCmd);
    virtual int32_t GetSpacingCmd();
    virtual int32_t GetHeight(int32_t startLine, int32_t endLine);
    virtual int32_t GetCharOffset(LongPt* pt);
    virtual void GetCharPoint(int32_t offset, LongPt* pt);
    virtual void GetTextStyle(int16_t* mode, TextStyle* style);
    virtual void GetCharStyle(int32_t offset, TextStyle* style);
    virtual int32_t FindLine(int32_t offset);
    virtual int32_t FindCharOffset(int32_t line);
    virtual int32_t GetNumLines();
    virtual void PerformEditCommand(int32_t theCommand);
    virtual void TypeChar(unsigned char theChar, int16_t modifiers);

    // Done here.
    virtual void SetTextString(ConstStr255Param text);
    virtual void SetTextHandle(Handle text);
    virtual void InsertTextHandle(Handle text, Boolean redraw);
    virtual void Specify(Boolean isEditable, Boolean isSelectable, Boolean isStylable);
    virtual void GetSpecification(Boolean* isEditable, Boolean* isSelectable, Boolean* isStylable);
    virtual void SetFontName(ConstStr255Param name);
    virtual void SetHorizontalScroll(Boolean horizScroll);
    virtual int16_t Get1Height(int32_t line);
    virtual void GetCharBefore(int32_t* offset, Str255 character);
    virtual void GetCharAfter(int32_t* offset, Str255 character);
    virtual void SetWholeLines(Boolean whole);
    virtual Boolean GetWholeLines();
    virtual void DoCursorLeft(unsigned char theChar, Byte keyCode, EventRecord* macEvent);
    virtual void DoCursorRight(unsigned char theChar, Byte keyCode, EventRecord* macEvent);
    virtual void DoCursorUp(unsigned char theChar, Byte keyCode, EventRecord* macEvent);
    virtual void DoCursorDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent);
    virtual void SelectionChanged();
    virtual void MoveToLineEdge(Boolean toEnd, Boolean extend);
    virtual void SelectAll(Boolean redraw);
    virtual void HideSelection(Boolean hide, Boolean redraw);
    // The undo tasks of edits and style changes; none where the pane keeps no undo, and
    // then the edit or style command applies at once. Typed characters always reach
    // TypeChar; a task made for them is posted first, and the subclass may add to it.
    virtual CTask* MakeEditTask(int32_t theCommand);
    virtual CTask* MakeStyleTask(int32_t theCommand);

    void SetSelect(int32_t start, int32_t end) override;
    void FastTextDelete(Boolean shrink) override;
    Boolean NextCharEmpty(int32_t offset) override;
    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void DoAutoKey(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    Boolean BecomeGopher(Boolean becoming) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void ResizeFrame(const Rect* delta) override;
    void ScrollToSelection() override;
    void Paginate(PrinterPages* printer, int16_t pageWidth, int16_t pageHeight) override;

    static int16_t cFirstTaskIndex;

    CTask* typingTask;   // not owned: the document owns posted tasks
    Boolean startMoves;
    int32_t upDownColumn;
    int16_t lineWidth;
    int16_t menuFont;
    int32_t menuFontCmd;
    int16_t menuSize;
    int32_t menuSizeCmd;
    uint8_t fixedLineHeights : 1;
    uint8_t wholeLines : 1;
    uint8_t editable : 1;
    uint8_t stylable : 1;
    uint8_t horizScrollToSel : 1;

protected:
    // Runs a task made for an edit or style command: posted with Notify, then done.
    void PostTask(CTask* task);
    // A vertical arrow move; `direction` -1 up, +1 down.
    void VerticalMove(int direction, bool shift);
};
