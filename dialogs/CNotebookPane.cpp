// dialogs/CNotebookPane.cpp
#include "dialogs/CNotebookPane.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "dialogs/ClonePanes.h"
#include "dialogs/WorksheetCloneEditing.h"
#include "draw/CDrawList.h"
#include "modelwindow/CTextTask.h"
#include "shell/FontSizes.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/utilities/NumberStrings.h"
#include "framework/core/ToolboxUtils.h"
#include "shell/TextSettings.h"
#include "draw/CDrawObj.h"
#include "draw/DrawTasks.h"
#include "draw/DrawTools.h"
#include "framework/core/CTask.h"
#include "toolbox/scrap/Scrap.h"
#include "framework/core/Failure.h"
#include "framework/core/CList.h"
#include "framework/text/CClipboard.h"
#include "model/worksheet/CloneRecords.h"
#include "shell/ScrapItems.h"
#include "toolbox/memory/Memory.h"
#include "framework/text/RightClickPopup.h"
#include "toolbox/events/Events.h"
#include "toolbox/resources/Resources.h"
#include "framework/menus/CBartender.h"
#include "framework/views/CView.h"
#include "framework/windows/CWindow.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CNotebook.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CloneClientList.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/ErrorAlert.h"
#include "shell/Scaling.h"
#include "shell/host/SystemColors.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Runs the notebook's page, a canvas on which clone panes lie over a list of drawing objects, each
// kind with its own selection. The current tool decides which kind a click, a move or a command
// works on, and tool 3 works on both. Cut, Copy, Paste, Clear and Duplicate run inside Guarded,
// which reports a failure; changes mark the model's worksheet dirty and hand an undo task to the
// supervisor. The page has no fixed length: GetNotebookSize measures the contents and
// RefreshLongRect stretches the bounds to suit.
DEFINE_CLASS_INFO(CNotebookPane, CBreakDlgPane)

namespace {
constexpr int16_t kNotebookPaneArrowTool = 1;
constexpr int16_t kNotebookPaneShiftModifier = 0x0200, kNotebookPaneCmdModifier = 0x0100;
constexpr Byte kForwardDeleteKey = 0x75;
constexpr Byte kLeftArrowKey = 0x7B, kRightArrowKey = 0x7C, kDownArrowKey = 0x7D, kUpArrowKey = 0x7E;
constexpr unsigned char kNotebookPaneBackspace = 8;
constexpr int32_t kNotebookPaneCmdCut = 18, kNotebookPaneCmdCopy = 19, kNotebookPaneCmdPaste = 20, kCmdDuplicate = 2013;
constexpr int16_t kUndoDrawPaste = 17, kUndoDrawDuplicate = 36;
constexpr int16_t kCopyFailedMessage = 18, kPasteFailedMessage = 73, kPasteFailedWithMessage = 84,
                  kCutFailedMessage = 16;
constexpr int16_t kPasteStep = 8, kPasteInset = 20;
constexpr int32_t kNotebookPaneCmdClear = 21, kNotebookPaneCmdSelectAll = 23, kNotebookPaneCmdNotebook = 1401, kNotebookPaneCmdNotebookToo = 1402,
                  kNotebookPaneCmdPrintWindow = 9009, kNotebookPaneCmdPrintOther = 9011;
constexpr int32_t kIdleTicks = 20;
// What the model's worksheet shows; the notebook's document passes them on to the model
// window's pane, which carries them out.
constexpr int32_t kNotebookPaneCmdBlockNumbers = 2025, kNotebookPaneCmdSimOrder = 2018, kNotebookPaneCmdNamedSignals = 2011,
                  kNotebookPaneCmdHideConnections = 2012;
constexpr int16_t kClearFailedMessage = 91;
constexpr int16_t kToolsMenu = 102;
// The text commands, applied to the model document's text settings.
constexpr int32_t kCmdPlain = 30, kCmdFirstStyle = 31, kCmdLastStyle = 37;
constexpr int32_t kCmdJustRight = 40, kCmdJustLeft = 41, kCmdJustCentre = 42;
constexpr int32_t kCmdOtherSize = 3000, kCmdBorder = 5000, kCmdTransparent = 5100;
constexpr int16_t kFontMenu = 10, kSizeMenu = 11, kTextMenu = 71;
constexpr int16_t kFirstSizeItemPoints = 6;
constexpr int16_t kBoundsSlack = 40;
constexpr int16_t kSamePartDistance = 5;
// Printing leaves room above the page's contents for the header.
constexpr int16_t kPrintLeft = 1, kPrintTop = 17;
constexpr int16_t kDialogCursorID = 132;

constexpr int16_t kNotebookPaneRightButtonModifier = 0x1000;
constexpr EventMask kNotebookPaneAllButDiskEvents = 0xFF7F;
// The right-click menus (list 144): a drawing object's, with one or several selected; the
// page's, by whether the clipboard holds a picture and whether the clone tool is current.
constexpr int16_t kNotebookPaneRightClickMenus = 144;
constexpr int16_t kDrawingMenuOne = 16, kDrawingMenuMany = 17;
constexpr int16_t kPageMenuPicture = 18, kPageMenu = 19, kPageMenuClonesPicture = 52, kPageMenuClones = 53;
constexpr int16_t kSendToBackItem = 7, kBringToFrontItem = 8;

// Tool 3 passes both this test and DrawingsTool, which is how one drag moves clones and drawings
// together.
bool ClonesTool() { return gDrawTool == kCloneTool || gDrawTool == kMoveResizeTool; }
// Tools 1, 2 and 3 work on the drawing objects.
bool DrawingsTool() { return gDrawTool >= kToolBlockArrow && gDrawTool <= kToolBothArrow; }
// Tools that make a new drawing object.
bool MakingTool() {
    // The clone tool and the connector tools also lie above tool 3 but make no drawing object, so
    // they are taken out by name.
    return gDrawTool > kToolBothArrow && gDrawTool != kCloneTool &&
           !(gDrawTool >= kToolFirstConnector && gDrawTool <= kToolLastConnector);
}
}  // namespace

