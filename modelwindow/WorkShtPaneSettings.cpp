// modelwindow/WorkShtPaneSettings.cpp
// The pane's commands that flip a setting of the model (what the worksheet shows, the
// run's report and trace, the lock, snapping, the style of new connections) or mark the
// report and trace membership of blocks, and the text commands that set the text new
// text objects take; with the rules that mark and enable their menu items.
#include <algorithm>
#include <cstdlib>

#include "draw/CDrawList.h"
#include "shell/Scaling.h"
#include "draw/CDrawObj.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CTask.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/fastedit/CFastTask.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CEditText.h"
#include "model/blocktypes/RunFlags.h"
#include "model/run/ReportTrace.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/CFindBlk.h"
#include "modelwindow/CTextTask.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/FontSizes.h"
#include "shell/PreferenceGlobals.h"
#include "shell/TextSettings.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/utilities/NumberStrings.h"

namespace {

// What a flip of a document setting does besides the flip.
enum : uint8_t { kRedraw = 1, kDirty = 2, kMarkedWhenOff = 4 };

// One row per command that is a plain toggle. DoSettingCommand uses the table to carry the command
// out and UpdateSettingMenus uses it to mark the item, so a new row gets both. Enabling the menu
// item is not covered and has to be added in UpdateSettingMenus.
struct DocSetting {
    int32_t command;
    // A pointer to member, so the one table serves whichever document record it is applied to, as
    // d.*s.field.
    uint8_t ModelDocRecord::*field;
    uint8_t effects;
};

// Each command flips its byte of the document record; the menu item is marked while the
// byte is set (while it is clear for kMarkedWhenOff). 2000, 2018 and 2028 have more to do
// and are carried out below.
constexpr DocSetting kDocSettings[] = {
    {1250, &ModelDocRecord::showConnectionTypes, kRedraw | kDirty},
    {2025, &ModelDocRecord::showBlockNumbers, kRedraw | kDirty},
    {2040, &ModelDocRecord::generateTrace, kDirty},
    {2044, &ModelDocRecord::showTraceMarks, kRedraw | kDirty},
    {2049, &ModelDocRecord::showBlockLabels, kRedraw | kDirty},
    {2050, &ModelDocRecord::generateReport, kDirty},
    {2054, &ModelDocRecord::showReportMarks, kRedraw | kDirty},
    {2070, &ModelDocRecord::snapToGridOff, kMarkedWhenOff},
};

constexpr int32_t kCmdToolColourOn = 1210, kCmdToolColourOff = 1211;
constexpr int32_t kCmdNewSlider = 1301, kCmdNewSwitch = 1302, kCmdNewMeter = 1303;
constexpr int32_t kCmdOpenNotebook = 1401, kCmdOpenNotebookToo = 1402;
constexpr int32_t kCmdDebugSelected = 1525;
constexpr int32_t kCmdPageBreaks = 2000, kWorkShtPaneSettingsCmdGetInfo = 2001, kCmdNamedSignals = 2011, kCmdHideConnections = 2012;
constexpr int32_t kCmdShowSimOrder = 2018, kCmdLockModel = 2028, kCmdDebugMessages = 2034;
constexpr int32_t kCmdTraceAddSelected = 2041, kCmdTraceRemoveSelected = 2042, kCmdTraceRemoveAll = 2043,
                  kCmdTraceAddAll = 2045;
constexpr int32_t kCmdOpenStructures = 2047, kCmdOpenStructuresToo = 3047;
constexpr int32_t kCmdReportAddSelected = 2051, kCmdReportRemoveSelected = 2052, kCmdReportRemoveAll = 2053,
                  kCmdReportAddAll = 2055, kCmdReportTypeName = 2056, kCmdReportType0 = 2057, kCmdReportType1 = 2058;
constexpr int32_t kWorkShtPaneSettingsCmdRightAngle = 5001, kWorkShtPaneSettingsCmdStraight = 5002;
// Bit 30 of connectionAttributes. The constant is unsigned so that its complement masks cleanly
// and leaves the word's other bits alone.
constexpr uint32_t kWorkShtPaneSettingsRightAngleBit = 1u << 30;
// Commands enabled here and carried out further up the chain.
constexpr int32_t kCmdImportDXF = 2014, kCmdFindBlocks = 2017, kWorkShtPaneSettingsCmdFindAgain = 3021, kCmdFindNext = 2031;
// The text commands.
constexpr int32_t kCmdPlain = 30, kCmdFirstStyle = 31, kCmdLastStyle = 37;
constexpr int32_t kCmdJustRight = 40, kCmdJustLeft = 41, kCmdJustCentre = 42;
constexpr int32_t kCmdBorder = 5000, kCmdTransparent = 5100;
// These ids are compared with the high half of a negated menu command in DoTextCommand, and also
// name the menus to look up.
constexpr int16_t kFontMenu = 10, kSizeMenu = 11;
constexpr int16_t kFirstSizeItemPoints = 6;   // item 1 of the Size menu, whatever its text
constexpr int16_t kReportMenu = 70, kWorkShtPaneSettingsTextMenu = 71;
constexpr int16_t kWorkShtPaneSettingsMessageParts = 500, kReportTypeText0 = 109, kReportTypeText1 = 110;

// Treats the byte as a boolean: any nonzero value becomes 0, and 0 becomes 1. A byte holding 2
// therefore goes to 0 and then to 1, never back to 2.
void Flip(uint8_t& b) { b = b != 0 ? 0 : 1; }


// Items are numbered from 1, and null entries are skipped. The search stops at the first selected
// object, and an empty worksheet gives false.
bool AnySelected(CWorkSht* ws) {
    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(ws->objects->NthItem(i)); o != nullptr && o->selected) return true;
    return false;
}

