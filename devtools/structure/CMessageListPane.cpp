// devtools/structure/CMessageListPane.cpp
#include "devtools/structure/CMessageListPane.h"

#include <algorithm>
#include <cstring>

#include "blockcall/BlockMessages.h"
#include "blockcall/GlobalDefs.h"
#include "devtools/driver/Compile.h"
#include "framework/docs/CDocument.h"
#include "framework/controls/CResizeBox.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/Failure.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CClipboard.h"
#include "framework/text/TabText.h"
#include "toolbox/drag/Drag.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

// Lists the message and global names a block's script can use, in one scrolling column, and lets
// the user copy a name or drag it into the source. UpdateDisplay rebuilds a fixed table of Pascal
// strings and styles through AddRow, then tells the grid and scroll pane its new size. Rows count
// from 1, so a selection of 0 means nothing is picked, and drawing, Copy and dragging all index
// the table by row number. Losing the keyboard clears the selection, so Copy and dragging work
// only after a new pick.
DEFINE_CLASS_INFO(CMessageListPane, CGridSelectorFix)

namespace {
constexpr int32_t kMessageListPaneCopy = 19;
constexpr int16_t kMessageListPaneApplFont = 1;
constexpr int16_t kMessageListPaneListTextSize = 9;
constexpr int16_t kMessageListPaneHeldColumn = 5;     // the mouse's column while a row is picked
constexpr int16_t kDragHeight = 60;
const unsigned char kMessageListPaneNoName[1] = {0};
// Its scroll pane's resize box.
constexpr int16_t kResizeMode = 1, kMinHeight = 60, kBottomGap = 60;
}  // namespace

// The scroll pane is made first because the list is then initialised with it as its enclosure. The
// grid starts with placeholder bounds; UpdateDisplay has to run before the list shows rows.
void CMessageListPane::IMessageListPane(int16_t hEncl, int16_t vEncl, int16_t aWidth, int16_t aHeight,
                                        StructurePaneHost* aStructureDoc) {
    structureDoc = aStructureDoc;
    CView* window = structureDoc->ScriptWindow();
    CDocument* doc = structureDoc->ScriptDocument();
    itsScroll = new CScrollPane;
    itsScroll->IScrollPane(window, doc, aWidth, aHeight, hEncl, vEncl, sizFIXEDLEFT, sizELASTIC, true, true, false);
    auto* resize = new CResizeBox;
    resize->IResizeBox(itsScroll, doc, structureDoc->PaneLayout(), itsScroll, kResizeMode, kMinHeight, kBottomGap);
    IGridSelectorFix(itsScroll, doc, 0, 0, sizELASTIC, sizELASTIC, 0, 0, 1, 1, kMessageColumnWidth,
                     kMessageRowHeight);
    // Across, the one wide column scrolls in small steps rather than a column at a time.
    SetScales(kMessageScrollStep, kMessageRowHeight);
    itsScroll->InstallPanorama(this);
    FitToEnclosure(true, true);
    SetGridOn(false);
    wantsClicks = true;
    SetCanBeGopher(true);   // a click in the list gives it the keyboard
}

// Slot 0 is never filled, because the count is raised before it is used as the index. Returns
// false once the table is full, and callers stop adding then.
bool CMessageListPane::AddRow(const unsigned char* name, size_t length, uint8_t style) {
    if (rows >= kMessageListLastRow) return false;
    const int16_t row = ++rows;
    // One length byte and at most 31 characters are kept: a 40-character name is stored as 31
    // followed by its first 31 characters, without notice.
    length = std::min<size_t>(length, 31);
    rowName[row][0] = static_cast<unsigned char>(length);
    if (length > 0) std::memcpy(rowName[row] + 1, name, length);
    rowStyle[row] = style;
    return true;
}

bool CMessageListPane::AddHeading(int16_t index) {
    Str255 text;
    GetIndString(text, kMessageHeadingList, index);
    return AddRow(text + 1, text[0], kHeadingStyle);
}

// Safe to call again: it starts from an empty table, and drops the selection because its row
// number would refer to the old contents.
void CMessageListPane::UpdateDisplay() {
    rows = 0;
    selection = 0;
    Handle msta = structureDoc->DialogItems();
    // The lambda lets a full table end the filling from any depth with a plain return, while the
    // sizing below still runs for the rows that did fit.
    [&] {
        if (!AddHeading(kItemsHeading)) return;
        for (const vorl::DialogItemDescription& item : vorl::ItemsFromMsta(msta)) {
            // Items without a message name get no row, so blank rows serve only as separators
            // between groups.
            if (item.messageName.empty()) continue;
            if (!AddRow(reinterpret_cast<const unsigned char*>(item.messageName.data()), item.messageName.size(),
                        normal))
                return;
        }
        // Without an item list the separator and second heading are left out, and the system
        // message names follow the first heading directly.
        if (msta != nullptr && (!AddRow(kMessageListPaneNoName, 0, normal) || !AddHeading(kMessagesHeading))) return;
        for (const char* name : sysStrs)
            if (!AddRow(reinterpret_cast<const unsigned char*>(name), std::strlen(name), normal)) return;
        if (!AddRow(kMessageListPaneNoName, 0, normal) || !AddHeading(kGlobalsHeading)) return;
        const PredefinedGlobal* globals = PredefinedGlobals();
        for (int i = 0; i < kPredefinedGlobalCount; ++i)
            if (!AddRow(reinterpret_cast<const unsigned char*>(globals[i].name), std::strlen(globals[i].name), normal))
                return;
    }();
    numItems = rows;
    // The bottom and right edges are exclusive: 40 rows give 1 to 41. The width is counted in
    // scroll steps, not columns, and must agree with the horizontal scale set in IMessageListPane.
    LongRect b{1, 1, rows + 1, 1 + kMessageColumnWidth / kMessageScrollStep};
    SetBounds(&b);
    LongPt top{1, 1};
    ScrollTo(&top, false);
    Refresh();
}

