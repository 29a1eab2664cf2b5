// shell/help/CHelpBox.cpp
#include "shell/help/CHelpBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/app/CApplication.h"
#include "framework/controls/CButton.h"
#include "framework/controls/COutlineButton.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/Failure.h"
#include "framework/core/PStrings.h"
#include "framework/core/ProgramResources.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CStaticText.h"
#include "framework/text/ShellForText.h"
#include "framework/views/CPaneBorder.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "shell/host/HostServices.h"
#include "shell/host/SystemColors.h"
#include "shell/printing/CNoWarningPrinter.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/textedit/TextEdit.h"
#include "toolbox/utilities/NumberStrings.h"
#include "toolbox/windows/Windows.h"

// Runs the help window, which shows either the list of topics (helpMode 0) or the text of one
// topic (helpMode 1). Both panes live in the same inner scroll pane and are swapped as its
// panorama by Topics and Specific. The list's selection is the shared state: the buttons, keys and
// double clicks change or read it, and PickHelp loads the text it points to. The window is built
// once, in the order Create gives, and closing only hides it; Discard is the real end. The text
// pane also lays itself out for paper, and an idle chore keeps the free-memory line current.
DEFINE_CLASS_INFO(CHelpSelector, CGridSelectorFix)
DEFINE_CLASS_INFO(CHelpBoxTextPane, CStyleText)
DEFINE_CLASS_INFO(CRamDisplayChore, CChore)
DEFINE_CLASS_INFO(CHelpBox, CDocHdFt)

CHelpBox* theHelpBox = nullptr;

namespace {

HelpLibraries sNoLibraries;
// Points at an empty set until SetHelpLibraries is called, so TheHelpLibraries has something to
// return at any time. Only the address is kept: a set that is passed in must outlive its use here
// or be taken out with ResetHelpLibraries.
HelpLibraries* sLibraries = &sNoLibraries;

// The window's layout: first built small, then grown to its working size.
constexpr int16_t kBuildWidth = 450, kBuildHeight = 200;
constexpr int16_t kOpenWidth = 600, kOpenHeight = 380;
// Both sizes above lie inside these limits: 450 by 200 while building and 600 by 380 afterwards.
constexpr Rect kSizeLimits = {150, 400, 500, 700};   // least height and width, most height and width
constexpr int16_t kWindowDrop = 40;
constexpr int16_t kCellHeight = 16;
constexpr int16_t kHelpFont = 1;
constexpr int16_t kHelpTextSize = 12;
constexpr int16_t kPrintTextSize = 9;
// Items of string list 600.
constexpr int16_t kShowItem = 1, kTopicsItem = 2, kFooterItem = 1, kPrefixItem = 4, kSuffixItem = 5;

struct ButtonPlace {
    int16_t control;
    int32_t command;
    int16_t h;
    bool shown;
};
// The rows must stay in the order of the slots array in Buttons, which pairs them by index, and
// the first row is the one built as an outlined button.
constexpr ButtonPlace kButtonPlaces[] = {
    {1000, cmdHelpTopics, 5, false},   {1003, cmdHelpNext, 75, false}, {1002, cmdHelpPrevious, 145, false},
    {1004, cmdPrint, 219, true},       {1005, cmdFind, 289, true},     {1001, cmdHelpClose, 359, true},
};
constexpr int16_t kButtonTop = 5;

// Makes a Pascal string: the length goes in byte 0 and no null follows. Text beyond 255 bytes is
// cut, as the length byte can count no further.
void PString(Str255 to, const std::string& text) {
    const size_t n = std::min<size_t>(text.size(), 255);
    to[0] = static_cast<unsigned char>(n);
    std::memcpy(to + 1, text.data(), n);
}

}  // namespace

HelpLibraries& TheHelpLibraries() { return *sLibraries; }
void SetHelpLibraries(HelpLibraries& libraries) { sLibraries = &libraries; }
void ResetHelpLibraries() { sLibraries = &sNoLibraries; }