// The initialiser is positional, so the order here must follow the field order of
// TextSettingValues. The casts are needed because braces refuse a narrowing conversion.
TextSettingValues CurrentText(const ModelDocRecord& d) {
    return {d.textFont, static_cast<int16_t>(d.fontMenuPosition), d.textSize, static_cast<int16_t>(d.sizeMenuPosition),
            d.textStyle, d.textJust, d.textBorder, d.textTransparent};
}

}  // namespace

// Returns true when the command belongs to this method, even if the current state means nothing is
// done, and false when it is unknown here or there is no document. The toggle table is tried
// first, then the special settings, then the block markings, then the worksheet actions. A command
// found in an earlier stage never reaches a later one.
Boolean CWorkShtPane::DoSettingCommand(int32_t theCommand) {
    CWorkSht* ws = worksheet;
    CWorkShtDoc* doc = ws != nullptr ? ws->modelDoc : nullptr;
    if (doc == nullptr) return false;
    ModelDocRecord& d = doc->document.doc;
    for (const DocSetting& s : kDocSettings) {
        if (s.command != theCommand) continue;
        // The flip comes before Refresh and SetDirty, so whatever they set off already finds the
        // new value.
        Flip(d.*s.field);
        if (s.effects & kRedraw) Refresh();
        if (s.effects & kDirty) ws->SetDirty();
        return true;
    }
    // These decide further down whether a change of membership shows on screen. The commands that
    // flip the two flags are in the table and have returned by now, so the copies stay current.
    const bool traceMarks = d.showTraceMarks != 0, reportMarks = d.showReportMarks != 0;
    switch (theCommand) {
    case kCmdToolColourOn:
    case kCmdToolColourOff:
        Flip(d.connectionsTakeToolColour);
        ws->SetDirty();
        Refresh();
        return true;
    case kCmdPageBreaks:
        Flip(d.showPageBreaks);
        Refresh();
        ws->SetDirty();
        return true;
    case kCmdShowSimOrder:
        Flip(d.showSimOrder);
        // The order is brought up to date only when its display has just been switched on and no
        // simulation is running. Switching it off needs no such work.
        if (d.showSimOrder != 0 && !gSimulation) ChangedSimOrderOf(ws);
        Refresh();
        ws->SetDirty();
        return true;
    case kCmdLockModel:
        Flip(d.locked);
        ws->SetDirty();
        // Passes on the value after the flip, so the tools follow the state the model has just
        // entered.
        TheWorksheetView().SetToolsLocked(d.locked != 0);
        return true;
    case kCmdNamedSignals:
        Flip(gShowNamedSigs);
        Refresh();
        ws->SetDirty();
        return true;
    case kCmdHideConnections:
        Flip(ws->displayRecord[0]);
        Refresh();
        ws->SetDirty();
        return true;
    // A program-wide flag rather than a byte of the document record, so the model is not marked as
    // changed.
    case kCmdDebugMessages: Flip(gShowDebugMsg); return true;
    case kCmdReportType0: d.reportType = 0; return true;
    case kCmdReportType1: d.reportType = 1; return true;
    case kWorkShtPaneSettingsCmdRightAngle:
    case kWorkShtPaneSettingsCmdStraight: {
        // The work is done on an unsigned copy and stored back signed. Each command sets or clears
        // the bit outright instead of flipping it, so choosing the same style twice leaves it as
        // it is.
        auto word = static_cast<uint32_t>(d.connectionAttributes);
        word = theCommand == kWorkShtPaneSettingsCmdRightAngle ? word | kWorkShtPaneSettingsRightAngleBit : word & ~kWorkShtPaneSettingsRightAngleBit;
        d.connectionAttributes = static_cast<int32_t>(word);
        ws->SetDirty();
        return true;
    }
    default: break;
    }
    // Report and trace membership of blocks.
    struct Marking {
        int32_t command;
        void (*apply)(CWorkSht*);
        // Chooses which marks flag decides on the redraw: reportMarks when true, traceMarks when
        // false.
        bool report;
    };
    static constexpr Marking kMarkings[] = {
        {kCmdTraceAddSelected, TraceAddSelected, false},   {kCmdTraceRemoveSelected, TraceRemoveSelected, false},
        {kCmdTraceRemoveAll, TraceRemoveAll, false},       {kCmdTraceAddAll, TraceAddAll, false},
        {kCmdReportAddSelected, ReportAddSelected, true},  {kCmdReportRemoveSelected, ReportRemoveSelected, true},
        {kCmdReportRemoveAll, ReportRemoveAll, true},      {kCmdReportAddAll, ReportAddAll, true},
    };
    for (const Marking& m : kMarkings) {
        if (m.command != theCommand) continue;
        m.apply(ws);
        // Membership is visible only through its marks, so the pane is redrawn only if marks of
        // that kind are showing. The model is marked as changed either way.
        if (m.report ? reportMarks : traceMarks) Refresh();
        ws->SetDirty();
        return true;
    }
    // What the worksheet does for the selection, or adds.
    switch (theCommand) {
    case kCmdNewSlider:
    case kCmdNewSwitch:
    case kCmdNewMeter:
        // During a simulation or in a locked model the command is still taken as handled, but no
        // control is added.
        if (gSimulation || d.locked != 0) return true;
        ws->NewControl(theCommand);
        CalculateWorksheetBounds();
        ws->SetDirty();
        return true;
    case kCmdOpenNotebook:
    case kCmdOpenNotebookToo: ws->OpenNotebook(theCommand, false); return true;
    case kCmdDebugSelected: ws->OpenSelectedDebuggingWindows(); return true;
    case kWorkShtPaneSettingsCmdGetInfo: ws->GetInfoSelected(); return true;
    case kCmdFindBlocks: FindBlocks(); return true;
    case kWorkShtPaneSettingsCmdFindAgain: FindBlocksAgain(); return true;
    case kCmdOpenStructures:
    case kCmdOpenStructuresToo: ws->OpenSelectedStructures(); return true;
    default: return false;
    }
}