void CNotebookPane::INotebookPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                                  int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                                  CNotebook* aNotebook) {
    IBreakDlgPane(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing,
                  aNotebook->itsWorkSht);
    itsNotebook = aNotebook;
    titleReserve = false;
    rubberBandAlways = true;
    showResizeHandles = true;
    // Records may still name panes of an earlier window; they are cleared before new panes are
    // built for this one.
    ClearClientPanes(aNotebook->cloneList);
}

void CNotebookPane::MarkChanged() {
    // The notebook keeps no changed flag of its own, so its edits count as changes to the model.
    if (itsWorkSht != nullptr) itsWorkSht->SetDirty();
}

void CNotebookPane::GetNotebookSize(int32_t* width, int32_t* height) {
    Rect all{0, 0, 0, 0};
    if (itsNotebook != nullptr && itsNotebook->drawList != nullptr && itsNotebook->drawList->GetNumItems() > 0)
        itsNotebook->drawList->GetSizeRect(&all, false, printing);
    // The first rectangle replaces an empty one instead of being joined to it.
    auto include = [&all](const Rect& r) {
        if (EmptyRect(&all)) all = r;
        else UnionRect(&all, &r, &all);
    };
    for (int32_t i = 1; subviews != nullptr && i <= subviews->GetNumItems(); ++i) {
        auto* view = static_cast<CView*>(subviews->NthItem(i));
        // Hidden views do not lengthen the page.
        if (!member(view, CPane) || !view->visible) continue;
        auto* pane = static_cast<CPane*>(view);
        LongRect f = pane->frame;
        pane->FrameToEnclR(&f);
        // A pane placed above or left of the page's origin is skipped; it takes no room on the
        // page.
        if (f.top < 0 || f.left < 0) continue;
        Rect r{static_cast<int16_t>(f.top), static_cast<int16_t>(f.left), static_cast<int16_t>(f.bottom),
               static_cast<int16_t>(f.right)};
        // A border is drawn one pixel outside the frame and has to be counted with it.
        if (pane->GetBorder() != nullptr) MacInsetRect(&r, -1, -1);
        include(r);
    }
    // One pixel of margin: a bordered pane whose right edge is 300 counts as 301 and gives a width
    // of 302. An empty page comes out as 1 by 1.
    MacInsetRect(&all, -1, -1);
    *width = all.right;
    *height = all.bottom;
}

void CNotebookPane::GetPaneSize(int32_t* width, int32_t* height) { GetNotebookSize(width, height); }

void CNotebookPane::RefreshLongRect(const LongRect* area) {
    int32_t w = 0, v = 0;
    GetNotebookSize(&w, &v);
    const int32_t h = frame.bottom - frame.top;
    // With 400 visible and contents 1000 deep the bounds become 1360, so the last contents can
    // scroll to 40 below the top. A nearly empty page gets 440, the least that still scrolls.
    const int32_t wanted = std::max(v + h - kBoundsSlack, h + kBoundsSlack);
    // Below the limit the page may grow freely. At or past it the page may still shrink, or grow
    // by up to 40, and a larger step brings the alert and leaves the bounds alone.
    if (bounds.bottom < kNotebookBoundsLimit || wanted <= bounds.bottom + kBoundsSlack) {
        LongRect b = bounds;
        b.bottom = wanted;
        SetBounds(&b);
    } else {
        error(kNotebookTooLongMessage, reinterpret_cast<const unsigned char*>(""), false);
    }
    CBreakDlgPane::RefreshLongRect(area);
}

void CNotebookPane::Draw(Rect* area) {
    // Paper gets a white ground and no page-break lines; the screen gets the system's window
    // colour.
    if (printing) BackColor(whiteColor);
    else SetBackgroundToWindowsSystemColor(3);
    EraseRect(area);
    // The order sets what lies on top: drawings over the erased ground, then the page breaks, then
    // the canvas's own drawing.
    if (CDrawList* draws = Draws()) draws->DrawObjects(area, !printing, false);
    if (!printing) DrawPageBreaks();
    CKorvanDlgPane::Draw(area);
}

void CNotebookPane::Dawdle(int32_t* maxSleep) {
    CKorvanDlgPane::Dawdle(maxSleep);
    // While polyPoints is set a polygon is still being drawn, and it needs idle time to follow the
    // mouse. The sleep is then set to 20 ticks, a third of a second, whatever the inherited call
    // asked for.
    if (CDrawList* draws = Draws(); draws != nullptr && draws->polyPoints != nullptr) draws->DawdlePoly();
    *maxSleep = kIdleTicks;
}