// --- The topic list ------------------------------------------------------------------------------

void CHelpSelector::IHelpSelector(CView* anEnclosure, CHelpBox* aHelpBox, int16_t hEncl, int16_t vEncl,
                                  int16_t aCellWidth, int16_t aCommandBase) {
    helpBox = aHelpBox;
    // The grid gets one row even when there are no topics; numItems below then takes the true
    // count, so that row holds no item.
    IGridSelectorFix(anEnclosure, aHelpBox, hEncl, vEncl, sizELASTIC, sizFIXEDTOP, 1, aCommandBase,
                     std::max<int16_t>(aHelpBox->topicCount, 1), 1, aCellWidth, kCellHeight);
    numItems = aHelpBox->topicCount;
    SetGridOn(false);
}

void CHelpSelector::DrawItem(int16_t item, Rect* box) {
    // Items count from 1 and the vector from 0. The check also covers the spare row of an empty
    // list.
    if (item < 1 || item > helpBox->topicCount) return;
    TextFont(0);
    TextSize(12);
    TextFace(0);
    // The baseline sits a fifth of the cell above its bottom: with 16-pixel cells, 16 - 16 / 5 =
    // 13 pixels below the top.
    MoveTo(static_cast<int16_t>(box->left + 4), static_cast<int16_t>(box->top + cellHeight - cellHeight / 5));
    DrawString(helpBox->topics[static_cast<size_t>(item - 1)].topicName);
}

void CHelpSelector::DoDoubleClick() { helpBox->PickHelp(); }

// --- The text of a topic ------------------------------------------------------------------------------

void CHelpBoxTextPane::IHelpBoxTextPane(CView* anEnclosure, CHelpBox* aHelpBox, int16_t aWidth, int16_t aHeight,
                                        int16_t hEncl, int16_t vEncl, SizingOption hSizing, SizingOption vSizing,
                                        int16_t aLineWidth) {
    helpBox = aHelpBox;
    printCarry = 0;
    savedWidth = 0;
    IStyleText(anEnclosure, aHelpBox, aWidth, aHeight, hEncl, vEncl, hSizing, vSizing, aLineWidth);
    FitToEnclosure(true, true);
    // Moving 4 pixels right and then taking 8 off the right edge leaves a margin of 4 on both
    // sides.
    Offset(4, 0, false);
    const Rect narrower{0, 0, 0, -8};
    ChangeSize(&narrower, false);
    // A help text is read, selected, copied and searched; never edited.
    Specify(false, true, true);
    CalcTERects();
}

// The font calls act on the current port, so Prepare has to come before them. Measuring, drawing
// and activating all go through here, which keeps line breaks and drawn text in the same font.
void CHelpBoxTextPane::UseHelpTextSettings() {
    Prepare();
    TextFont(kHelpFont);
    TextSize(kHelpTextSize);
    TextFace(0);
}

void CHelpBoxTextPane::UpdateMenus() {
    CStyleText::UpdateMenus();
    // Done after the base class has set up its menus, so that it cannot turn these commands on
    // again.
    for (int32_t command : {cmdReplace, cmdReplaceAndFind, cmdReplaceAll}) gBartender->DisableCmd(command);
}

void CHelpBoxTextPane::DoCommand(int32_t theCommand) {
    // Only cmdFind is handled differently, with a dialog that offers no replacing; other commands,
    // finding again among them, stay with the base class. A cancelled dialog ends quietly, while a
    // search without a match beeps.
    if (theCommand != cmdFind) {
        CStyleText::DoCommand(theCommand);
        return;
    }
    if (!TheShellForText().RunFindOnlyDialog()) return;
    if (FindString()) ScrollToSelectionCenter();
    else SysBeep(1);
}

void CHelpBoxTextPane::CalcTERects() {
    UseHelpTextSettings();
    CStyleText::CalcTERects();
}

