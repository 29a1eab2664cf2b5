// devtools/structure/CHelpPane.cpp
#include "devtools/structure/CHelpPane.h"

#include <string>

#include "framework/controls/CResizeBox.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/Failure.h"
#include "framework/docs/CDocument.h"
#include "framework/fastedit/BClickMargin.h"
#include "framework/text/TabText.h"
#include "framework/views/CPanorama.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

DEFINE_CLASS_INFO(CHelpPane, CEditStyleUndo)

namespace {
constexpr int16_t kHelpFont = 1;
constexpr int16_t kHelpTextSize = 12;
constexpr int16_t kTabInEms = 4;
constexpr int16_t kWrapToPane = -1;
constexpr int16_t kMarginInset = 4;
constexpr int16_t kPrintMargin = 5;   // the text's width on paper: the page less this
constexpr unsigned char kEnter = 3, kTab = 9, kReturn = 13;
constexpr int32_t kHelpPaneCopy = 19;
// Keys that only move the view: they leave the help unchanged.
constexpr Byte kViewKeys[] = {kKeyHome, kKeyPageUp, kKeyEnd, kKeyPageDown};

bool MovesOnly(unsigned char theChar, Byte keyCode) {
    if (theChar == kEnter) return true;
    for (Byte k : kViewKeys)
        if (keyCode == k) return true;
    return false;
}

// A handle loaded and locked for the life of the object, then left as it was.
class LockedResource {
public:
    explicit LockedResource(Handle h) : handle_(h) {
        if (handle_ == nullptr) return;
        if (*handle_ == nullptr) LoadResource(handle_);
        FailNILRes(*handle_);
        state_ = HGetState(handle_);
        HLock(handle_);
    }
    ~LockedResource() {
        if (handle_ != nullptr) HSetState(handle_, state_);
    }
    LockedResource(const LockedResource&) = delete;
    LockedResource& operator=(const LockedResource&) = delete;

private:
    Handle handle_;
    SignedByte state_ = 0;
};

// The metrics a tab clears its gap with, for one typed tab; back to 0 afterwards.
class TabLineScope {
public:
    TabLineScope(int16_t height, int16_t ascent) {
        gTabTEHeight = height;
        gTabTEAscent = ascent;
    }
    ~TabLineScope() { gTabTEHeight = gTabTEAscent = 0; }
    TabLineScope(const TabLineScope&) = delete;
    TabLineScope& operator=(const TabLineScope&) = delete;
};
}  // namespace

void CHelpPane::IHelpPane(int16_t hEncl, int16_t vEncl, int16_t aWidth, int16_t aHeight, HelpPaneHost* aStructureDoc) {
    structureDoc = aStructureDoc;
    marginOrigin[0] = marginOrigin[1] = 0;
    printCarry = 0;
    savedWidth = 0;
    CView* window = structureDoc->HelpWindow();
    CDocument* doc = structureDoc->HelpDocument();
    window->Prepare();
    TextFont(kHelpFont);
    TextFace(0);
    TextSize(kHelpTextSize);

    auto* scroll = new CScrollPane;
    scroll->IScrollPane(window, doc, aWidth, aHeight, hEncl, vEncl, sizELASTIC, sizFIXEDTOP, true, true, false);
    auto* resize = new CResizeBox;
    resize->IResizeBox(scroll, doc, structureDoc->HelpLayout(), scroll, kHelpResizeMode, kHelpMinHeight,
                       kHelpBottomGap);
    auto* margin = new BClickMargin;
    margin->IClickMargin(scroll, doc, aWidth, aHeight, 0, 0, sizELASTIC, sizELASTIC);
    margin->FitToEnclosure(true, true);
    IEditStyleUndo(margin, doc, aWidth, aHeight, 0, 0, sizELASTIC, sizELASTIC, kWrapToPane, doc);
    scroll->InstallPanorama(this);
    FitToEnclosure(true, true);
    Offset(kMarginInset, 0, false);
    const Rect narrower{0, 0, 0, static_cast<int16_t>(-2 * kMarginInset)};
    ChangeSize(&narrower, false);
    CalcTERects();
}