void CNotebookPane::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    BecomeGopher(true);
    Prepare();
    CWorkShtDoc* model = itsWorkSht != nullptr ? itsWorkSht->modelDoc : nullptr;
    // The page has already become the gopher here, so a click during a simulation or in a locked
    // model still takes the keyboard but changes nothing.
    if (gSimulation || (model != nullptr && model->document.doc.locked != 0)) return;
    // PastePoint starts from this point.
    lastClickPt = hitPt;
    CDrawList* draws = Draws();
    // Kept in a local so that the tests after the click use the tool the click was made with.
    const int16_t tool = gDrawTool;
    Boolean changed = false;
    CDrawObj* made = nullptr;
    // The drawing list takes the whole click when a tool makes an object, or on a double click
    // with tools 1 to 3. No right-click menu follows such a click.
    const bool drawListClick = draws != nullptr && ((gClicks > 1 && DrawingsTool()) || MakingTool());
    if (drawListClick) {
        changed = draws->DoTheClick(hitPt, modifierKeys, when, &made);
    } else if (CDrawObj* hit = draws != nullptr && tool == kToolBothArrow && selection->GetNumItems() > 0
                                   ? draws->WhatObjectHit(hitPt)
                                   : nullptr) {
        // With clones selected the drawing joins them, and both move together.
        const bool shift = (modifierKeys & kNotebookPaneShiftModifier) != 0;
        // A plain press on a drawing that is already selected keeps the whole selection, so the
        // group can be dragged. On an unselected drawing it first drops both selections.
        if (!shift && !hit->IsSelected()) UnselectAll();
        if (shift && hit->IsSelected()) hit->UnselectDrwObj(true);
        else hit->SelectDrwObj(true, false);
        // Selecting objects one by one leaves the list's count behind, so it is taken again.
        draws->SetNumSelected();
        MoveSelection(hitPt);
    } else if (draws != nullptr && (tool == kToolBlockArrow || tool == kToolBothArrow) &&
               draws->WhatObjectHit(hitPt) != nullptr) {
        // The drawing object takes the click; the clones let go unless Shift adds to both.
        if ((modifierKeys & kNotebookPaneShiftModifier) == 0 && selection->GetNumItems() > 0) SelectObject(nullptr);
        CDrawObj* hit = nullptr;
        changed = draws->DoClickObj(hitPt, modifierKeys, when, &hit);
    } else {
        // The drawing arrow is missing from the branch above, so its single clicks come here
        // whether or not they hit an object.
        if (draws != nullptr && tool == kToolDrawArrow) {
            changed = draws->DoTheClick(hitPt, modifierKeys, when, &made);
        } else {
            // Only tools 1 to 3 let go of the drawings on a plain click; under the clone tool
            // their selection is left as it is.
            if (draws != nullptr && (modifierKeys & kNotebookPaneShiftModifier) == 0 && DrawingsTool()) draws->UnselectAll();
            CKorvanDlgPane::DoClick(hitPt, modifierKeys, when);
        }
    }
    if ((modifierKeys & kNotebookPaneRightButtonModifier) != 0 && !drawListClick) {
        // Looked up afresh, because the click may have moved or changed what lies there. With
        // tools other than 1 and 3 it is null, and the page's menu appears.
        CDrawObj* under = draws != nullptr && (tool == kToolBlockArrow || tool == kToolBothArrow)
                              ? draws->WhatObjectHit(hitPt)
                              : nullptr;
        // The click may have taken the object out of its list (a text opened for editing).
        if (under != nullptr && draws->FindIndex(under) != 0) DrawingMenu(under);
        else if (under == nullptr) BackgroundMenu();
        // Clicks and keys that queued up while the menu was open are dropped, so they do not act
        // on the page; disk events are kept.
        FlushEvents(kNotebookPaneAllButDiskEvents, 0);
    }
    if (changed || made != nullptr) MarkChanged();
    // These tools stay chosen for repeated use, and the shuffle tool only if it changed something.
    // After a click with another tool both the global and the tool palette go back to the arrow.
    const bool keepTool = tool == kMoveResizeTool || tool == kToolPoly || tool == kCloneTool ||
                          tool == kToolBlockArrow || (tool == kToolShuffle && changed);
    if (!keepTool) {
        gDrawTool = kToolBlockArrow;
        TheWorksheetView().SelectTool(kNotebookPaneArrowTool);
    }
    Refresh();
}

void CNotebookPane::DispatchClick(EventRecord* macEvent) {
    // The right button always brings the page's or the item's own menu, whatever the tool.
    if ((macEvent->modifiers & kNotebookPaneRightButtonModifier) != 0) {
        // Calls CPanorama directly, past the canvas's own routing, which could send the click to
        // an item's block instead.
        CPanorama::DispatchClick(macEvent);
        return;
    }
    CKorvanDlgPane::DispatchClick(macEvent);
}

int16_t CNotebookPane::ShowMenu(int16_t entries) {
    Str255 items;
    GetIndString(items, kNotebookPaneRightClickMenus, entries);
    // The result is the number of the chosen item, counted from 1 to match the callers' case
    // labels; other values fall through to their default and do nothing.
    return RightClickPopup(items);
}

void CNotebookPane::DrawingMenu(CDrawObj* hit) {
    CDrawList* draws = Draws();
    // SetNumSelected recounts and returns the count, so the menu fits the selection as the click
    // left it.
    const int16_t chosen = ShowMenu(draws->SetNumSelected() == 1 ? kDrawingMenuOne : kDrawingMenuMany);
    switch (chosen) {
    case 1: DoCommand(kNotebookPaneCmdCut); break;
    case 2: DoCommand(kNotebookPaneCmdCopy); break;
    case 3: DoCommand(kNotebookPaneCmdClear); break;
    case 4: DoCommand(kCmdDuplicate); break;
    case 5: DoCommand(kNotebookPaneCmdSelectAll); break;
    case kSendToBackItem:
    case kBringToFrontItem:
        // The list is ordered from back to front: among 5 objects, Send to Back moves the object
        // to index 1 and Bring to Front to index 5.
        draws->MoveToIndex(hit, chosen == kSendToBackItem ? 1 : draws->GetNumItems());
        Prepare();
        hit->RefreshBounds(0);
        MarkChanged();
        break;
    default: break;
    }
}