void CHelpBoxTextPane::Draw(Rect* area) {
    UseHelpTextSettings();
    CStyleText::Draw(area);
}

void CHelpBoxTextPane::Activate() {
    UseHelpTextSettings();
    CStyleText::Activate();
    // Keys must go to the box and not to the text, because CHelpBox::DoKeyDown uses Return and
    // Enter to switch between list and topic. DoClick sets this again, after the base class has
    // handled the click.
    gGopher = helpBox;
}

void CHelpBoxTextPane::Deactivate() { CStyleText::Deactivate(); }

void CHelpBoxTextPane::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    CStyleText::DoClick(hitPt, modifierKeys, when);
    gGopher = helpBox;
}

void CHelpBoxTextPane::AdjustToEnclosure(const Rect* delta) {
    CStyleText::AdjustToEnclosure(delta);
    // A new width can break every line anew, so redrawing just the uncovered strip would not do.
    Refresh();
}

// Widens the pane to the page width less 5 before printing, so the text wraps for paper: a frame
// of 552 on a page of 576 grows by 19. This must precede Paginate and PrintPage, which measure the
// lines as they are wrapped then. DonePrinting undoes it from savedWidth.
void CHelpBoxTextPane::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    savedWidth = static_cast<int16_t>(frame.right - frame.left);
    const Rect wider{0, 0, 0, static_cast<int16_t>(helpBox->pageWidth - 5 - savedWidth)};
    ChangeSize(&wider, false);
    printCarry = 0;
    const LongPt home{0, 0};
    ScrollTo(&home, false);
    CStyleText::AboutToPrint(firstPage, lastPage);
}

void CHelpBoxTextPane::Paginate(PrinterPages* printer, int16_t, int16_t pageHeight) {
    // 32 pixels are held back for the header and footer; the lower bound of 1 keeps the division
    // below valid on a tiny page.
    const int32_t usable = std::max<int32_t>(pageHeight - 32, 1);
    const int32_t height = GetHeight(1, GetNumLines());
    // The added page takes the remainder. With 700 usable pixels, 1400 pixels of text give 3
    // pages, and PrintPage leaves the third blank if nothing was carried over to it.
    printer->SetStrips(1, static_cast<int16_t>(std::min<int32_t>(height / usable + 1, 999)));
}

void CHelpBoxTextPane::PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages*) {
    // The carry builds up from page to page, so the starts are right when pages are printed in
    // rising order from page 1. Starting again at page 1 clears it.
    if (pageNum == 1) printCarry = 0;
    const int16_t header = helpBox->itsHeader != nullptr ? kHeaderHeight : 0;
    const int16_t bands = static_cast<int16_t>(header + (helpBox->itsFooter != nullptr ? kHeaderHeight : 0));
    int32_t space = pageHeight - bands;
    // Where this page's text starts, counted in pixels from the text's top: the pages
    // before it, less what their cut last lines carried over.
    const int32_t start = (pageNum - 1) * space - printCarry;
    // A line that the page's end would cut goes whole to the next page.
    int32_t top = 0;
    const int32_t lines = GetNumLines();
    for (int32_t line = 1; line <= lines; ++line) {
        const int32_t bottom = top + Get1Height(line);
        if (top < start + space && bottom > start + space) {
            const int32_t cut = start + space - top;
            space -= cut;
            printCarry += cut;
            break;
        }
        top = bottom;
    }
    // The page begins past the end of the text, so there is nothing to draw.
    if (start >= top && start >= GetHeight(1, lines)) return;
    GrafPtr port;
    GetPort(&port);
    const Rect saved = port->portRect;
    SetOrigin(0, 0);
    TEPtr te = *macTE;
    // TEUpdate draws by the record's own rectangles and port, so these are borrowed for the page
    // and put back afterwards; otherwise the window's text would stay laid out for the printer.
    const Rect dest = te->destRect, view = te->viewRect;
    GrafPtr inPort = te->inPort;
    te->inPort = port;
    // Puts this page's first pixel just under the header: with a header of 16 and a start of 688
    // the text's top goes to -672, and pixel 688 lands on 16.
    OffsetRect(&te->destRect, static_cast<int16_t>(-dest.left),
               static_cast<int16_t>(header - start - dest.top));
    // Uses the space left after the cut, so the line that moves to the next page is not half drawn
    // at the bottom of this one.
    te->viewRect = Rect{header, 0, static_cast<int16_t>(header + space), pageWidth};
    const Rect page = te->viewRect;
    ClipRect(&page);
    TEUpdate(&page, macTE);
    // Drawing can move memory, so the pointer is taken from the handle again before the record is
    // restored.
    te = *macTE;
    te->destRect = dest;
    te->viewRect = view;
    te->inPort = inPort;
    SetOrigin(saved.left, saved.top);
}

