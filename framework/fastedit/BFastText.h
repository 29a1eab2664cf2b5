// framework/fastedit/BFastText.h
#pragma once
// The text view under the code editor: long, plain, monospaced program text kept in one
// handle that grows in large steps, with a table of line starts. It draws only the lines
// an update touches, scrolls vertically by whole lines without moving its frame, can show
// control characters, and colours the comments of block source.
// A carriage return ends a line; line feeds are ordinary bytes; there is no wrapping.
#include "framework/text/CTextAncestor.h"
#include "toolbox/quickdraw/QuickDraw.h"

class BTextEnvirons;

// Which control characters are drawn visibly.
using ShowCtrlStyle = uint8_t;
constexpr ShowCtrlStyle showCR = 1;          // carriage return as 0xAA
constexpr ShowCtrlStyle showLF = 2;          // line feed as 0x9C
constexpr ShowCtrlStyle showTab = 4;         // tab as 0xC6 before its space
constexpr ShowCtrlStyle showOtherCtrl = 8;   // other bytes below 32 as '^' and byte + 64

// How backspace and tab bytes act in drawing.
using DrawTextStyle = uint8_t;
constexpr DrawTextStyle drawBackspace = 1;   // a backspace moves the pen back (overstriking)
constexpr DrawTextStyle eraseTabs = 2;       // a tab erases the space up to the next stop

// At most this many lines.
constexpr int16_t kMaxFastTextLines = 32766;
// Commands of the control-character display.
constexpr int32_t cmdShowCR = 10105;
constexpr int32_t cmdShowNoCtrl = 10109;
constexpr int32_t cmdShowAllCtrl = 10110;
// The Font, Size and Style menus.
constexpr int16_t kFontMenu = 10;
constexpr int16_t kSizeMenu = 11;
constexpr int16_t kStyleMenu = 12;
// The strings whose first n characters measure a tab and a backspace.
constexpr int16_t kTabWidthStrings = 10001;
// The template: the panorama's, then the line width and the whole-lines flag.
constexpr int kTemplFastLineWidth = 38;
constexpr int kTemplFastWholeLines = 40;
constexpr Size kFastTextTemplateSize = 42;