void CNotebookPane::BackgroundMenu() {
    int32_t offset = 0;
    // With a null handle GetScrap copies nothing and only returns the length of the data, or a
    // negative error when the clipboard holds no picture.
    const bool picture = GetScrap(nullptr, 'PICT', &offset) > 0;
    const bool clones = gDrawTool == kCloneTool;
    const int16_t entries = picture ? (clones ? kPageMenuClonesPicture : kPageMenuPicture)
                                    : (clones ? kPageMenuClones : kPageMenu);
    switch (ShowMenu(entries)) {
    case 1: DoCommand(kNotebookPaneCmdPaste); break;
    case 2: DoCommand(kNotebookPaneCmdSelectAll); break;
    case 4:
        gDrawTool = kToolBlockArrow;
        TheWorksheetView().SelectTool(kNotebookPaneArrowTool);
        // A negative command packs the menu in the high word and the item in the low word, here
        // -6684673 for item 1 of menu 102. DoCommand unpacks it and drops the clone selection, as
        // if the arrow had been picked in the Tools menu.
        DoCommand(-(static_cast<int32_t>(kToolsMenu) * 65536 + 1));
        break;
    default: break;
    }
}

Boolean CNotebookPane::HitSamePart(Point a, Point b) {
    // The horizontal and vertical distances are added: points 2 apart each way give 4 and count as
    // the same part, while 3 and 2 give 5 and do not.
    return std::abs(a.v - b.v) + std::abs(a.h - b.h) < kSamePartDistance;
}

void CNotebookPane::AdjustCursor(Point where, RgnHandle mouseRgn) {
    // Under the clone tool the drawings get no say in the cursor, since a click there does not act
    // on them.
    if (CDrawList* draws = Draws(); draws != nullptr && gDrawTool != kCloneTool && draws->AdjustTheCursor(where, mouseRgn))
        return;
    if (gDrawTool == kCloneTool) {
        // Both the handle and what it points to are tested, as a purged resource leaves an empty
        // handle. Without the cursor the inherited choice applies.
        if (CursHandle cursor = MacGetCursor(kDialogCursorID); cursor != nullptr && *cursor != nullptr) {
            SetCursor(*cursor);
            return;
        }
    }
    CBreakDlgPane::AdjustCursor(where, mouseRgn);
}

RgnHandle CNotebookPane::GetSelectedRgn(Point where) {
    // The caller owns the returned region and must dispose of it. When the tool works on neither
    // kind, or nothing is selected, it is empty rather than null.
    RgnHandle rgn = ClonesTool() ? MakeSelectedRgn(false) : NewRgn();
    if (CDrawList* draws = Draws(); draws != nullptr && DrawingsTool()) {
        RgnHandle drawn = draws->GetSelectedRgn(where);
        UnionRgn(rgn, drawn, rgn);
        DisposeRgn(drawn);
    }
    return rgn;
}

void CNotebookPane::MoveSelectedObjs(Point from, Point to) {
    // The drag is measured on the screen, so the distance is scaled back to page units before it
    // is applied to drawings and clones alike.
    const int32_t dh = InverseScaleWValue(to.h - from.h), dv = InverseScaleWValue(to.v - from.v);
    if (CDrawList* draws = Draws(); draws != nullptr && DrawingsTool())
        for (int32_t i = 1; i <= draws->GetNumItems(); ++i)
            if (draws->ObjectAt(i)->selected)
                draws->ObjectAt(i)->MoveObject(static_cast<int16_t>(dh), static_cast<int16_t>(dv), true);
    if (!ClonesTool()) return;
    for (int32_t i = 1; i <= selection->GetNumItems(); ++i) {
        auto* view = static_cast<CView*>(selection->NthItem(i));
        if (!member(view, CPane)) continue;
        auto* pane = static_cast<CPane*>(view);
        // Refreshed before the move as well, so that the place the clone leaves is redrawn.
        pane->Refresh();
        pane->Offset(dh, dv, true);
        // The clone's record must follow its pane, because the next window builds the panes from
        // the records.
        ReviseClient(itsNotebook->cloneList, pane);
    }
}

// Gives the address of the notebook's own field, so code that replaces the handle updates the
// notebook too.
Handle* CNotebookPane::ClientList() { return itsNotebook != nullptr ? &itsNotebook->cloneList : nullptr; }

// Only the page's own drawings count: a move on the page never takes the model window's
// selection along, so a block selected there leaves a corner press resizing the clone.
Boolean CNotebookPane::OtherObjectsSelected() { return AnyDrawingSelected(); }

void CNotebookPane::SelectAllObjectsInRect(const Rect* r, int16_t modifiers) {
    if ((modifiers & kNotebookPaneShiftModifier) == 0) UnselectAll();
    // Any clearing has been done above, so Shift is forced on here and both calls add to the
    // selection.
    if (editMode) SelectPanesInRect(r, static_cast<int16_t>(modifiers | kNotebookPaneShiftModifier));
    if (CDrawList* draws = Draws(); draws != nullptr && DrawingsTool())
        draws->SelectDrawObjsInRect(r, static_cast<int16_t>(modifiers | kNotebookPaneShiftModifier));
}

void CNotebookPane::UnselectAll() {
    // SelectObject clears the clones only; the drawings keep their own selection and need their
    // own call.
    SelectObject(nullptr);
    if (CDrawList* draws = Draws()) draws->UnselectAll();
}

