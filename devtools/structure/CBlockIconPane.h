// devtools/structure/CBlockIconPane.h
#pragma once
// The icon of a block type in its structure window: the block's picture as a worksheet
// draws it, with its connectors at their places, on white. It shows the window's working
// copies, so an icon that a save is about to write is the one seen.
#include "framework/views/CPanorama.h"

class CStructureDoc;

// The picture's top left corner inside the pane.
constexpr int16_t kIconInset = 8;

class CBlockIconPane : public CPanorama {
    DECLARE_CLASS_INFO(CBlockIconPane)
public:
    virtual void IBlockIconPane(CView* anEnclosure, CBureaucrat* aSupervisor, CStructureDoc* aDoc);
    void Draw(Rect* area) override;

    // Where the picture and connector `n` (from 1) are drawn, in the pane's coordinates;
    // false when there is no picture, or no such connector.
    Boolean PictureBox(Rect* box);
    Boolean ConnectorBox(int16_t n, Rect* box);

    CStructureDoc* itsDoc;   // not owned
    int16_t selectedConnector;   // the connector selected in the connector list, 0 when none
};
