// devtools/structure/CDebugToolsGrid.h
#pragma once
// The row across the top of a structure window and of a debugger window: the debugger's
// buttons (continue, step, step into, step out, stop) and the include popup, which opens
// the include files of the block and of the Extensions folder. A structure window's row
// has its buttons unavailable: none is drawn and a click where one would be beeps.
#include <string>
#include <vector>

#include "draw/tools/CButtonToolsGrid.h"
#include "framework/controls/CKorvanStdPopup.h"

class CDebugIncludePop;

// What the row and its popup need of the window that carries them.
class ToolRowHost {
public:
    virtual ~ToolRowHost() = default;
    // The debug information ('DBUG') of the block type shown; none when it has none.
    virtual Handle DebugInfo() = 0;
    // A debugger window shows one text at a time: the block's source (0) or include n.
    virtual Boolean IsDebuggerWindow() { return false; }
    virtual int16_t ShownInclude() { return 0; }
    virtual void ShowInclude(int16_t includeNumber) { (void)includeNumber; }
};

constexpr int16_t kToolRowGrid = 182;
constexpr int16_t kToolRowTips = 1182;
constexpr int16_t kToolRowHelp = 303;
constexpr int16_t kIncludePopupMenu = 2001;
constexpr int16_t kToolButtonCount = 5;
// The grey of tool rows.
constexpr uint16_t kToolBarGrey = 43253;
// Texts of the popup: string list 138, items 5 (own source), 15 and 16 (headings).
constexpr int16_t kIncludePopupStrings = 138;
constexpr int16_t kOwnSourceItem = 5;
constexpr int16_t kBlockIncludesHeading = 15;
constexpr int16_t kExtensionsHeading = 16;

// The buttons' layout and pictures come from grid resource 182 (one row of five cells, the
// icons 1183 to 1187 on button faces), their tips from string list 1182.
class CDebugToolsGrid : public CButtonToolsGrid {
    DECLARE_CLASS_INFO(CDebugToolsGrid)
public:
    virtual void IDebugToolsGrid(int16_t gridID, CView* anEnclosure, CBureaucrat* aSupervisor, ToolRowHost* aHost,
                                 Boolean isAvailable);
    virtual void BuildIncludesMenu();
    int32_t GetCommandFromItem(int16_t item) override;
    Boolean IsToolAvailable(int16_t item) override;
    int16_t GetHelpResID() override;

    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    // No tip where no button is drawn.
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void Draw(Rect* area) override;
    void DrawItem(int16_t item, Rect* box) override;

    ToolRowHost* host;            // not owned
    CDebugIncludePop* includePop; // a subview
    Boolean available;
};

class CDebugIncludePop : public CKorvanStdPopup {
    DECLARE_CLASS_INFO(CDebugIncludePop)
public:
    struct Entry {
        int32_t index;       // 0-based: the include's place in 'DBUG', or the file's in the folder
        std::string name;    // at most 63 characters
    };

    virtual void IDebugIncludePop(int16_t menuID, CView* anEnclosure, CBureaucrat* aSupervisor, ToolRowHost* aHost,
                                  int16_t aWidth, int16_t aHeight, int16_t aHEncl, int16_t aVEncl);
    // The choice of the current item: 0 the block's own source, 1 to n a block include,
    // above n an Extensions file.
    virtual int16_t GetValue();
    virtual void SetValue(int16_t item);
    virtual void GetText(int16_t item, Str255 text);
    virtual void BuildIncludesMenu();
    // What a pick of menu item `item` does.
    virtual void Choose(int16_t item);

    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void Draw(Rect* area) override;
    void NewMenuSelection(int16_t newItem) override;

    ToolRowHost* host;   // not owned
    Boolean inDebugger;
    int16_t chosenItem;  // the item the last menu pick chose, 0 for none
    std::vector<Entry> blockIncludes;
    std::vector<Entry> extensionFiles;

protected:
    int16_t ChoiceOf(int16_t item) const;
    // The item of the text a debugger window shows; 0 when no item names it.
    int16_t ItemOfShownText();
};

// True for a name ending in ".h" or ".hc", letters in either case.
bool IsIncludeFileName(const std::string& name);