// --- Copy and the menus --------------------------------------------------------------------------------------

void CMessageListPane::DoCommand(int32_t theCommand) {
    if (theCommand != kMessageListPaneCopy) {
        CGridSelectorFix::DoCommand(theCommand);
        return;
    }
    // A blank separator row can be selected, but copying it leaves the clipboard as it was.
    if (selection < 1 || selection > rows || rowName[selection][0] == 0) return;
    Handle text = NewHandle(rowName[selection][0]);
    FailNIL(text);
    std::memcpy(*text, rowName[selection] + 1, rowName[selection][0]);
    if (gClipboard != nullptr) {
        gClipboard->EmptyGlobalScrap();
        gClipboard->PutGlobalScrap('TEXT', text);
        gClipboard->UpdateDisplay();
    }
    // The handle made here is disposed of here, after the clipboard calls have finished with it.
    DisposeHandle(text);
}

void CMessageListPane::UpdateMenus() {
    CGridSelectorFix::UpdateMenus();
    if (gBartender == nullptr || selection < 1) return;
    gBartender->EnableCmd(kMessageListPaneCopy);
    Str255 text;
    GetIndString(text, 700, kCopyNameText);
    // GetIndString gives an empty string when the resource is missing; the menu item then keeps
    // its present wording.
    if (text[0] > 0) gBartender->SetCmdText(kMessageListPaneCopy, text);
}

// --- Focus and clicks ----------------------------------------------------------------------------------------

Boolean CMessageListPane::BecomeGopher(Boolean becoming) {
    CGridSelectorFix::BecomeGopher(becoming);
    if (becoming) Activate();
    else Deactivate();
    return true;
}

void CMessageListPane::Activate() {
    CGridSelectorFix::Activate();
    // The source view gives up its active look when the list takes over. The test against this
    // pane matters, since deactivating itself would clear its own selection.
    if (CView* source = structureDoc->SourceView(); source != nullptr && source != this) source->Deactivate();
    gCurTE = nullptr;
}

void CMessageListPane::Deactivate() {
    if (selection > 0) {
        Prepare();
        // The highlight has to go while the row number is still known, so this comes before the
        // selection is zeroed.
        HiliteItem(selection, kHiliteOff);
    }
    selection = 0;
    gCurTE = nullptr;
    CGridSelectorFix::Deactivate();
}

void CMessageListPane::DoClick(Point hitPt, int16_t, int32_t) {
    // The pick follows the mouse while the button is down, in the single column.
    Point at = hitPt;
    do {
        Prepare();
        // Pinning the horizontal position keeps the pick following the mouse when it drifts
        // sideways, and stops that drift from reaching AutoScroll.
        at.h = kMessageListPaneHeldColumn;
        const int16_t row = FindItem(at);
        // Off the rows, the last pick stands; on the same row, nothing is selected again while the
        // button is held.
        if (row >= 1 && row <= rows && row != selection) ChangeSelection(row);
        LongPt framePt;
        QDToLongPt(at, &framePt);
        AutoScroll(framePt);
        GetMouse(&at);
    } while (StillDown());
}

// FindItem works in QuickDraw coordinates, so a window point is converted by way of the frame,
// which takes scrolling into account.
int16_t CMessageListPane::RowAt(Point windowPt) {
    LongPt framePt;
    WindToFrame(windowPt, &framePt);
    Point qd;
    FrameToQD(&framePt, &qd);
    return FindItem(qd);
}

// --- Drawing -------------------------------------------------------------------------------------------------

void CMessageListPane::Draw(Rect* area) {
    const TabSettingsScope keep;
    BackColor(whiteColor);
    CGridSelectorFix::Draw(area);
}

void CMessageListPane::DrawItem(int16_t item, Rect* box) {
    if (item < 1 || item > rows) return;
    TextFont(kMessageListPaneApplFont);
    TextSize(kMessageListPaneListTextSize);
    TextFace(rowStyle[item]);
    MoveTo(static_cast<int16_t>(box->left + 4), static_cast<int16_t>(box->bottom - 3));
    DrawString(rowName[item]);
    // Put back to plain so that a heading's style does not carry over into later drawing in the
    // port.
    TextFace(normal);
}

// --- Dragging a name into the source --------------------------------------------------------------------------

Boolean CMessageListPane::ReadyToDrag(Point windowPt) {
    // A drag starts only from the selected row, and only if it has a name. Testing the selection
    // first keeps index 0 out of the table lookup; the two packaging methods below rely on this
    // check and make none themselves.
    return selection >= 1 && rowName[selection][0] > 0 && RowAt(windowPt) == selection;
}

Boolean CMessageListPane::PackageDragStuff(DragReference theDrag, Point* pt, Rect* r) {
    const unsigned char* name = rowName[selection];
    FailOSErr(AddDragItemFlavor(theDrag, reinterpret_cast<ItemReference>(GetMacPort()), 'TEXT', name + 1, name[0], 0));
    *r = Rect{pt->v, pt->h, static_cast<int16_t>(pt->v + kDragHeight), static_cast<int16_t>(pt->h + width)};
    return true;
}

void CMessageListPane::OLEDragStuff(Ptr* text, int32_t* textLength, Ptr* styles, int32_t* stylesLength) {
    const unsigned char* name = rowName[selection];
    *textLength = name[0];
    *text = NewPtr(std::max<Size>(name[0], 1));
    FailNIL(*text);
    std::memcpy(*text, name + 1, name[0]);
    if (styles != nullptr) *styles = nullptr;
    if (stylesLength != nullptr) *stylesLength = 0;
}
