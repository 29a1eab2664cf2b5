// devtools/structure/CDebugToolsGrid.cpp
#include "devtools/structure/CDebugToolsGrid.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "devtools/driver/IncludeFiles.h"
#include "devtools/structure/IncludeWindows.h"
#include "framework/core/CBureaucrat.h"
#include "model/blocktypes/DebugInfo.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/PascalStrings.h"
#include "toolbox/text/TextUtils.h"

// Runs the tool row of a structure or debugger window, together with its popup of include files.
// The grid paints the grey bar, draws the debugger's buttons when they are available and turns a
// clicked item into a command. The popup rebuilds its menu from the block's debug information and
// the Extensions folder, and keeps two sorted lists whose positions match the menu items. A pick
// is recorded during the base class's click handling and carried out after it, either by showing
// the include in the debugger window or by opening it through the include windows.
DEFINE_CLASS_INFO(CDebugToolsGrid, CButtonToolsGrid)
DEFINE_CLASS_INFO(CDebugIncludePop, CKorvanStdPopup)

namespace {

// The debugger's buttons, by item; every other item has no command.
constexpr int32_t kButtonCommands[kToolButtonCount] = {1526, 1527, 1528, 1529, 30000};
constexpr int16_t kRowWidening = 2000;
constexpr size_t kMaxEntryName = 63;
constexpr int16_t kHeadingFace = 5;   // bold and underlined
const RGBColor kToolBarColor{kToolBarGrey, kToolBarGrey, kToolBarGrey};

// The item is appended with a placeholder and given its text afterwards, because AppendMenu reads
// characters such as "/", "(" and ";" as formatting, while SetMenuItemText takes the text
// literally.
void AppendItem(MenuHandle menu, const unsigned char* text) {
    AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\005blank"));
    SetMenuItemText(menu, CountMItems(menu), text);
}

void AppendSeparator(MenuHandle menu) { AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\001-")); }

void AppendHeading(MenuHandle menu, int16_t index) {
    Str255 text;
    GetIndString(text, kIncludePopupStrings, index);
    AppendItem(menu, text);
    SetItemStyle(menu, CountMItems(menu), kHeadingFace);
}

// With both flags false, RelString ignores case and accents. "Alpha.h" and "alpha.h" thus compare
// equal, neither comes before the other, and stable_sort leaves them in their earlier order.
bool Before(const CDebugIncludePop::Entry& a, const CDebugIncludePop::Entry& b) {
    Str255 pa, pb;
    ToPascal(a.name, pa);
    ToPascal(b.name, pb);
    return RelString(pa, pb, false, false) < 0;
}

}  // namespace

bool IsIncludeFileName(const std::string& name) {
    // Only the part from the last dot counts: "Tools.HC" gives ".hc" and passes, "a.h.txt" gives
    // ".txt" and fails. The lambda takes unsigned char because tolower is undefined for the
    // negative values a plain char may hold.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".h" || ext == ".hc";
}

// --- The row -----------------------------------------------------------------------------------------------------

void CDebugToolsGrid::IDebugToolsGrid(int16_t gridID, CView* anEnclosure, CBureaucrat* aSupervisor,
                                      ToolRowHost* aHost, Boolean isAvailable) {
    host = aHost;
    available = isAvailable;
    IButtonToolsGrid(gridID, kToolRowTips, anEnclosure, aSupervisor);
    // It spans any width the window takes.
    const Rect wider{0, 0, 0, kRowWidening};
    ChangeSize(&wider, false);
    includePop = new CDebugIncludePop;
    // This call also fills the menu, so aHost must already be able to answer questions about its
    // window and debug information.
    includePop->IDebugIncludePop(kIncludePopupMenu, this, aSupervisor, aHost, 230, 18, 150, 2);
    wantsClicks = true;
}

void CDebugToolsGrid::BuildIncludesMenu() {
    if (includePop != nullptr) includePop->BuildIncludesMenu();
}

int32_t CDebugToolsGrid::GetCommandFromItem(int16_t item) {
    return item >= 1 && item <= kToolButtonCount ? kButtonCommands[item - 1] : 0;
}

Boolean CDebugToolsGrid::IsToolAvailable(int16_t) { return available; }

int16_t CDebugToolsGrid::GetHelpResID() { return kToolRowHelp; }

void CDebugToolsGrid::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    // The buttons act on the gopher: a debugger window takes that part before its command comes.
    if (host != nullptr && host->IsDebuggerWindow() && supervisor != nullptr) supervisor->BecomeGopher(true);
    CButtonToolsGrid::DoClick(hitPt, modifierKeys, when);
}

