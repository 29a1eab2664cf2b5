// draw/tools/CButtonToolsGrid.h
#pragma once
// Rows of command buttons: each button stands for a menu command, shows pressed while
// clicked, is available exactly when its command's menu item is enabled, and has a tip.
// The Tools window holds three: file, edit and run commands.
#include "draw/tools/CPictGrid.h"

class CButtonToolsGrid : public CIconPictGrid {
    DECLARE_CLASS_INFO(CButtonToolsGrid)
public:
    void IButtonToolsGrid(int16_t resID, int16_t tipListID, CView* anEnclosure, CBureaucrat* aSupervisor);

    // True when the menu item of the button's command exists and is enabled.
    virtual Boolean IsToolAvailable(int16_t item);
    // The command of a button; 0 here.
    virtual int32_t GetCommandFromItem(int16_t item);

    // Unavailable: a beep. Otherwise the button shows pressed for 4 ticks and its command
    // goes to the Tools director, which hands it to the gopher.
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    int16_t GetHelpResID() override { return 128; }
    void HiliteItem(int16_t item, int16_t state) override;
    void DrawItem(int16_t item, Rect* box) override;

    int16_t tipListID;
    Boolean oneBit;   // the screen has 1 bit per pixel
};

// Which command each button of a row sends, by item; any other item sends 0.
struct ButtonRow {
    int16_t gridID;
    int16_t tipListID;
    int16_t helpID;
    int32_t commands[4];
};
constexpr ButtonRow kFileRow{122, 1122, 301, {2, 3, 5, 9}};
constexpr ButtonRow kEditRow{142, 1142, 302, {18, 19, 20, 16}};
constexpr ButtonRow kRunRow{162, 1162, 303, {1401, 6000, 6002, 30000}};

int32_t RowCommand(const ButtonRow& row, int16_t item);

class CFileToolsGrid : public CButtonToolsGrid {
    DECLARE_CLASS_INFO(CFileToolsGrid)
public:
    void IFileToolsGrid(CView* anEnclosure, CBureaucrat* aSupervisor);
    int32_t GetCommandFromItem(int16_t item) override { return RowCommand(kFileRow, item); }
    int16_t GetHelpResID() override { return kFileRow.helpID; }
};

class CEditToolsGrid : public CButtonToolsGrid {
    DECLARE_CLASS_INFO(CEditToolsGrid)
public:
    void IEditToolsGrid(CView* anEnclosure, CBureaucrat* aSupervisor);
    int32_t GetCommandFromItem(int16_t item) override { return RowCommand(kEditRow, item); }
    int16_t GetHelpResID() override { return kEditRow.helpID; }
};

class CRunToolsGrid : public CButtonToolsGrid {
    DECLARE_CLASS_INFO(CRunToolsGrid)
public:
    void IRunToolsGrid(CView* anEnclosure, CBureaucrat* aSupervisor);
    int32_t GetCommandFromItem(int16_t item) override { return RowCommand(kRunRow, item); }
    int16_t GetHelpResID() override { return kRunRow.helpID; }
};
