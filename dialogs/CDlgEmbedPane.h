// dialogs/CDlgEmbedPane.h
#pragma once
// The embedded-object item of a block dialog: it shows the object that the block keeps
// for the item (its record in the block's embed list), inserts one from a file on a
// double click or the Insert Object command, and runs its verbs, which hand the object's
// file to the desktop's opener. A changed file comes back into the block's record.
#include "framework/views/CPane.h"

class CBlock;
class CEmbed;

class CDlgEmbedPane : public CPane {
    DECLARE_CLASS_INFO(CDlgEmbedPane)
public:
    virtual void IDlgEmbedPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                               int16_t aHEncl, int16_t aVEncl, int32_t anItemNumber, CBlock* aBlock,
                               Boolean ignoreTheTab);
    // Binds the item to the block's record of its position and loads the object kept there.
    virtual void BindToBlock(CBlock* aBlock, int16_t aPosition, int16_t aMessage);
    void Dispose() override;
    void Draw(Rect* area) override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;

    virtual void DoubleClick();
    // Inserts an object made from a file the user chooses. A class name names object
    // servers of another system, which this computer has none of. False when nothing was
    // inserted.
    virtual Boolean CreateEmbeddedObject(ConstStr255Param className);
    // The block's record takes the object's bytes (after the object took back its opened
    // file, when `save`); the record's index, -1 without a block or an object.
    virtual int32_t UpdateStorageData(Boolean save);
    virtual void GetItemRect(Rect* r);

    CEmbed* site;
    CBlock* itsBlock;
    int32_t itemNumber;
    int16_t position;
    int16_t itemMessage;
    int32_t embedIndex;
    Boolean ignoreTab;
};

// Every embedded-object item pane takes its object's changed bytes; installed at start-up.
void InstallDialogEmbeds();