// Brings the selection into view only if it lies wholly outside the visible area less a margin;
// any overlap with that area leaves the view where it is. An empty selection rectangle also does
// nothing.
void CWorkShtPane::ScrollToSelection() {
    if (worksheet == nullptr) return;
    Rect selected{};
    worksheet->GetSizeRect(&selected, true, printing);
    if (EmptyRect(&selected)) return;
    constexpr int16_t kMargin = 30;
    const Rect inside{static_cast<int16_t>(frame.top + kMargin), static_cast<int16_t>(frame.left + kMargin),
                      static_cast<int16_t>(frame.bottom - kMargin), static_cast<int16_t>(frame.right - kMargin)};
    Rect meet{};
    if (SectRect(&selected, &inside, &meet)) return;
    // Places the selection's top left corner about mid-view. With a frame from 0 to 400, inside
    // runs from 30 to 370, half its height is 170, and a selection top of 1000 gives 830. A top of
    // 100 would give -70, which is held at 0.
    const LongPt position{std::max<int32_t>(0, selected.top - (inside.bottom - inside.top) / 2),
                          std::max<int32_t>(0, selected.left - (inside.right - inside.left) / 2)};
    ScrollTo(&position, true);
}

void CWorkShtPane::FindBlocks() {
    auto* find = new CFindBlk;
    find->IFindBlk();
}