void CDebugToolsGrid::AdjustCursor(Point where, RgnHandle mouseRgn) {
    if (available) CButtonToolsGrid::AdjustCursor(where, mouseRgn);
    else CIconPictGrid::AdjustCursor(where, mouseRgn);
}

void CDebugToolsGrid::Draw(Rect* area) {
    if (host != nullptr && host->IsDebuggerWindow() && supervisor != nullptr) supervisor->UpdateMenus();
    Rect r{};
    LongToQDRect(&frame, &r);
    // The left side of the frame falls just outside the pane and the right side at pixel 1999, so
    // a narrower row shows only the lines along its top and bottom.
    r.left = -1;
    r.right = kRowWidening;
    RGBForeColor(&kToolBarColor);
    PaintRect(&r);
    ForeColor(blackColor);
    BackColor(whiteColor);
    FrameRect(&r);
    if (!printing) RGBBackColor(&kToolBarColor);
    CButtonToolsGrid::Draw(area);
    ForeColor(blackColor);
    BackColor(whiteColor);
}

void CDebugToolsGrid::DrawItem(int16_t item, Rect* box) {
    if (item <= kToolButtonCount && IsToolAvailable(item)) CButtonToolsGrid::DrawItem(item, box);
    ForeColor(blackColor);
    BackColor(whiteColor);
}

// --- The include popup -----------------------------------------------------------------------------------------

void CDebugIncludePop::IDebugIncludePop(int16_t menuID, CView* anEnclosure, CBureaucrat* aSupervisor,
                                        ToolRowHost* aHost, int16_t aWidth, int16_t aHeight, int16_t aHEncl,
                                        int16_t aVEncl) {
    host = aHost;
    // Settled once, before BuildIncludesMenu reads it. True also implies that host is not null,
    // which Choose relies on when it calls ShowInclude.
    inDebugger = host != nullptr && host->IsDebuggerWindow();
    blockIncludes.clear();
    extensionFiles.clear();
    IKorvanStdPopup(menuID, anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl);
    popupMenu->SetRadioStyle(true);
    BuildIncludesMenu();
}

// Translates a menu item into a choice. Items 1 to 3 are the own source, a separator and a
// heading; the n block includes follow, then a separator and a heading, then the Extensions files.
// With n = 2, items 4 and 5 give 1 and 2, heading 7 gives 0, and item 8, the first Extensions
// file, gives 3.
int16_t CDebugIncludePop::ChoiceOf(int16_t m) const {
    const int16_t n = static_cast<int16_t>(blockIncludes.size());
    if (m <= 3 || m == n + 5) return 0;
    if (m <= n + 3) return static_cast<int16_t>(m - 3);
    return static_cast<int16_t>(m - 5);
}

int16_t CDebugIncludePop::GetValue() { return ChoiceOf(popupMenu->GetHighlightSelection()); }

// Takes a menu item, whereas GetValue answers a choice: after SetValue(4) with at least one block
// include, GetValue gives 1. Item 0 stands for the own source, item 1.
void CDebugIncludePop::SetValue(int16_t item) {
    popupMenu->SelectItem(item == 0 ? 1 : item, kPMSelect);
    Refresh();
}

void CDebugIncludePop::GetText(int16_t item, Str255 text) { popupMenu->GetItemString(item, text); }

int16_t CDebugIncludePop::ItemOfShownText() {
    const int16_t shown = host != nullptr ? host->ShownInclude() : 0;
    if (shown == 0) return 1;
    // The list is sorted by name, so the include is found by its stored index and not by position.
    // If "z.h" is include 1 and "a.h" include 2, "z.h" sorts second, and a shown include of 1
    // gives item 5.
    for (size_t i = 0; i < blockIncludes.size(); ++i)
        if (blockIncludes[i].index + 1 == shown) return static_cast<int16_t>(i + 4);
    return 0;
}

