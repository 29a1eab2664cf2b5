// devtools/structure/CDrawListPane.h
#pragma once
// The icon editor of a block structure window: a 1024 x 1024 canvas on which the block's
// author draws the block type's icon (shapes, text, pictures, connectors, animation
// objects), all held in one draw list. Clicks, keys and commands go to the list; the pane
// adds the icon's edit commands and keeps the window's icon-changed flag.
#include "framework/views/CPanorama.h"

class CDrawList;
class CDrawObj;
class CScrollPane;
class CStructureDoc;

constexpr int16_t kIconCanvasSide = 1024;

class CDrawListPane : public CPanorama {
    DECLARE_CLASS_INFO(CDrawListPane)
public:
    // Builds its scroll pane (with a resize box) in the document's window at (h, v).
    virtual void IDrawListPane(int16_t h, int16_t v, int16_t width, int16_t height, CStructureDoc* aDoc);
    // The list made again from the document's stored icon objects.
    virtual void UpdateDisplay();
    virtual void SelectConnector(int16_t number);
    virtual CDrawObj* GetConnectorObj(int16_t number);
    virtual void GetPaneSize(int32_t* width, int32_t* height);

    void Dispose() override;
    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void DoAutoKey(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void DoCommand(int32_t theCommand) override;
    void Dawdle(int32_t* maxSleep) override;
    void UpdateMenus() override;
    Boolean BecomeGopher(Boolean becoming) override;
    void Activate() override;
    void Deactivate() override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    Boolean HitSamePart(Point pointA, Point pointB) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void Draw(Rect* area) override;

    CStructureDoc* itsDoc;     // the supervisor
    CDrawList* itsDrawList;    // owned
    CScrollPane* itsScroll;

private:
    void MakeDrawList();
    void IconChanged();
    void Cut();
    void CopyIcon();
    void Paste();
    void Clear();
    void Duplicate();
    // The text commands; false for any other command.
    Boolean DoTextCommand(int32_t theCommand);
    void Nudge(int16_t dh, int16_t dv);
};