// The leading :: picks the global function. Without it the method would call itself without end.
void CWorkShtPane::FindBlocksAgain() { ::FindBlocksAgain(); }

// Needs a worksheet with a document, as neither pointer is tested. The calls made here enable and
// mark items but do not disable them, so an item that should be off must already be off on entry.
void CWorkShtPane::UpdateSettingMenus() {
    CWorkSht* ws = worksheet;
    CWorkShtDoc* doc = ws->modelDoc;
    const ModelDocRecord& d = doc->document.doc;
    CBartender* bar = gBartender;
    const bool locked = d.locked != 0;
    const bool selected = AnySelected(ws);

    if (!gSimulation && !locked) {
        for (int32_t c : {2015, 2070, 1502, 1300, 1200}) bar->EnableCmd(c);   // 1503 waits for the structure window
        for (int32_t c : {kCmdNewSlider, kCmdNewSwitch, kCmdNewMeter}) bar->EnableCmd(c);
        // The two items share one byte and are marked oppositely, so exactly one of them carries
        // the mark.
        bar->CheckMarkCmd(kCmdToolColourOn, d.connectionsTakeToolColour != 0);
        bar->CheckMarkCmd(kCmdToolColourOff, d.connectionsTakeToolColour == 0);
        bar->EnableMenu(kWorkShtPaneSettingsTextMenu);
        if (selected)
            for (int32_t c : {kCmdOpenStructures, kCmdOpenStructuresToo, kCmdReportAddSelected,
                              kCmdReportRemoveSelected, kCmdTraceAddSelected, kCmdTraceRemoveSelected})
                bar->EnableCmd(c);
    }
    if (!gSimulation) {
        for (int32_t c : {2050, kCmdReportRemoveAll, kCmdReportAddAll, kCmdReportTypeName, kCmdReportType0,
                          kCmdReportType1, 2040, kCmdTraceRemoveAll, kCmdTraceAddAll, 2054, 2044})
            bar->EnableCmd(c);
        bar->EnableMenu(kReportMenu);
        bar->CheckMarkCmd(kCmdReportType0, d.reportType == 0);
        bar->CheckMarkCmd(kCmdReportType1, d.reportType != 0);
        Str255 text;
        GetIndString(text, kWorkShtPaneSettingsMessageParts, d.reportType == 0 ? kReportTypeText0 : kReportTypeText1);
        // The first byte of a Pascal string is its length, so when no text was found the item
        // keeps the wording it has.
        if (text[0] != 0) bar->SetCmdText(kCmdReportTypeName, text);
    }
    if (selected) {
        bar->EnableCmd(kCmdDebugSelected);
        bar->EnableCmd(kWorkShtPaneSettingsCmdGetInfo);
    }
    // Enabled whatever the lock or simulation state. The lock command has to be among them, or a
    // locked model could not be unlocked from the menu.
    for (int32_t c : {kCmdImportDXF, kCmdLockModel, kCmdOpenNotebook, kCmdOpenNotebookToo, kCmdFindBlocks})
        bar->EnableCmd(c);
    ws->NotebookMenuUpdate();
    if (gFindWhich != 0) bar->EnableCmd(kWorkShtPaneSettingsCmdFindAgain);

    // The inequality turns the mark round for kMarkedWhenOff. With snapToGridOff at 0 the test is
    // false != true, so the item is marked; at 1 it is true != true, so it is not.
    for (const DocSetting& s : kDocSettings)
        bar->CheckMarkCmd(s.command, ((d.*s.field) != 0) != ((s.effects & kMarkedWhenOff) != 0));
    bar->CheckMarkCmd(kCmdLockModel, locked);
    bar->CheckMarkCmd(kCmdHideConnections, ws->ConnectionsHidden());
    bar->CheckMarkCmd(kCmdNamedSignals, gShowNamedSigs);
    bar->CheckMarkCmd(kCmdShowSimOrder, d.showSimOrder != 0);
    bar->CheckMarkCmd(kCmdDebugMessages, gShowDebugMsg);
    if (!locked)
        for (int32_t c : {2025, kCmdShowSimOrder, kCmdNamedSignals, kCmdHideConnections, 2049, kCmdDebugMessages})
            bar->EnableCmd(c);
    // The page break item is enabled and marked only when the document has a printer object.
    if (doc->printer != nullptr) {
        bar->EnableCmd(kCmdPageBreaks);
        bar->CheckMarkCmd(kCmdPageBreaks, d.showPageBreaks != 0);
    }
    bar->EnableCmd(kCmdFindNext);
    bar->EnableCmd(kCmdBorder);
}