Boolean CNotebookPane::DoTextCommand(int32_t theCommand) {
    const bool menuItem = theCommand < 0;
    // Unpacks a negative menu command: -655363 is menu 10, item 3.
    const int16_t menu = menuItem ? static_cast<int16_t>(-theCommand >> 16) : 0;
    const int16_t item = menuItem ? static_cast<int16_t>(-theCommand & 0xFFFF) : 0;
    const bool textCommand = (menuItem && (menu == kFontMenu || menu == kSizeMenu)) ||
                             (theCommand >= kCmdPlain && theCommand <= kCmdLastStyle) ||
                             (theCommand >= kCmdJustRight && theCommand <= kCmdJustCentre) ||
                             theCommand == kCmdOtherSize || theCommand == kCmdBorder || theCommand == kCmdTransparent;
    // False lets DoCommand carry on. From here on the command counts as handled, even when nothing
    // comes of it.
    if (!textCommand) return false;
    CWorkShtDoc* model = itsWorkSht != nullptr ? itsWorkSht->modelDoc : nullptr;
    // The text settings are the page's only while it is the gopher (no clone being typed in).
    if (gGopher != this || model == nullptr) return true;
    // Works on a copy, so a size dialog that is cancelled leaves the model untouched.
    ModelDocRecord d = model->document.doc;
    int16_t kind = 0;
    MenuHandle chosen = menuItem && gBartender != nullptr ? gBartender->FindMacMenu(menu) : nullptr;
    if (menuItem && chosen == nullptr) return true;
    if (menuItem && menu == kFontMenu) {
        Str255 name;
        GetMenuItemText(chosen, item, name);
        // The font is stored by number, and the menu position is kept beside it because
        // UpdateTextMenus ticks the item by position.
        GetFontNumber(name, &d.textFont);
        d.fontMenuPosition = item;
        kind = kTextFontTask;
    } else if (menuItem) {
        // The first size item is set directly to 6 points; for the others the number is read from
        // the item's own text.
        if (item == 1) {
            d.textSize = kFirstSizeItemPoints;
        } else {
            Str255 text;
            GetMenuItemText(chosen, item, text);
            int32_t points = 0;
            StringToNum(text, &points);
            d.textSize = static_cast<int16_t>(points);
        }
        d.sizeMenuPosition = item;
        kind = kTextSizeTask;
    } else if (theCommand == kCmdPlain) {
        d.textStyle = 0;
        kind = kTextStyleTask;
    } else if (theCommand >= kCmdFirstStyle && theCommand <= kCmdLastStyle) {
        // Each style is one bit, switched on and off by its command: 31 flips bit 0, 32 flips bit
        // 1, and choosing the same one again turns it off.
        d.textStyle = static_cast<uint8_t>(d.textStyle ^ (1u << (theCommand - kCmdFirstStyle)));
        kind = kTextStyleTask;
    } else if (theCommand >= kCmdJustRight && theCommand <= kCmdJustCentre) {
        d.textJust = static_cast<int16_t>(theCommand - kCmdJustLeft);   // -1 right, 0 left, 1 centre
        kind = kTextJustTask;
    } else if (theCommand == kCmdOtherSize) {
        // On true, gFontSize and gSizeItem hold the answer.
        if (!textOtherSize(true)) return true;
        d.textSize = gFontSize;
        d.sizeMenuPosition = gSizeItem;
        kind = kTextSizeTask;
    } else if (theCommand == kCmdBorder) {
        d.textBorder = d.textBorder != 0 ? 0 : 1;
        kind = kTextBorderTask;
    } else {
        d.textTransparent = d.textTransparent != 0 ? 0 : 1;
        kind = kTextTransparencyTask;
    }
    MarkChanged();
    auto* task = new CTextTask;
    // The task is set up before the new values are stored below, while the model still holds the
    // old ones that an undo needs.
    task->ITextTask(kind, model);
    // Only the model document takes the new value, not the program's current text.
    ModelDocRecord& live = model->document.doc;
    // Only the text fields are written back. MarkChanged and the task have run since the copy was
    // taken, and storing the whole record could undo what they changed in it.
    live.textFont = d.textFont;
    live.fontMenuPosition = d.fontMenuPosition;
    live.textSize = d.textSize;
    live.sizeMenuPosition = d.sizeMenuPosition;
    live.textStyle = d.textStyle;
    live.textJust = d.textJust;
    live.textBorder = d.textBorder;
    live.textTransparent = d.textTransparent;
    if (CBureaucrat* boss = GetSupervisor()) boss->Notify(task);
    return true;
}

void CNotebookPane::UpdateTextMenus() {
    CWorkShtDoc* model = itsWorkSht != nullptr ? itsWorkSht->modelDoc : nullptr;
    CBartender* bar = gBartender;
    // The same condition as in DoTextCommand: the menus offer these commands only while the page
    // itself would carry them out.
    if (model == nullptr || bar == nullptr || gGopher != this) return;
    const ModelDocRecord& d = model->document.doc;
    bar->EnableMenu(kTextMenu);
    bar->EnableMenu(kFontMenu);
    bar->EnableMenu(kSizeMenu);
    if (MenuHandle fonts = bar->FindMacMenu(kFontMenu))
        for (int16_t i = 1; i <= CountMItems(fonts); ++i) CheckItem(fonts, i, i == d.fontMenuPosition);
    if (MenuHandle sizes = bar->FindMacMenu(kSizeMenu))
        for (int16_t i = 1; i <= CountMItems(sizes); ++i) CheckItem(sizes, i, i == d.sizeMenuPosition);
    for (int32_t c : {kCmdPlain, kCmdJustRight, kCmdJustLeft, kCmdJustCentre, kCmdOtherSize, kCmdBorder, kCmdTransparent})
        bar->EnableCmd(c);
    for (int32_t c = kCmdFirstStyle; c <= kCmdLastStyle; ++c) {
        bar->EnableCmd(c);
        // Uses the same bit for each command as the toggle in DoTextCommand; the two must agree.
        bar->CheckMarkCmd(c, (d.textStyle & (1u << (c - kCmdFirstStyle))) != 0);
    }
    bar->CheckMarkCmd(kCmdPlain, d.textStyle == 0);
    bar->CheckMarkCmd(kCmdJustRight, d.textJust == -1);
    bar->CheckMarkCmd(kCmdJustCentre, d.textJust == 1);
    // A value other than -1 and 1 is shown as left, so one of the three alignments is ticked in
    // every case.
    bar->CheckMarkCmd(kCmdJustLeft, d.textJust != -1 && d.textJust != 1);
    bar->CheckMarkCmd(kCmdBorder, d.textBorder != 0);
    bar->CheckMarkCmd(kCmdTransparent, d.textTransparent != 0);
}