void CHelpPane::UseHelpTextSettings() {
    Prepare();
    TextFont(kHelpFont);
    TextSize(kHelpTextSize);
    TextFace(0);
    tabWidth = static_cast<int16_t>(kTabInEms * CharWidth('m'));
    gCurTE = macTE;
}

void CHelpPane::UpdateDisplay() {
    const TabSettingsScope keep;
    UseHelpTextSettings();
    Handle text = structureDoc->HelpText();
    if (text == nullptr) return;
    CalcTERects();
    const LockedResource lockedText(text);
    Handle style = structureDoc->HelpStyle();
    const LockedResource lockedStyle(style);
    InsertWithStyles(*text, GetHandleSize(text), reinterpret_cast<StScrpHandle>(style));
}

void CHelpPane::CalcTERects() {
    const TabSettingsScope keep;
    UseHelpTextSettings();
    CEditStyleUndo::CalcTERects();
}

void CHelpPane::Draw(Rect* area) {
    const TabSettingsScope keep;
    UseHelpTextSettings();
    CEditStyleUndo::Draw(area);
}

// Unlike the help window's pane, the structure window keeps its own gopher.
void CHelpPane::Activate() {
    UseHelpTextSettings();
    CEditStyleUndo::Activate();
    // Activated with its window, the pane shows no caret unless it takes the keys: typing
    // goes to the gopher, and one caret shows where.
    if (gGopher != this && macTE != nullptr) TEDeactivate(macTE);
}

void CHelpPane::Deactivate() {
    CEditStyleUndo::Deactivate();
    gCurTE = nullptr;
}

void CHelpPane::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    CEditText::DoClick(hitPt, modifierKeys, when);
}

void CHelpPane::DoCommand(int32_t theCommand) { CEditStyleUndo::DoCommand(theCommand); }

Boolean CHelpPane::BecomeGopher(Boolean becoming) {
    CEditStyleUndo::BecomeGopher(becoming);
    if (becoming) Activate();
    else Deactivate();
    return true;
}

void CHelpPane::ChangeHelp() {
    structureDoc->MarkHelpChanged();
    structureDoc->SetDirty();
}

void CHelpPane::PerformEditCommand(int32_t theCommand) {
    if (theCommand != kHelpPaneCopy) ChangeHelp();
    CEditStyleUndo::PerformEditCommand(theCommand);
}

CTask* CHelpPane::MakeStyleTask(int32_t theCommand) {
    ChangeHelp();
    return CEditStyleUndo::MakeStyleTask(theCommand);
}

void CHelpPane::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    if (!MovesOnly(theChar, keyCode)) structureDoc->MarkHelpChanged();
    int32_t selStart = 0, selEnd = 0;
    GetSelection(&selStart, &selEnd);
    if (theChar == kReturn) {
        const int32_t lineStart = (*macTE)->lineStarts[FindLine(selStart)];
        CEditStyleUndo::DoKeyDown(theChar, keyCode, macEvent);
        // The noted line's text up to the Return is unchanged: its leading tabs and
        // spaces start the new line. Typed without the event, so that no modifier turns
        // a tab into something else.
        std::string indent;
        Handle text = GetTextHandle();
        const int32_t length = GetLength();
        for (int32_t i = lineStart; i < length; ++i) {
            const char c = (*text)[i];
            if (c != '\t' && c != ' ') break;
            indent += c;
        }
        for (char c : indent) CEditStyleUndo::DoKeyDown(static_cast<unsigned char>(c), 0, nullptr);
        return;
    }
    if (theChar == kTab) {
        TextStyle style{};
        int16_t lineHeight = 0, ascent = 0;
        TEGetStyle(static_cast<int16_t>(selStart), &style, &lineHeight, &ascent, macTE);
        const TabLineScope metrics(lineHeight, ascent);
        CEditStyleUndo::DoKeyDown(theChar, keyCode, macEvent);
        return;
    }
    CEditStyleUndo::DoKeyDown(theChar, keyCode, macEvent);
}

// ---- Printing ------------------------------------------------------------------------------