// --- Text -----------------------------------------------------------------------------------

void CWorkShtPane::ChangeTextSetting(int16_t kind, const TextSettingValues& v) {
    // Every text change comes through here with a full set of values, of which the caller has
    // altered those that belong to kind. The task is set up before the record is overwritten, so
    // the document still holds the old settings at that point, and it is handed to the supervisor
    // once the new ones are in. Record and globals are assigned together to keep them equal.
    CWorkShtDoc* doc = worksheet->modelDoc;
    CTextTask* task = new CTextTask;
    task->ITextTask(kind, doc);
    ModelDocRecord& d = doc->document.doc;
    d.textFont = gFontNum = v.font;
    d.fontMenuPosition = gFontItem = v.fontItem;
    d.textSize = gFontSize = v.size;
    d.sizeMenuPosition = gSizeItem = v.sizeItem;
    d.textStyle = gFontStyle = v.style;
    d.textJust = gFontJust = v.just;
    d.textBorder = gFontBorder = v.border;
    d.textTransparent = gFontTransparent = v.transparent;
    GetSupervisor()->Notify(task);
}

Boolean CWorkShtPane::DoTextCommand(int32_t theCommand) {
    // A menu choice arrives as a negative number with the menu id in the high 16 bits and the item
    // in the low 16. Item 3 of the Font menu is -(10 * 65536 + 3) = -655363; negated and split, it
    // gives 10 and 3 again.
    const bool menuItem = theCommand < 0;
    const int16_t menu = menuItem ? static_cast<int16_t>(-theCommand >> 16) : 0;
    const int16_t item = menuItem ? static_cast<int16_t>(-theCommand & 0xFFFF) : 0;
    const bool textCommand = (menuItem && (menu == kFontMenu || menu == kSizeMenu)) ||
                             (theCommand >= kCmdPlain && theCommand <= kCmdLastStyle) ||
                             (theCommand >= kCmdJustRight && theCommand <= kCmdJustCentre) ||
                             theCommand == kOtherSizeCommand || theCommand == kCmdBorder ||
                             theCommand == kCmdTransparent;
    // False is kept for commands that are not text commands. From here on each path returns true,
    // including those that change nothing.
    if (!textCommand) return false;
    // Text commands are the pane's only while it is the gopher (no text being edited).
    if (gGopher != this || worksheet == nullptr || worksheet->modelDoc == nullptr) return true;
    // Starts from the document's present settings, so the fields a command does not touch are
    // written back unchanged.
    TextSettingValues v = CurrentText(worksheet->modelDoc->document.doc);
    int16_t kind = 0;
    MenuHandle chosenMenu = menuItem ? gBartender->FindMacMenu(menu) : nullptr;
    if (menuItem && chosenMenu == nullptr) return true;
    if (menuItem && menu == kFontMenu) {
        Str255 name;
        GetMenuItemText(chosenMenu, item, name);
        GetFontNumber(name, &v.font);
        adjustRealFont(v.font);
        v.fontItem = item;
        kind = kTextFontTask;
    } else if (menuItem) {
        if (item == 1) {
            v.size = kFirstSizeItemPoints;
        } else {
            Str255 text;
            GetMenuItemText(chosenMenu, item, text);
            int32_t points = 0;
            StringToNum(text, &points);
            v.size = static_cast<int16_t>(points);
        }
        v.sizeItem = item;
        kind = kTextSizeTask;
    } else if (theCommand == kCmdPlain) {
        v.style = 0;
        kind = kTextStyleTask;
    } else if (theCommand <= kCmdLastStyle && theCommand >= kCmdFirstStyle) {
        // The exclusive or toggles one style bit and keeps the rest. Command 33 has the mask 1 <<
        // 2 = 4, so style 1 becomes 5, and choosing it again gives 1.
        v.style = static_cast<uint8_t>(v.style ^ (1u << (theCommand - kCmdFirstStyle)));
        kind = kTextStyleTask;
    } else if (theCommand >= kCmdJustRight && theCommand <= kCmdJustCentre) {
        v.just = static_cast<int16_t>(theCommand - kCmdJustLeft);   // -1 right, 0 left, 1 centre
        kind = kTextJustTask;
    } else if (theCommand == kOtherSizeCommand) {
        // A false result ends the command with the settings untouched. Otherwise the size and its
        // menu position are picked up from the globals.
        if (!textOtherSize(true)) return true;
        v.size = gFontSize;
        v.sizeItem = gSizeItem;
        kind = kTextSizeTask;
    } else if (theCommand == kCmdBorder) {
        // Drawing objects with a border take it first; with none selected it is the text's.
        if (ToggleDrawingBorders()) return true;
        v.border = v.border != 0 ? 0 : 1;
        kind = kTextBorderTask;
    } else {
        v.transparent = v.transparent != 0 ? 0 : 1;
        kind = kTextTransparencyTask;
    }
    ChangeTextSetting(kind, v);
    return true;
}