CDrawList* CNotebookPane::Draws() { return itsNotebook != nullptr ? itsNotebook->drawList : nullptr; }

Boolean CNotebookPane::AnyDrawingSelected() {
    CDrawList* draws = Draws();
    // Counts afresh on each call instead of relying on a stored number.
    return draws != nullptr && draws->SetNumSelected() != 0;
}

// The paste point: the last click while it lies in view, stepping on with each paste;
// otherwise just inside the visible area's top-left corner.
Point CNotebookPane::PastePoint() {
    LongRect visible;
    GetAperture(&visible);
    const LongPt last{lastClickPt.v, lastClickPt.h};
    if (last.v >= visible.top && last.v < visible.bottom && last.h >= visible.left && last.h < visible.right) {
        // A click at v 100, h 50 gives pastes at 100, 50, then 108, 58, then 116, 66, so copies do
        // not hide one another. Once the point leaves the view the corner is used, and that does
        // not step.
        const Point at = lastClickPt;
        lastClickPt.v = static_cast<int16_t>(lastClickPt.v + kPasteStep);
        lastClickPt.h = static_cast<int16_t>(lastClickPt.h + kPasteStep);
        return at;
    }
    return Point{static_cast<int16_t>(visible.top + kPasteInset), static_cast<int16_t>(visible.left + kPasteInset)};
}

void CNotebookPane::CopyDrawings() {
    // Callers make sure that a drawing is selected, so the list is not null here.
    CDrawList* draws = Draws();
    // Drops the last undoable task before the clipboard is changed.
    if (CBureaucrat* boss = GetSupervisor()) boss->NotifyClean(nullptr);
    TheNotebookWindows().UpdateClientLists(itsNotebook);
    // Only the selected objects go: a list of them alone is put on the clipboard.
    CDrawList* chosen = new CDrawList;
    // The temporary list gets the document and pane of the real one, but it only borrows the
    // objects.
    chosen->IDrawList(draws->itsDocument, draws->itsPane, nullptr, false);
    // Append is called as CList's own, so the objects are merely listed and not taken over. On a
    // failure the temporary list goes too, and the failure travels on to Guarded.
    TRY {
        for (int32_t i = 1; i <= draws->GetNumItems(); ++i)
            if (draws->ObjectAt(i)->selected) chosen->CList::Append(draws->ObjectAt(i));
        chosen->CopyCmdIcon();
    } CATCH {
        chosen->Dispose();
    } ENDTRY
    chosen->Dispose();   // the objects stay the notebook's
}

// The selected clones with the selected drawings go on the clipboard as one picture of
// them as they print: the records and objects pass through a private scrap that is
// dropped again, since only the picture leaves the notebook.
void CNotebookPane::CopyPicture() {
    if (CBureaucrat* boss = GetSupervisor()) boss->NotifyClean(nullptr);
    TheNotebookWindows().UpdateClientLists(itsNotebook);
    // Empties the real clipboard before the private scrap is swapped in, so the old contents do
    // not stay beside the new picture.
    ZeroScrap();
    Handle savedScrap = gScrapHandle;
    const int32_t savedOffset = gScrapOffset;
    gScrapHandle = NewHandle(0);
    FailNIL(gScrapHandle);
    gScrapOffset = 0;
    Prepare();
    RgnHandle outline = GetSelectedRgn(Point{0, 0});
    // The picture is as large as the outline of the selection, which depends on the current tool
    // through GetSelectedRgn.
    LongRect box{(**outline).rgnBBox.top, (**outline).rgnBBox.left, (**outline).rgnBBox.bottom,
                 (**outline).rgnBBox.right};
    DisposeRgn(outline);
    Rect bounds;
    FrameToQDR(&box, &bounds);
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    // The clip is narrowed before OpenPicture because a picture records the clip it is drawn
    // under.
    ClipRect(&bounds);
    PicHandle picture = OpenPicture(&bounds);
    // Drawings go into the picture before the clones, the order they have on the page. On a
    // failure the picture is closed and killed and the clip and scrap are put back before the
    // failure goes on to Guarded.
    TRY {
        if (CDrawList* draws = Draws()) draws->CopyCmd(true, true);
        CopyClient(nullptr, selection, itsWorkSht, true);
        ClosePicture();
        PutScrap(GetHandleSize(reinterpret_cast<Handle>(picture)), 'PICT', *reinterpret_cast<Handle>(picture));
    } CATCH {
        ClosePicture();
        KillPicture(picture);
        SetClip(savedClip);
        DisposeRgn(savedClip);
        DisposeHandle(gScrapHandle);
        gScrapHandle = savedScrap;
        gScrapOffset = savedOffset;
        CView::ForceNextPrepare();
    } ENDTRY
    KillPicture(picture);
    SetClip(savedClip);
    DisposeRgn(savedClip);
    DisposeHandle(gScrapHandle);
    gScrapHandle = savedScrap;
    gScrapOffset = savedOffset;
    // The clip was changed behind the views' back, so the next Prepare has to set up the port
    // again instead of taking it as ready.
    CView::ForceNextPrepare();
    Refresh();
}

void CNotebookPane::ClearDrawings(int16_t nameIndex) {
    CDrawList* draws = Draws();
    MarkChanged();
    auto* task = new CDrawDelTask;
    // The task is set up before ClearCmd, while the selected objects are still in the list for it
    // to note. The null point tells it apart from a paste.
    task->IDrawDelTask(nameIndex, draws->itsDocument, this, draws, nullptr);
    draws->ClearCmd();
    draws->SetNumSelected();
    if (CBureaucrat* boss = GetSupervisor()) boss->Notify(task);
    Refresh();
}