void CDebugIncludePop::BuildIncludesMenu() {
    MenuHandle menu = popupMenu->GetMacMenu();
    // Deleting from the end keeps the numbers of the remaining items valid.
    for (int16_t i = CountMItems(menu); i >= 1; --i) DeleteMenuItem(menu, i);
    blockIncludes.clear();
    extensionFiles.clear();

    Handle dbug = host != nullptr ? host->DebugInfo() : nullptr;
    Str255 name;
    // Asked for number 0, GetIncludeFileName answers how many includes there are; the names
    // themselves are numbered from 1.
    const int32_t n = dbug != nullptr ? GetIncludeFileName(dbug, 0, name) : 0;
    for (int32_t i = 0; i < n; ++i) {
        GetIncludeFileName(dbug, i + 1, name);
        std::string text = FromPascal(name);
        if (text.size() > kMaxEntryName) text.resize(kMaxEntryName);
        blockIncludes.push_back({i, text});
    }
    // An Extensions folder that cannot be read gives no files.
    if (!vorl::gExtensionsFolder.empty()) {
        std::error_code ec;
        std::vector<std::string> files;
        for (std::filesystem::directory_iterator it(vorl::gExtensionsFolder, ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::string file = it->path().filename().string();
            // Longer names do not fit an entry: such a file is left out.
            if (IsIncludeFileName(file) && file.size() <= kMaxEntryName) files.push_back(file);
        }
        // Directory order is unspecified, so this plain sort fixes the index of each file first.
        // The later sort by Before then leaves names that differ only in case in a repeatable
        // order.
        std::sort(files.begin(), files.end());
        for (size_t i = 0; i < files.size(); ++i) extensionFiles.push_back({static_cast<int32_t>(i), files[i]});
    }
    std::stable_sort(blockIncludes.begin(), blockIncludes.end(), Before);
    std::stable_sort(extensionFiles.begin(), extensionFiles.end(), Before);

    Str255 own;
    GetIndString(own, kIncludePopupStrings, kOwnSourceItem);
    AppendItem(menu, own);
    AppendSeparator(menu);
    AppendHeading(menu, kBlockIncludesHeading);
    for (const Entry& e : blockIncludes) {
        ToPascal(e.name, name);
        AppendItem(menu, name);
    }
    AppendSeparator(menu);
    AppendHeading(menu, kExtensionsHeading);
    for (const Entry& e : extensionFiles) {
        ToPascal(e.name, name);
        AppendItem(menu, name);
    }
    // A structure window rests on its own source. A debugger window marks the text it shows, and
    // sets no mark when no item names that text.
    if (!inDebugger) {
        SetValue(1);
    } else if (const int16_t item = ItemOfShownText(); item != 0) {
        SetValue(item);
    }
}

void CDebugIncludePop::Choose(int16_t item) {
    popupMenu->SelectItem(item, kPMSelect);
    const int16_t k = ChoiceOf(item);
    const int16_t n = static_cast<int16_t>(blockIncludes.size());
    Str255 name;
    if (inDebugger) {
        if (k >= 1 && k <= n) {
            SetValue(static_cast<int16_t>(k + 3));
            // ShowInclude wants the include's number in the debug information, counted from 1, not
            // its place in the sorted menu.
            host->ShowInclude(static_cast<int16_t>(blockIncludes[static_cast<size_t>(k - 1)].index + 1));
        } else if (k == 0) {
            SetValue(1);
            host->ShowInclude(0);
        } else {
            // An Extensions file opens in another window and leaves the debugger's text as it was,
            // so the mark goes back to the item of that text.
            if (const int16_t shown = ItemOfShownText(); shown != 0) SetValue(shown);
            ToPascal(extensionFiles[static_cast<size_t>(k - n - 1)].name, name);
            TheIncludeWindows().OpenInclude(name, 0);
        }
        return;
    }
    // The picked file opens elsewhere, so the popup returns to the own source whatever was chosen.
    SetValue(1);
    if (k >= 1 && k <= n) {
        ToPascal(blockIncludes[static_cast<size_t>(k - 1)].name, name);
        TheIncludeWindows().OpenInclude(name, 0);
    } else if (k > n && k - n <= static_cast<int16_t>(extensionFiles.size())) {
        ToPascal(extensionFiles[static_cast<size_t>(k - n - 1)].name, name);
        TheIncludeWindows().OpenInclude(name, 0);
    }
}

void CDebugIncludePop::NewMenuSelection(int16_t newItem) {
    chosenItem = newItem;
    CKorvanStdPopup::NewMenuSelection(newItem);
}

void CDebugIncludePop::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    // Cleared before the base class tracks the menu, since NewMenuSelection sets it only when
    // something is picked; a value left from an earlier click would otherwise be carried out
    // again.
    chosenItem = 0;
    CKorvanStdPopup::DoClick(hitPt, modifierKeys, when);
    if (chosenItem != 0) Choose(chosenItem);   // 0: the menu closed without a choice
}

void CDebugIncludePop::Draw(Rect* area) {
    if (!printing) RGBBackColor(&kToolBarColor);
    CKorvanStdPopup::Draw(area);
    BackColor(whiteColor);
}