void CHelpBoxTextPane::DonePrinting() {
    const Rect back{0, 0, 0, static_cast<int16_t>(savedWidth - (frame.right - frame.left))};
    ChangeSize(&back, false);
    CStyleText::DonePrinting();
    // The whole window is drawn again once the job is over.
    if (helpBox->outerScroll != nullptr) helpBox->outerScroll->Refresh();
}

// --- The memory line ----------------------------------------------------------------------------------

void CRamDisplayChore::IRamDisplayChore(CHelpBox* aHelpBox) {
    helpBox = aHelpBox;
    // Zero stands for never shown, which lets the first Perform go ahead without waiting.
    lastTick = 0;
}

std::string MemoryLineText(int32_t freeBytes) {
    Str255 format;
    {
        UsingProgramResources programResources;
        GetIndString(format, kMemoryFormatList, kMemoryFormatItem);
    }
    // The format is the resource file's: one real conversion (%f, %g or %e with flags,
    // width and precision) and nothing else is taken, so a damaged text cannot read
    // arguments that are not there.
    std::string f(reinterpret_cast<const char*>(format + 1), format[0]);
    int conversions = 0;
    bool fits = true;
    // "%%" is passed over as plain text. In "%5.1f" the inner loop skips "5.1" and stops at f,
    // which counts as one conversion. "%s", "%*f", "%lf" or a lone % at the end clears `fits`, and
    // the built-in format is used instead.
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') continue;
        if (i + 1 < f.size() && f[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < f.size() && std::strchr("-+ #0123456789.", f[j]) != nullptr) ++j;
        fits = fits && j < f.size() && std::strchr("fge", f[j]) != nullptr;
        ++conversions;
        i = j;
    }
    if (!fits || conversions != 1) f = "%.1f MB free";
    char line[256];
    // 3670016 bytes divided by 2^20 show as 3.5 in the built-in format. A format with a huge width
    // is cut to 255 characters, which is also the most a Pascal string holds.
    std::snprintf(line, sizeof line, f.c_str(), static_cast<double>(freeBytes) / (1 << 20));
    return line;
}

void CRamDisplayChore::Perform(int32_t* maxSleep) {
    if (helpBox->window == nullptr || !Window_IsVisible(helpBox->window)) return;
    const uint32_t now = TickCount();
    // The unsigned difference stays right when the tick count wraps around to zero.
    if (lastTick != 0 && now - lastTick < static_cast<uint32_t>(kMemoryDisplayTicks)) return;
    lastTick = now;
    int32_t resources = 0, freeBytes = 0;
    myPurgeSpace(&resources, &freeBytes);
    Str255 text;
    PString(text, MemoryLineText(freeBytes));
    helpBox->memoryText->SetTextString(text);
    // Only ever lowers the sleep, so that the idle loop wakes in time for the next update without
    // delaying other chores.
    if (maxSleep != nullptr) *maxSleep = std::min(*maxSleep, kMemoryDisplayTicks);
}

// --- The window ---------------------------------------------------------------------------------------