class BFastText : public CTextAncestor {
    DECLARE_CLASS_INFO(BFastText)
public:
    virtual void IFastText(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                           int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                           int16_t aLineWidth);
    // The common set-up; raises -108 when the text or line buffers cannot be had.
    virtual void IFastTextX();
    void IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) override;
    virtual void WViewTemp(Ptr viewData);
    virtual Size GetTempSize();
    Size TemplateSize() override { return GetTempSize(); }
    void Dispose() override;

    // Text.
    virtual void GetLinesFromArea(const Rect* area, int32_t* firstLine, int32_t* lastLine);
    virtual OSErr SetTextString(ConstStr255Param text);
    virtual OSErr SetTextHandle(Handle text);
    virtual OSErr SetTextPtr(const void* text, int32_t length);
    virtual Handle GetTextHandle();
    virtual void GetTextString(Str255 text);
    int32_t GetLength() override;
    int16_t InsertTextPtr(Ptr text, int32_t length, Boolean redraw) override;
    virtual int16_t InsertTextString(ConstStr255Param text);
    virtual int16_t InsertTextHandle(Handle text);
    virtual int16_t AppendTextString(ConstStr255Param text);
    virtual int16_t AppendTextHandle(Handle text);
    virtual int16_t AppendTextPtr(Ptr text, int32_t length);
    void FastTextDelete(Boolean shrink) override;

    // Fonts.
    virtual void SetFontNumber(int16_t font);
    virtual void SetFontName(ConstStr255Param name);
    virtual void SetFontStyle(int16_t style);
    virtual void SetFontSize(int16_t size);
    virtual void SetTextMode(int16_t mode);
    virtual void SetAlignment(int16_t alignment);
    virtual void SetLineSpacing(int32_t spacingCmd);
    virtual void GetTEFontInfo(FontInfo* info);
    virtual void SetFontRes(int16_t resID);
    virtual void FontChanged();

    // Geometry.
    virtual void SetWholeLines(Boolean whole);
    virtual void AdjustBounds();
    virtual int16_t FindLine(int32_t offset);
    void ResizeFrame(const Rect* delta) override;
    void Scroll(int32_t hDelta, int32_t vDelta, Boolean redraw) override;
    void ScrollToSelection() override;
    virtual void ScrollLines(int16_t fromLine, int16_t count);

    // Selection.
    void SetSelect(int32_t start, int32_t end) override;
    void GetSelection(int32_t* start, int32_t* end) override;
    virtual void GetSelect(int32_t* start, int32_t* end);
    virtual void SaveSelect();
    virtual void RestoreSelect();
    virtual void SelectAll();
    virtual void SelectStart();
    virtual void SelectEnd();
    virtual void SelectNone();
    virtual void SelectSilent(int32_t start, int32_t end);
    virtual void SelectAllSilent();
    virtual void RestoreSelectSilent();

    // Buffers.
    virtual Boolean CheckInsert(int32_t count);
    virtual Boolean CheckInsertLines(int32_t count);
    virtual void OpenTextHole(int32_t count);
    virtual void CloseTextHole(int32_t from, int32_t to);
    virtual void OpenLineHole(int16_t line, int16_t count);
    virtual void CloseLineHole(int16_t firstLine, int16_t lastLine);
    virtual void SizeTextBuffer();

    // Tabs, backspaces and control characters.
    virtual void SetTabChars(int16_t n);
    virtual int16_t GetTabChars();
    virtual int16_t GetTabPixels();
    virtual void SetBSChars(int16_t n);
    virtual int16_t GetBSChars();
    virtual int16_t GetBSPixels();
    virtual void SetDrawStyle(DrawTextStyle style);
    virtual DrawTextStyle GetDrawStyle();
    virtual void SetShowCtrlStyle(ShowCtrlStyle style);
    virtual ShowCtrlStyle GetShowCtrlStyle();
    virtual void ShowVorlCode(Boolean show);

    // Drawing and measuring one line's bytes from the pen; lengths and widths are 32-bit,
    // so that lines of any length draw and measure.
    virtual void DrawTextPtr(const unsigned char* text, int32_t length);
    virtual int32_t MeasureTextPtr(const unsigned char* text, int32_t length);

    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    void Activate() override;
    void Draw(Rect* area) override;

    // Helpers of the line table.
    int32_t LineStart(int32_t line) const { return reinterpret_cast<const int32_t*>(*hLines)[line]; }
    // The offset after the line's last byte (its carriage return included).
    int32_t LineEnd(int32_t line) const { return line + 1 < numLines ? LineStart(line + 1) : textLength; }
    int16_t LineHeight() const { return vertScale; }
    unsigned char* Text() const { return reinterpret_cast<unsigned char*>(*hText); }
    BTextEnvirons* Environs() const;

    int16_t lineWidth;
    Boolean wholeLines;
    int32_t lineSpacing;
    ShowCtrlStyle showCtrlStyle;
    DrawTextStyle drawStyle;
    Boolean showVorlCode;
    Boolean activeStart;
    int32_t savedSelStart;
    int32_t savedSelEnd;
    int16_t fontItem;
    int16_t sizeItem;
    int16_t numLines;
    int32_t selStart;
    int32_t selEnd;
    int32_t textLength;
    Handle hText;
    int32_t textBufSize;
    int32_t textGrowth;
    Handle hLines;
    uint32_t linesBufSize;
    uint32_t linesGrowth;
    int16_t tabChars;
    int16_t tabPixels;
    int16_t bsChars;
    int16_t bsPixels;

protected:
    // Draws the band of `lines` lines from `line` across the aperture.
    void DrawLineBand(int32_t line, int32_t lines);
    // WinIMEPos with the frame's top-left corner in the enclosure's coordinates.
    void PlaceInputWindow();
};

// The colour comments are drawn in.
constexpr int32_t kCommentColor = redColor;