// The carried offset stays: page 1 starts it again.
void CHelpPane::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    savedWidth = width;
    const Rect toPage{0, 0, 0, static_cast<int16_t>(structureDoc->PrintPageWidth() - kPrintMargin - width)};
    ChangeSize(&toPage, false);
    const LongPt home{0, 0};
    ScrollTo(&home, false);
    CEditStyleUndo::AboutToPrint(firstPage, lastPage);
    if (auto* margin = member(enclosure, CPane) ? static_cast<CPane*>(enclosure) : nullptr) {
        margin->GetOrigin(&marginOrigin[0], &marginOrigin[1]);
        margin->Offset(marginOrigin[0], marginOrigin[1], false);
    }
}

void CHelpPane::PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages* printer) {
    if (pageNum == 1) printCarry = 0;
    int32_t space = pageHeight - kHelpPrintBands;
    LongRect area{static_cast<int32_t>(pageNum - 1) * pageHeight, 0, static_cast<int32_t>(pageNum) * pageHeight,
                  pageWidth};
    if (printer != nullptr) printer->GetPageArea(pageNum, &area);
    // Each page before this one gave 42 pixels to the window's bands and carried the
    // lines its end would have cut.
    const int32_t start = area.top - (static_cast<int32_t>(pageNum - 1) * kHelpPrintBands + printCarry);
    const int32_t lines = GetNumLines();
    int32_t top = 0;
    for (int32_t line = 1; line <= lines; ++line) {
        const int32_t bottom = top + Get1Height(line);
        // A line that the page's end would cut goes whole to the next page, unless it
        // starts the page: a line taller than a page is printed cut rather than never.
        if (top > start && top < start + space && bottom > start + space) {
            const int32_t cut = start + space - top;
            space -= cut;
            printCarry += cut;
            break;
        }
        top = bottom;
    }
    if (start >= GetHeight(1, lines)) return;
    GrafPtr port;
    GetPort(&port);
    const Rect saved = port->portRect;
    // The text goes where the pane lies in its window.
    Rect at{};
    FrameToWindR(&frame, &at);
    SetOrigin(static_cast<int16_t>(-at.left), static_cast<int16_t>(-at.top));
    TEPtr te = *macTE;
    const Rect dest = te->destRect, view = te->viewRect;
    GrafPtr inPort = te->inPort;
    te->inPort = port;
    OffsetRect(&te->destRect, static_cast<int16_t>(-dest.left), static_cast<int16_t>(-start - dest.top));
    te->viewRect = Rect{0, 0, static_cast<int16_t>(space), pageWidth};
    const Rect page = te->viewRect;
    ClipRect(&page);
    {
        const TabSettingsScope keep;
        gCurTE = nullptr;
        TEUpdate(&page, macTE);
    }
    te = *macTE;
    te->destRect = dest;
    te->viewRect = view;
    te->inPort = inPort;
    SetOrigin(saved.left, saved.top);
}

int16_t CHelpPane::PrintPageCount(int16_t pageHeight) {
    const int32_t lines = GetNumLines();
    const int32_t total = GetHeight(1, lines);
    int32_t carry = 0;
    int16_t pages = 0;
    // The pages PrintPage prints text on, with the same carrying of cut lines.
    for (int32_t n = 1; n < 32000; ++n) {
        int32_t space = pageHeight - kHelpPrintBands;
        if (space <= 0) break;
        const int32_t start = (n - 1) * pageHeight - ((n - 1) * kHelpPrintBands + carry);
        if (start >= total) break;
        ++pages;
        int32_t top = 0;
        for (int32_t line = 1; line <= lines; ++line) {
            const int32_t bottom = top + Get1Height(line);
            if (top > start && top < start + space && bottom > start + space) {
                carry += start + space - top;
                break;
            }
            top = bottom;
        }
    }
    return pages;
}

void CHelpPane::DonePrinting() {
    const Rect back{0, 0, 0, static_cast<int16_t>(savedWidth - width)};
    ChangeSize(&back, false);
    CEditStyleUndo::DonePrinting();
    if (auto* margin = member(enclosure, CPane) ? static_cast<CPane*>(enclosure) : nullptr)
        margin->Offset(-marginOrigin[0], -marginOrigin[1], false);
    // The whole window is drawn again once the job is over.
    CView* window = structureDoc->HelpWindow();
    window->Prepare();
    InvalRect(&window->GetMacPort()->portRect);
}