void CHelpBox::IHelpBox(CDirectorOwner* aSupervisor) {
    IDocHdFt(aSupervisor, true);
    UsingProgramResources programResources;
    PositionDialog('WIND', kHelpWindowID);
    if (Handle templ = GetResource('WIND', kHelpWindowID)) {
        // The template is changed in memory, after it has been positioned and before IWindow
        // builds the window from it; once the window exists this would move nothing.
        Rect* bounds = reinterpret_cast<Rect*>(*templ);
        bounds->top = static_cast<int16_t>(bounds->top + kWindowDrop);
        bounds->bottom = static_cast<int16_t>(bounds->bottom + kWindowDrop);
    }
    helpMode = 1;
    window = new CWindow;
    window->IWindow(kHelpWindowID, false, gDesktop, this);
    window->SetSizeRect(&kSizeLimits);
    window->Hide();
    boxWidth = kBuildWidth;
    boxHeight = kBuildHeight;
    // Create works out its places from the small size. The later growth to 600 by 380 then moves
    // and stretches the panes by their sizing options, so boxWidth and boxHeight must match the
    // window at both points.
    window->ChangeSize(boxWidth, boxHeight);
    // These strings have to be loaded before Create, which uses the prefix and suffix to build the
    // topics and the labels to title the button and caption.
    GetIndString(showLabel, kHelpStrings, kShowItem);
    GetIndString(topicsLabel, kHelpStrings, kTopicsItem);
    GetIndString(footerText, kHelpStrings, kFooterItem);
    GetIndString(libraryPrefix, kHelpStrings, kPrefixItem);
    GetIndString(librarySuffix, kHelpStrings, kSuffixItem);
    Create();
    boxWidth = kOpenWidth;
    boxHeight = kOpenHeight;
    window->ChangeSize(boxWidth, boxHeight);
    CloseWind(window);
}

// The order matters: the list needs the topic count, the header takes its text from the caption,
// and Topics sets the buttons, so each must exist by then. Topics also leaves the box in list
// mode.
void CHelpBox::Create() {
    Resources();
    Display();
    Buttons();
    HeadFoot();
    Topics();
    outerScroll->Refresh();
}

void CHelpBox::Resources() {
    topics = BuildHelpTopics(LMGetCurApRefNum(), TheHelpLibraries().OpenLibraries(), libraryPrefix, librarySuffix);
    topicCount = static_cast<int16_t>(topics.size());
}

void CHelpBox::Display() {
    outerScroll = new CScrollPane;
    outerScroll->IScrollPane(window, this, boxWidth, boxHeight, 0, 0, sizELASTIC, sizELASTIC, false, false, true);
    outerScroll->SetWantsClicks(true);

    caption = new CStaticText;
    // The topic's name and the memory line share the top row side by side: the memory
    // line keeps to the right edge, the name takes the rest.
    constexpr int16_t kMemoryWidth = 140, kGap = 10;
    caption->IStaticText(outerScroll, this, static_cast<int16_t>(boxWidth - kMemoryWidth - 3 * kGap), 16, kGap, 1,
                         sizELASTIC, sizFIXEDTOP, -1);
    memoryText = new CStaticText;
    memoryText->IStaticText(outerScroll, this, kMemoryWidth, 16, static_cast<int16_t>(boxWidth - kMemoryWidth - kGap), 1,
                            sizFIXEDRIGHT, sizFIXEDTOP, -1);
    // Made after memoryText, which Perform writes to.
    memoryChore = new CRamDisplayChore;
    memoryChore->IRamDisplayChore(this);
    if (gApplication != nullptr) static_cast<CApplication*>(gApplication)->AssignIdleChore(memoryChore);

    innerScroll = new CScrollPane;
    // With the building height of 200 this ends at 20 + 145 = 165, five pixels above the button
    // bar at 170.
    innerScroll->IScrollPane(outerScroll, this, static_cast<int16_t>(boxWidth - 20),
                             static_cast<int16_t>(boxHeight - 55), 10, 20, sizELASTIC, sizELASTIC, false, true, false);
    auto* border = new CPaneBorder;
    border->IPaneBorder(kBorderFrame, innerScroll);
    innerScroll->SetBorder(border);
    innerScroll->SetWantsClicks(true);

    textPane = new CHelpBoxTextPane;
    textPane->IHelpBoxTextPane(innerScroll, this, 0, 0, 0, 0, sizELASTIC, sizELASTIC, -1);
    mainPane = textPane;
    createChooser();
}

