// framework/text/CStyleText.h
#pragma once
// The edit pane whose record carries style runs: every run its own font, face, size and
// colour, every line as high as its runs. The runs travel with cut, copy and paste as
// 'styl' on the clipboard and as 'STYL' in drags; format commands apply to the selection.
#include "framework/text/CEditText.h"

class CStyleText : public CEditText {
    DECLARE_CLASS_INFO(CStyleText)
public:
    virtual void IStyleText(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                            int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                            int16_t aLineWidth);
    void IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) override;

    // Inserts at the selection with the runs of the style scrap; a scrap that does not fit
    // the text (from the clipboard, a drop or another program) is not used.
    virtual void InsertWithStyles(Ptr text, int32_t length, StScrpHandle styles);
    // A new style scrap of the selection; the caller owns it.
    virtual StScrpHandle GetTheStyleScrap();
    virtual void SetTheStyleScrap(int32_t start, int32_t end, StScrpHandle styles, Boolean redraw);
    virtual void SetStyle(int16_t mode, TextStyle* style, Boolean redraw);

    void MakeMacTE() override;
    void SetScrollPane(PanoramaScroller* aScrollPane) override;
    void SetFontNumber(int16_t font) override;
    void SetFontStyle(int16_t style) override;
    void SetFontSize(int16_t size) override;
    void SetSpacingCmd(int32_t spacingCmd) override;
    void PerformEditCommand(int32_t theCommand) override;
    CTask* MakeEditTask(int32_t theCommand) override;
    CTask* MakeStyleTask(int32_t theCommand) override;

    // Drags carry the runs of the text as 'STYL' (StyleTextDragDrop.cpp).
    Boolean ReadyToDrag(Point windowPt) override;
    Boolean PackageDragStuff(DragReference theDrag, Point* pt, Rect* r) override;
    void OLEDragStuff(Ptr* text, int32_t* textLength, Ptr* styles, int32_t* stylesLength) override;
    OSErr UnwrapDragStuff(DragReference theDrag, ItemReference theItem) override;
    OSErr DealWithDroppedData(Ptr text, int32_t textLength, Ptr styles, int32_t stylesLength) override;
    void RemoveDraggedStuff(Ptr* data, Ptr* styles) override;
    void AddDraggedStuff(Ptr data, Ptr styles) override;
    void DropLocation(Point windowPt) override;

protected:
    void IStyleTextX();
    // Inserts at the selection with the runs held in a pointer (none: plain), redrawn.
    void InsertDropped(Ptr text, int32_t length, Ptr styles, int32_t stylesLength);
    // The height of the line that holds the offset.
    int32_t LineHeightAt(int32_t offset);
};

// True when the bytes are a style scrap for a text of `textLength` bytes: its run count
// fits the size, and the runs start in ascending order inside the text.
bool StyleScrapFits(const void* scrap, int32_t size, int32_t textLength);