void CNotebookPane::PasteDrawings(int16_t nameIndex) {
    CDrawList* draws = Draws();
    MarkChanged();
    // Asked for once and used for both the task and the paste, because each call may move the
    // paste point on.
    const Point at = PastePoint();
    auto* task = new CDrawDelTask;
    task->IDrawDelTask(nameIndex, draws->itsDocument, this, draws, &at);
    // Until Notify the supervisor knows nothing of the task, so a failed paste has to dispose of
    // it here; the failure then goes on to Guarded.
    TRY {
        draws->PasteCmdIcon(at);
    } CATCH {
        task->Dispose();
    } ENDTRY
    draws->SetNumSelected();
    if (CBureaucrat* boss = GetSupervisor()) boss->Notify(task);
    Refresh();
}

// An edit command under its failure handler: on a failure the last undoable task goes,
// and the command's message (the failure's own, for a paste that carried one) is shown.
void CNotebookPane::Guarded(int16_t message, const std::function<void()>& command) {
    // NO_PROPAGATE ends the failure here, so callers carry on normally after it. A silent cancel
    // shows no message, and a paste failure with gLastMessage set shows message 84 instead of 73.
    TRY {
        command();
    } CATCH {
        if (CBureaucrat* boss = GetSupervisor()) boss->NotifyClean(nullptr);
        const int16_t shown = message == kPasteFailedMessage && gLastMessage != 0 ? kPasteFailedWithMessage : message;
        if (gLastError != kSilentCancel) error(shown, nullptr, false);
        NO_PROPAGATE;
    } ENDTRY
    Refresh();
}

void CNotebookPane::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    if (theChar == kNotebookPaneBackspace) {
        DoCommand(kNotebookPaneCmdClear);
        return;
    }
    if (keyCode == kForwardDeleteKey) DoCommand(kNotebookPaneCmdClear);
    int16_t dh = 0, dv = 0;
    switch (keyCode) {
    case kLeftArrowKey: dh = -1; break;
    case kRightArrowKey: dh = 1; break;
    case kUpArrowKey: dv = -1; break;
    case kDownArrowKey: dv = 1; break;
    default: break;
    }
    // The arrow keys nudge by one screen pixel, and only while a clone is selected; selected
    // drawings come along when the tool covers them.
    if ((dh != 0 || dv != 0) && selection->GetNumItems() > 0) {
        RgnHandle rgn = GetSelectedRgn(Point{0, 0});
        const Rect box = (**rgn).rgnBBox;
        DisposeRgn(rgn);
        const Point from{box.top, box.left};
        const Point to{static_cast<int16_t>(box.top + dv), static_cast<int16_t>(box.left + dh)};
        // A nudge that would take the outline past the page's top or left edge is ignored: from
        // left 0, the left arrow would give -1.
        if (to.v >= 0 && to.h >= 0) MoveSelectedObjs(from, to);
    }
    MarkChanged();
    CPanorama::DoKeyDown(theChar, keyCode, macEvent);
}

void CNotebookPane::DoAutoKey(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    // With the Command key held, a repeating key does not act again. A missing event counts as one
    // without modifiers.
    if (macEvent == nullptr || (macEvent->modifiers & kNotebookPaneCmdModifier) == 0) DoKeyDown(theChar, keyCode, macEvent);
    CBureaucrat::DoAutoKey(theChar, keyCode, macEvent);
}

void CNotebookPane::DoCommand(int32_t theCommand) {
    if (theCommand >= 0) Prepare();
    // Text commands come first, and a true result ends the command even if no setting was changed.
    if (DoTextCommand(theCommand)) return;
    switch (theCommand) {
    case kNotebookPaneCmdSelectAll:
        // Tool 1 selects the drawings, the clone tool the clones, and tool 3 both.
        if (gDrawTool == kToolBlockArrow || gDrawTool == kMoveResizeTool)
            if (CDrawList* draws = Draws()) draws->SelectAll();
        if (ClonesTool()) SelectAllClones();
        return;
    case kNotebookPaneCmdNotebook:
    case kNotebookPaneCmdNotebookToo:
        if (itsWorkSht != nullptr) itsWorkSht->OpenNotebook(theCommand, false);
        return;
    case kNotebookPaneCmdClear:
        Guarded(kClearFailedMessage, [this] { ClearSelection(kUndoCloneClear); });
        return;
    case kNotebookPaneCmdCopy:
        // Any selected clone makes the copy a picture, with the selected drawings in it. Drawings
        // alone are copied as objects and can be pasted as such.
        Guarded(kCopyFailedMessage, [this] {
            if (selection->GetNumItems() > 0) CopyPicture();
            else if (AnyDrawingSelected()) CopyDrawings();
        });
        if (gClipboard != nullptr) gClipboard->UpdateDisplay();
        return;
    case kNotebookPaneCmdCut:
        // Leaves before MarkChanged, so Cut with nothing selected does not make the model dirty.
        if (selection->GetNumItems() == 0 && !AnyDrawingSelected()) return;
        // The copy runs first: if it fails, the failure skips ClearSelection and nothing is
        // removed.
        Guarded(kCutFailedMessage, [this] {
            MarkChanged();
            if (selection->GetNumItems() > 0) CopyPicture();
            else CopyDrawings();
            ClearSelection(kUndoCloneCut);
        });
        if (gClipboard != nullptr) gClipboard->UpdateDisplay();
        return;
    case kNotebookPaneCmdPaste:
        if (Draws() != nullptr) Guarded(kPasteFailedMessage, [this] { PasteDrawings(kUndoDrawPaste); });
        return;
    case kCmdDuplicate:
        if (!AnyDrawingSelected()) return;
        // Duplicate is a copy followed by a paste, so it replaces the contents of the clipboard. A
        // failure in either half shows the copy message.
        Guarded(kCopyFailedMessage, [this] {
            CopyDrawings();
            PasteDrawings(kUndoDrawDuplicate);
        });
        return;
    default:
        if (CDrawList* draws = Draws(); theCommand < 0 && draws != nullptr) {
            // gDrawTool is read here as the tool already chosen: the arrow lets go of the clones,
            // and the clone tool lets go of the drawings.
            if ((-theCommand) >> 16 == kToolsMenu) {
                BecomeGopher(true);
                if (gDrawTool == kToolBlockArrow) SelectObject(nullptr);
                if (gDrawTool == kCloneTool) draws->UnselectAll();
            }
            // True means the list has dealt with the command, which counts as a change; otherwise
            // the inherited pane gets it.
            if (draws->DoTheCommand(theCommand)) {
                MarkChanged();
                return;
            }
        }
        CBreakDlgPane::DoCommand(theCommand);
    }
}