// Kept apart from Display because Redo makes a new list whenever the topics are gathered again;
// the number of rows is fixed when the list is made.
void CHelpBox::createChooser() {
    chooser = new CHelpSelector;
    chooser->IHelpSelector(innerScroll, this, 1, 1, static_cast<int16_t>(boxWidth - 40), kHelpCommandBase);
    innerScroll->InstallPanorama(chooser);
}

void CHelpBox::Buttons() {
    buttonBar = new CPane;
    buttonBar->IPane(outerScroll, supervisor, static_cast<int16_t>(boxWidth - 40), 30, 10,
                     static_cast<int16_t>(boxHeight - 30), sizELASTIC, sizFIXEDBOTTOM);
    buttonBar->SetWantsClicks(true);   // the clicks go on to its buttons
    // Same order as kButtonPlaces. The first slot needs the cast because its member is not
    // declared as a plain CButton pointer.
    CButton** slots[] = {reinterpret_cast<CButton**>(&topicsButton), &nextButton, &previousButton,
                         &printButton, &findButton, &closeButton};
    for (size_t i = 0; i < std::size(kButtonPlaces); ++i) {
        const ButtonPlace& place = kButtonPlaces[i];
        CButton* button;
        if (i == 0) {
            auto* outline = new COutlineButton;
            outline->IOutlineButton(place.control, buttonBar, this);
            button = outline;
        } else {
            button = new CButton;
            button->IButton(place.control, buttonBar, this);
        }
        button->Place(place.h, kButtonTop, false);
        button->SetClickCmd(place.command);
        if (place.shown) button->Show();
        else button->Hide();
        *slots[i] = button;
    }
}

// Runs at creation and again before each print, so the printed header carries the caption of the
// topic now on show.
void CHelpBox::HeadFoot() {
    MakeHeaderAndFooter(window);
    Handle text = caption->GetTextHandle();
    // SetTextPtr gets a bare pointer into the handle, so the handle must not move during the call.
    HLock(text);
    itsHeader->SetTextPtr(*text, caption->GetLength());
    HUnlock(text);
    updateFooter();
}

void CHelpBox::SetCaption(ConstStr255Param text) {
    caption->SetTextString(text);
    caption->Refresh();
}

void CHelpBox::Enable(CButton* button, bool on) {
    if (on) button->Activate();
    else button->Deactivate();
}

// Returns to the list. The text pane is only hidden and keeps its text until the next PutText.
// Commands that need a topic are turned off, and the scroll range is worked out after the panorama
// has changed, since it depends on which pane is installed.
void CHelpBox::Topics() {
    helpMode = 0;
    textPane->Deactivate();
    textPane->Hide();
    innerScroll->InstallPanorama(chooser);
    chooser->Activate();
    chooser->Show();
    topicsButton->SetTitle(showLabel);
    SetCaption(topicsLabel);
    for (CButton* b : {printButton, findButton, nextButton, previousButton}) Enable(b, false);
    if (gBartender != nullptr) gBartender->DisableCmd(cmdPrint);
    innerScroll->AdjustScrollMax();
    innerScroll->SetSteps(1, 1);
}