// Flips the border of each selected rectangle, round rectangle, oval and polygon, and tells the
// caller whether there was one. On false, DoTextCommand applies the border command to the text
// setting instead. Objects flip one by one, so a mixed selection stays mixed.
Boolean CWorkShtPane::ToggleDrawingBorders() {
    CDrawList* list = worksheet->drawList;
    if (list == nullptr) return false;
    // The global scale is set to the worksheet's while the objects refresh their bounds, and must
    // be put back on the way out because other code shares it.
    const int16_t saved = gCurrentScale;
    gCurrentScale = worksheet->GetScale();
    bool any = false;
    for (int32_t i = 1; i <= list->GetNumItems(); ++i) {
        CDrawObj* d = list->ObjectAt(i);
        if (!d->selected || (d->kind != kDrawRect && d->kind != kDrawRndRect && d->kind != kDrawOval && d->kind != kDrawPoly))
            continue;
        d->variant = d->variant != 0 ? 0 : 1;
        d->RefreshBounds(4);
        any = true;
    }
    gCurrentScale = saved;
    if (any) worksheet->SetDirty();
    return any;
}

// Shows the document's text settings in the menus. It relies on a worksheet with a document, as
// neither is tested. The text items are touched only while the pane is the gopher, matching the
// condition under which DoTextCommand acts.
void CWorkShtPane::UpdateTextMenus() {
    const ModelDocRecord& d = worksheet->modelDoc->document.doc;
    CBartender* bar = gBartender;
    if (gGopher == this) {
        bar->EnableMenu(kFontMenu);
        bar->EnableMenu(kSizeMenu);
        // The mark goes by stored item position, not by font name, and the loop also clears the
        // mark on the other items.
        if (MenuHandle fonts = bar->FindMacMenu(kFontMenu))
            for (int16_t i = 1; i <= CountMItems(fonts); ++i) CheckItem(fonts, i, i == d.fontMenuPosition);
        if (MenuHandle sizes = bar->FindMacMenu(kSizeMenu))
            for (int16_t i = 1; i <= CountMItems(sizes); ++i) CheckItem(sizes, i, i == d.sizeMenuPosition);
        bar->CheckMarkCmd(kCmdPlain, d.textStyle == 0);
        for (int32_t c = kCmdFirstStyle; c <= kCmdLastStyle; ++c)
            bar->CheckMarkCmd(c, (d.textStyle & (1u << (c - kCmdFirstStyle))) != 0);
        bar->CheckMarkCmd(kCmdJustRight, d.textJust == -1);
        bar->CheckMarkCmd(kCmdJustCentre, d.textJust == 1);
        // Left is the fallback: any value other than -1 and 1 marks it, so one of the three items
        // is always marked.
        bar->CheckMarkCmd(kCmdJustLeft, d.textJust != -1 && d.textJust != 1);
        bar->CheckMarkCmd(kCmdBorder, d.textBorder != 0);
        bar->CheckMarkCmd(kCmdTransparent, d.textTransparent != 0);
    }
    // The last selected drawing object shows whether it draws its border.
    if (CDrawList* list = worksheet->drawList)
        for (int32_t i = 1; i <= list->GetNumItems(); ++i)
            if (list->ObjectAt(i)->selected) bar->CheckMarkCmd(kCmdBorder, list->ObjectAt(i)->variant == 0);
}