void CNotebookPane::ClearSelection(int16_t nameIndex) {
    // With no clones selected an ordinary drawing deletion is enough, with its own undo task.
    if (selection->GetNumItems() == 0) {
        if (AnyDrawingSelected()) ClearDrawings(nameIndex);
        return;
    }
    MarkChanged();
    // The drawings go first, under a part of the clones' task, so that one undo and one
    // redo take both.
    CDrawDelTask* drawings = nullptr;
    if (AnyDrawingSelected()) {
        CDrawList* draws = Draws();
        drawings = new CDrawDelTask;
        // Set up before ClearCmd, so the task sees the drawings that are about to go.
        drawings->IDrawDelTask(nameIndex, draws->itsDocument, this, draws, nullptr);
        draws->ClearCmd();
        draws->SetNumSelected();
    }
    auto* task = new CDlgDeleteTask;
    task->IDlgDeleteTask(nameIndex, this, selection, &itsNotebook->cloneList, itsWorkSht, itsNotebook);
    task->itsDrawings = drawings;
    // The clones are deleted here, before the supervisor hears of the task. If that fails, the
    // drawings already removed are put back and the task is disposed of, so a half-done deletion
    // does not remain.
    TRY {
        task->Do();
    } CATCH {
        if (drawings != nullptr) drawings->Undo();   // the drawings come back rather than go with the task
        task->Dispose();
    } ENDTRY
    if (CBureaucrat* boss = GetSupervisor()) boss->Notify(task);
}

void CNotebookPane::UpdateMenus() {
    CBreakDlgPane::UpdateMenus();
    CBartender* bar = gBartender;
    if (bar == nullptr) return;
    if (!gSimulation) UpdateTextMenus();
    if (CDrawList* draws = Draws(); draws != nullptr && !gSimulation) {
        draws->UpdateTheMenus();
        // Duplicate copies drawings only, so selected clones alone do not enable it.
        if (draws->SetNumSelected() == 0) bar->DisableCmd(kCmdDuplicate);
    }
    // Follows the drawing list's own update, so selected clones enable these commands even when no
    // drawing is selected.
    if (!gSimulation && selection->GetNumItems() > 0) {
        bar->EnableCmd(kNotebookPaneCmdClear);
        bar->EnableCmd(kNotebookPaneCmdCut);
        bar->EnableCmd(kNotebookPaneCmdCopy);
    }
    bar->EnableCmd(kNotebookPaneCmdSelectAll);
    if (CWorkShtDoc* model = itsWorkSht != nullptr ? itsWorkSht->modelDoc : nullptr) {
        const ModelDocRecord& d = model->document.doc;
        // Pairs each command with the state its tick shows. These settings belong to the model and
        // not to the page, so they are read afresh each time.
        const std::pair<int32_t, bool> shown[] = {{kNotebookPaneCmdBlockNumbers, d.showBlockNumbers != 0},
                                                  {kNotebookPaneCmdSimOrder, d.showSimOrder != 0},
                                                  {kNotebookPaneCmdNamedSignals, gShowNamedSigs != 0},
                                                  {kNotebookPaneCmdHideConnections, itsWorkSht->ConnectionsHidden()}};
        for (const auto& [command, on] : shown) {
            bar->EnableCmd(command);
            bar->CheckMarkCmd(command, on);
        }
    }
    bar->EnableCmd(kNotebookPaneCmdNotebook);
    bar->EnableCmd(kNotebookPaneCmdNotebookToo);
    if (itsWorkSht != nullptr) itsWorkSht->NotebookMenuUpdate();
    // Comes last, so that neither the inherited update nor the worksheet's leaves these two
    // enabled.
    bar->DisableCmd(kNotebookPaneCmdPrintWindow);
    bar->DisableCmd(kNotebookPaneCmdPrintOther);
}

Boolean CNotebookPane::BecomeGopher(Boolean becoming) {
    const Boolean became = CBureaucrat::BecomeGopher(becoming);
    // If the present gopher refuses to give way, the page is not activated and the caller is told
    // so.
    if (!became) return false;
    if (becoming) Activate();
    return true;
}

void CNotebookPane::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    CPanorama::AboutToPrint(firstPage, lastPage);
    // Printing puts the page at 1, 17, and DonePrinting returns it to 1, 1. The two calls belong
    // together, or the page would stay 16 too low on the screen.
    Place(kPrintLeft, kPrintTop, false);
    printProgress = 0;
}

void CNotebookPane::DonePrinting() {
    CPanorama::DonePrinting();
    Place(kPrintLeft, kPrintLeft, false);
    printProgress = 0;
}