// Shows the text pane but loads nothing, so PutText comes first. With a null name the caption
// comes from the list's selection, which must therefore be set already; the selection also decides
// whether Next and Previous are on, so Next is off at the last topic and Previous at the first.
void CHelpBox::Specific(ConstStr255Param name) {
    helpMode = 1;
    chooser->Deactivate();
    chooser->Hide();
    textPane->Activate();
    textPane->Show();
    topicsButton->SetTitle(topicsLabel);
    innerScroll->InstallPanorama(textPane);
    innerScroll->AdjustScrollMax();
    const int16_t selected = chooser->GetSelection();
    if (name != nullptr) SetCaption(name);
    else if (selected >= 1 && selected <= topicCount) SetCaption(topics[static_cast<size_t>(selected - 1)].topicName);
    Enable(printButton, true);
    Enable(findButton, true);
    Enable(nextButton, selected < topicCount);
    Enable(previousButton, selected > 1);
    if (gBartender != nullptr) gBartender->EnableCmd(cmdPrint);
}

void CHelpBox::PutText(Handle text, Handle style) {
    if (text == nullptr) return;
    // A purged resource is brought back here. If the text still cannot be had, the old text stays;
    // if only the style is missing, the text goes in plain.
    LoadResource(text);
    if (style != nullptr) LoadResource(style);
    if (*text == nullptr) return;
    // Inserting allocates memory while reading from the bare pointer, so the handle stays locked
    // until that is done.
    HLock(text);
    textPane->Hide();
    // Selecting everything and replacing it with nothing empties the pane; the pane is hidden
    // meanwhile so the steps don't flicker.
    textPane->SetSelection(0, textPane->GetLength(), false);
    textPane->SetTextPtr("", 0);
    textPane->Show();
    textPane->CalcTERects();
    const int32_t length = GetHandleSize(text);
    if (style != nullptr && *style != nullptr) {
        HLock(style);
        textPane->InsertWithStyles(*text, length, reinterpret_cast<StScrpHandle>(style));
        HUnlock(style);
    } else {
        textPane->InsertTextPtr(*text, length, false);
    }
    HUnlock(text);
    textPane->SetSelection(0, 0, false);
    const LongPt home{0, 0};
    textPane->ScrollTo(&home, false);
    textPane->Refresh();
}

void CHelpBox::SetHelp(int16_t topic) {
    if (topic < 1 || topic > topicCount) return;
    // Comes first because Specific takes the caption and button states from the selection.
    chooser->ChangeSelection(topic);
    const HelpTopic& t = topics[static_cast<size_t>(topic - 1)];
    PutText(t.helpText, t.helpStyle);
    Specific(nullptr);
}

// Opens the selected topic, or the first when nothing valid is selected. An empty list ends before
// the vector is read.
void CHelpBox::PickHelp() {
    int16_t selected = chooser->GetSelection();
    if (selected < 1 || selected > topicCount) {
        selected = 1;
        chooser->ChangeSelection(1);
    }
    if (topicCount == 0) return;
    const HelpTopic& t = topics[static_cast<size_t>(selected - 1)];
    PutText(t.helpText, t.helpStyle);
    Specific(nullptr);
}

void CHelpBox::ShowTopicOf(Handle helpText) {
    // Text that belongs to no topic leaves the display as it was; the box comes forward either
    // way.
    if (const int16_t topic = FindHelpTopic(topics, helpText); topic > 0) SetHelp(topic);
    Activate();
}

void CHelpBox::Redo() {
    Rect interior = window->GetMacPort()->portRect;
    boxHeight = interior.bottom;
    boxWidth = interior.right;
    const int16_t selectionBefore = chooser->GetSelection();
    (void)selectionBefore;
    // The scroll pane must let go of the list before it is disposed, or it would keep a pointer to
    // a dead pane until Topics installs the new one.
    innerScroll->panorama = nullptr;
    chooser->Dispose();
    Resources();
    createChooser();
    Topics();
    outerScroll->Refresh();
}

void CHelpBox::Dispose() {
    // Never disposed: closing it in any way hides it.
    CloseWind(window);
}

void CHelpBox::Activate() {
    CDocHdFt::Activate();
    window->Select();
}

