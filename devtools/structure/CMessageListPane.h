// devtools/structure/CMessageListPane.h
#pragma once
// The list beside a block's source of the names its code may use without declaring them:
// the message names of its dialog items, the system messages and the predefined globals,
// each group under a heading. A name is copied with Copy or dragged into the source.
#include "devtools/structure/StructurePaneHost.h"
#include "framework/controls/CGridSelector.h"

class CScrollPane;

constexpr int16_t kMessageListLastRow = 1100;
constexpr int16_t kMessageRowHeight = 12;
constexpr int16_t kMessageColumnWidth = 1000;
// Pixels the list moves for one click on an arrow of its horizontal scroll bar: a
// character, so a name cut at the pane's edge can be read to its end.
constexpr int16_t kMessageScrollStep = 6;
// The headings: strings 34 (dialog items), 35 (system messages) and 36 (globals) of 'STR#' 500.
constexpr int16_t kMessageHeadingList = 500;
constexpr int16_t kItemsHeading = 34;
constexpr int16_t kMessagesHeading = 35;
constexpr int16_t kGlobalsHeading = 36;
// The Copy item's text: string 22 of 'STR#' 700.
constexpr int16_t kCopyNameText = 22;
constexpr uint8_t kHeadingStyle = 5;   // bold and underlined

class CMessageListPane : public CGridSelectorFix {
    DECLARE_CLASS_INFO(CMessageListPane)
public:
    virtual void IMessageListPane(int16_t hEncl, int16_t vEncl, int16_t aWidth, int16_t aHeight,
                                  StructurePaneHost* aStructureDoc);
    // Rebuilds the rows from the block's dialog items; the window calls it whenever they change.
    virtual void UpdateDisplay();

    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    Boolean BecomeGopher(Boolean becoming) override;
    void Activate() override;
    void Deactivate() override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void Draw(Rect* area) override;
    void DrawItem(int16_t item, Rect* box) override;
    Boolean ReadyToDrag(Point windowPt) override;
    Boolean PackageDragStuff(DragReference theDrag, Point* pt, Rect* r) override;
    void OLEDragStuff(Ptr* text, int32_t* textLength, Ptr* styles, int32_t* stylesLength) override;

    StructurePaneHost* structureDoc;   // not owned
    CScrollPane* itsScroll;
    uint8_t rowStyle[kMessageListLastRow + 1];
    Str31 rowName[kMessageListLastRow + 1];

protected:
    // Appends a row; false once the list is full.
    bool AddRow(const unsigned char* name, size_t length, uint8_t style);
    bool AddHeading(int16_t index);
    int16_t RowAt(Point windowPt);
};
