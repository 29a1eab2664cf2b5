// shell/help/CHelpBox.h
#pragma once
// The program's one help window: a list of every help topic (the program's and those of
// the open libraries' block types), sorted by name, and the styled text of one topic,
// with buttons to go back to the list, to print, to find and to close. It is made hidden
// at start-up and only ever hidden again.
#include <string>
#include <vector>

#include "framework/controls/CGridSelector.h"
#include "framework/core/CChore.h"
#include "framework/text/CStyleText.h"
#include "shell/help/HelpTopics.h"
#include "shell/printing/CDocHdFt.h"

class CButton;
class COutlineButton;
class CHelpBox;
class CScrollPane;
class CStaticText;

// Resources and commands of the help window.
constexpr int16_t kHelpWindowID = 129;
constexpr int16_t kHelpStrings = 600;   // 1 Show, 2 Topics, 4 and 5 around a library's name
constexpr int16_t kHelpCommandBase = 5000;
enum : int32_t {
    cmdHelpTopics = 2000,
    cmdHelpClose = 2001,
    cmdHelpPrevious = 2002,
    cmdHelpNext = 2003,
};
// How often the memory line is written, in ticks, and its format (item 98 of list 500).
constexpr int32_t kMemoryDisplayTicks = 240;
constexpr int16_t kMemoryFormatList = 500, kMemoryFormatItem = 98;

// The open libraries whose block types add help topics; the model's libraries fill it.
class HelpLibraries {
public:
    virtual ~HelpLibraries() = default;
    // Headless: no library is open.
    virtual std::vector<HelpLibrary> OpenLibraries() { return {}; }
};
HelpLibraries& TheHelpLibraries();
void SetHelpLibraries(HelpLibraries& libraries);
void ResetHelpLibraries();

// The list of topics: one column of names, a double click shows the selected topic.
class CHelpSelector : public CGridSelectorFix {
    DECLARE_CLASS_INFO(CHelpSelector)
public:
    virtual void IHelpSelector(CView* anEnclosure, CHelpBox* aHelpBox, int16_t hEncl, int16_t vEncl,
                               int16_t aCellWidth, int16_t aCommandBase);
    void DrawItem(int16_t item, Rect* box) override;
    void DoDoubleClick() override;

    CHelpBox* helpBox;
};

// The text of a topic: a styled text pane shown, selected and searched but not edited.
class CHelpBoxTextPane : public CStyleText {
    DECLARE_CLASS_INFO(CHelpBoxTextPane)
public:
    virtual void IHelpBoxTextPane(CView* anEnclosure, CHelpBox* aHelpBox, int16_t aWidth, int16_t aHeight,
                                  int16_t hEncl, int16_t vEncl, SizingOption hSizing, SizingOption vSizing,
                                  int16_t aLineWidth);
    void UpdateMenus() override;
    void DoCommand(int32_t theCommand) override;
    void CalcTERects() override;
    void Draw(Rect* area) override;
    void Activate() override;
    void Deactivate() override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void AdjustToEnclosure(const Rect* delta) override;
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override;
    void Paginate(PrinterPages* printer, int16_t pageWidth, int16_t pageHeight) override;
    void PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages* printer) override;
    void DonePrinting() override;

    CHelpBox* helpBox;
    int32_t printCarry;   // pixels of a cut last line carried to the next page
    int16_t savedWidth;

protected:
    // The help text's port and tab width: font 1, 12 points.
    void UseHelpTextSettings();
};

// Writes the free memory into the help window every 240 ticks while it is shown.
// The memory line: the free megabytes through the format text (one real conversion; a
// text that is not such a format gives "%.1f MB free").
std::string MemoryLineText(int32_t freeBytes);

class CRamDisplayChore : public CChore {
    DECLARE_CLASS_INFO(CRamDisplayChore)
public:
    void IRamDisplayChore(CHelpBox* aHelpBox);
    void Perform(int32_t* maxSleep) override;

    CHelpBox* helpBox;
    uint32_t lastTick;
};

class CHelpBox : public CDocHdFt {
    DECLARE_CLASS_INFO(CHelpBox)
public:
    virtual void IHelpBox(CDirectorOwner* aSupervisor);
    virtual void Display();
    virtual void Resources();
    virtual void Redo();
    virtual void Buttons();
    virtual void HeadFoot();
    virtual void Create();
    virtual void createChooser();
    virtual void PickHelp();
    virtual void SetHelp(int16_t topic);
    virtual void Specific(ConstStr255Param name);
    virtual void Topics();
    virtual void PutText(Handle text, Handle style);

    void Dispose() override;
    void Activate() override;
    Boolean Close(Boolean quitting) override;
    void CloseWind(CWindow* theWindow) override;
    void DoCommand(int32_t theCommand) override;
    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void UpdateMenus() override;
    void MakePrinter() override;

    // The topic whose text is that very 'HELP' handle shown and the window brought
    // forward; only brought forward when no topic has it.
    void ShowTopicOf(Handle helpText);
    // At the program's end: the window and the document go for good.
    void Discard();

    std::vector<HelpTopic> topics;
    CStaticText* caption;
    CStaticText* memoryText;
    CRamDisplayChore* memoryChore;
    CPane* buttonBar;
    CButton* closeButton;
    CButton* previousButton;
    CButton* nextButton;
    CButton* printButton;
    CButton* findButton;
    COutlineButton* topicsButton;
    CHelpSelector* chooser;
    CScrollPane* outerScroll;
    CScrollPane* innerScroll;
    CHelpBoxTextPane* textPane;
    int16_t topicCount;
    Str255 showLabel;
    Str255 topicsLabel;
    Str255 libraryPrefix;
    Str255 librarySuffix;
    int16_t helpMode;   // 0 the topic list, 1 a topic's text
    int16_t boxWidth;
    int16_t boxHeight;

private:
    void SetCaption(ConstStr255Param text);
    // Activate or dim a button.
    static void Enable(CButton* button, bool on);
};

// The help window; made at start-up.
extern CHelpBox* theHelpBox;