// Ends the box for good, unlike Dispose. The chore is cancelled before it is forgotten, as the
// application would otherwise go on calling it, and the base class's Dispose is named outright
// because the box's own only hides the window.
void CHelpBox::Discard() {
    if (gApplication != nullptr && memoryChore != nullptr)
        static_cast<CApplication*>(gApplication)->CancelIdleChore(memoryChore);
    __ForgetObject(memoryChore);
    if (theHelpBox == this) theHelpBox = nullptr;
    CDocHdFt::Dispose();
}

Boolean CHelpBox::Close(Boolean quitting) { return CDocHdFt::Close(quitting); }

void CHelpBox::CloseWind(CWindow* theWindow) {
    if (theWindow == nullptr) return;
    Deactivate();
    theWindow->Hide();
}

void CHelpBox::DoCommand(int32_t theCommand) {
    switch (theCommand) {
    case cmdClose:
    case cmdHelpClose: CloseWind(window); return;
    case cmdPageSetup:
        if (helpMode == 1 && printer != nullptr) {
            InitCursor();
            printer->DoPageSetup();
        }
        return;
    case cmdPrint:
        if (helpMode == 1 && printer != nullptr) {
            InitCursor();
            // The header and footer are refreshed and the old page count dropped before each job,
            // since another topic may have been loaded since the last one.
            HeadFoot();
            printer->ResetPagination();
            printer->DoPrint();
        }
        return;
    // Swallowed here, so they don't reach the supervisor through the default case.
    case 18:
    case 20:
    case 21: return;
    case 19:
    case cmdFind:
    case cmdEnterSelection:
    case cmdFindAgain:
        if (helpMode == 1) textPane->DoCommand(theCommand);
        return;
    case cmdHelpTopics:
        if (helpMode == 1) Topics();
        else PickHelp();
        return;
    case cmdHelpPrevious:
        // Clamped at the first topic, as cmdHelpNext is at the last. In list mode only the
        // highlight moves; with a topic on show the new text is loaded too.
        chooser->ChangeSelection(static_cast<int16_t>(std::max(chooser->GetSelection() - 1, 1)));
        if (helpMode == 1) PickHelp();
        return;
    case cmdHelpNext:
        chooser->ChangeSelection(static_cast<int16_t>(std::min<int>(chooser->GetSelection() + 1, topicCount)));
        if (helpMode == 1) PickHelp();
        return;
    default:
        if (supervisor != nullptr) supervisor->DoCommand(theCommand);
        return;
    }
}

void CHelpBox::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    // Enter (3) and Return (13) do the same as the topics button.
    if (theChar == 3 || theChar == 13) {
        if (helpMode == 1) Topics();
        else PickHelp();
        return;
    }
    CDocHdFt::DoKeyDown(theChar, keyCode, macEvent);
}

void CHelpBox::UpdateMenus() {
    CDocHdFt::UpdateMenus();
    // Nothing to cut, paste or clear, and no file to save under another name.
    for (int32_t command : {18, 20, 21, 6}) gBartender->DisableCmd(command);
    if (helpMode == 0) {
        gBartender->DisableCmd(cmdPrint);
    } else {
        for (int32_t command : {19, static_cast<int>(cmdFind), static_cast<int>(cmdFindAgain)})
            gBartender->EnableCmd(command);
        int32_t start = 0, end = 0;
        textPane->GetSelection(&start, &end);
        // Needs a real selection; a bare insertion point (start equal to end) gives no text to
        // search for.
        if (end > start) gBartender->EnableCmd(cmdEnterSelection);
    }
    gBartender->EnableCmd(cmdClose);
}

// Supplies the printer that DoCommand looks for before page setup and printing, and marks it as
// owned by this box.
void CHelpBox::MakePrinter() {
    auto* p = new CNoWarningPrinter;
    p->INoWarningPrinter(this, nullptr);
    printer = p;
    ownsPrinter = true;
}
