// devtools/structure/CConnectorPane.h
#pragma once
// The list of a block type's connectors beside its icon in the structure window, one row
// per connector in connector order. A click selects the connector (on the icon too) and
// renames it in place; the pane keeps the names and builds the 'CLST' resource that
// saving the block writes.
#include "devtools/structure/StructurePaneHost.h"
#include "framework/controls/CGridSelector.h"
#include "framework/text/CEditText.h"

class BClickMargin;
class CConNameEdit;
class CScrollPane;

constexpr int16_t kMaxConnectors = 256;
constexpr int16_t kConnectorRowHeight = 12;
constexpr int16_t kConnectorCellWidth = 300;
// The messages of a refused name, from list 300: malformed, and taken.
constexpr int16_t kConNameMalformed = 45;
constexpr int16_t kConNameTaken = 35;
// A typed character that cannot be part of a connector name.
constexpr int16_t kConNameCharAlert = 452;
// The Copy item's text: string 21 of 'STR#' 700.
constexpr int16_t kCopyConnectorText = 21;

class CConnectorPane : public CGridSelectorFix {
    DECLARE_CLASS_INFO(CConnectorPane)
public:
    virtual void IConnectorPane(int16_t hEncl, int16_t vEncl, int16_t aWidth, int16_t aHeight,
                                StructurePaneHost* aStructureDoc);
    // Reads the names again from the window's 'CLST'.
    virtual void UpdateDisplay();
    // A new handle with the names in the 'CLST' layout.
    virtual Handle MakeCLST();
    // The first "Con<n>In" no other name of the block takes.
    virtual void GetNewName(Str255 name);
    // Without a name, a new connector named by GetNewName is appended; with one, the
    // connector is inserted at `position`. Answers its row.
    virtual int16_t AddNewConnector(int16_t position, ConstStr255Param name, Str255 newName);
    // Removes connector `number` (from the icon's connector object); other numbers change nothing.
    virtual void DeleteConnector(int16_t number);
    virtual void StartEditCon(Point hitPt, int16_t modifierKeys, int32_t when);
    // Ends a rename; false when the new name was refused (the old one stays).
    virtual Boolean EndEditCon();
    // A rename is going on.
    Boolean IsEditing() const;

    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void DoDoubleClick() override {}
    Boolean BecomeGopher(Boolean becoming) override;
    void Activate() override;
    void Deactivate() override;
    void Draw(Rect* area) override;
    void DrawItem(int16_t item, Rect* box) override;
    void UpdateMenus() override;
    void DoCommand(int32_t theCommand) override;
    void ProviderChanged(CCollaborator* provider, int32_t reason, void* info) override;
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override;
    void PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages* printer) override;
    void DonePrinting() override;
    Boolean ReadyToDrag(Point windowPt) override;
    Boolean PackageDragStuff(DragReference theDrag, Point* pt, Rect* r) override;
    void OLEDragStuff(Ptr* text, int32_t* textLength, Ptr* styles, int32_t* stylesLength) override;

    StructurePaneHost* structureDoc;   // not owned
    CScrollPane* itsScroll;
    CConNameEdit* conNameEdit;         // made on the first rename, kept for the window's life
    BClickMargin* editMargin;          // the editor's enclosure
    int16_t count;
    int16_t editedRow;
    int32_t savedOrigin[2];
    int32_t printSlack;
    Str31 names[kMaxConnectors + 1];   // entry n: connector n; entry 0 unused

protected:
    bool NameInTable(ConstStr255Param name) const;
};

// The in-place editor of a connector's name: it types only what a name can hold, and
// Return or Enter ends the rename.
class CConNameEdit : public CEditText {
    DECLARE_CLASS_INFO(CConNameEdit)
public:
    virtual void IConNameEdit(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                              int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                              int16_t aLineWidth);
    void TypeChar(unsigned char theChar, int16_t modifiers) override;
    void Dispose() override;

    CConnectorPane* itsPane;   // not owned
};
