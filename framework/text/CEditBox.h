// framework/text/CEditBox.h
#pragma once
// A one-line text pane placed over another pane for one entry: a cell of a data table, a
// label of a plot. It edits a number or a string, keeps to a character limit, and when
// the entry ends (Return, Enter, Tab, an arrow, or losing the gopher role) hands the
// result to its supervisor with how the entry ended, once.
#include "framework/text/CEditText.h"

// What an edit box hands its result to: the panes that own edit boxes.
class EditBoxTarget {
public:
    virtual ~EditBoxTarget() = default;
    // mode 0: the entry is over; 1: move on (code 1000 to 1003 the arrow, else 0); 2: Tab.
    virtual void Adapt(double value, Boolean mode, int16_t code) = 0;
    virtual void newLabel(ConstStr255Param text, Boolean mode, int16_t code) = 0;
    // Clears the owner's editing flag.
    virtual void StopEditing() = 0;
};

// How an entry ended.
constexpr uint8_t kEntryDone = 0;
constexpr uint8_t kEntryMoveOn = 1;
constexpr uint8_t kEntryTab = 2;
constexpr int16_t kEntryLeftArrow = 1000;   // then right, down, up

class CEditBox : public CEditText {
    DECLARE_CLASS_INFO(CEditBox)
public:
    void IEditBox(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight, int16_t aHEncl,
                  int16_t aVEncl, Boolean isString, Boolean ownClipboard, Boolean returnMovesOn);

    virtual void SetValue(double number, int16_t format);
    virtual void setString(ConstStr255Param text);
    virtual void accept(uint8_t mode, int16_t code);
    virtual void acceptString(uint8_t mode, int16_t code);
    virtual void acceptValue(uint8_t mode, int16_t code);
    virtual void setLimit(int16_t aLimit);
    virtual void Resize(int16_t aWidth, int16_t aHeight);
    // True when a limit is set and the text with `extra` more characters (less the
    // selection, when asked) would pass it.
    virtual Boolean myLength(int32_t extra, Boolean minusSelection);

    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void DoCommand(int32_t theCommand) override;
    void Dawdle(int32_t* maxSleep) override;
    void UpdateMenus() override;
    Boolean BecomeGopher(Boolean becoming) override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void Draw(Rect* area) override;
    void ScrollToSelection() override;
    void TypeChar(unsigned char theChar, int16_t modifiers) override;
    void DoRightClick() override;

    int16_t limit;
    double value;
    Boolean isString;
    Boolean typed;
    Boolean accepted;
    Boolean ownClipboard;
    Boolean returnMovesOn;

protected:
    EditBoxTarget* Target();
    // The text, cut to the limit and to 255 characters.
    void TypedText(Str255 text);
};
