// framework/text/CTextEdBox.h
#pragma once
// The box in which a text object of a worksheet is typed and edited in place: a styled
// text with style undo inside the text block's border. It grows with its text instead of
// scrolling, starts from the document's current text settings, offers the border and
// transparency commands, and on leaving writes text, styles and settings back into the
// block, deleting a block left empty. Connector names take only symbol characters.
#include "framework/text/CEditStyleUndo.h"
#include "framework/text/TextBoxWorksheet.h"

class CTextBorder;

// The note shown for a character that a connector name may not hold.
constexpr int16_t kBadConnectorCharAlert = 452;

class CTextEdBox : public CEditStyleUndo {
    DECLARE_CLASS_INFO(CTextEdBox)
public:
    // bounds in the enclosure's coordinates; without a block a new one is made there.
    void ITextEdBox(CView* anEnclosure, CBureaucrat* aSupervisor, TextBoxWorksheet* aWorksheet,
                    TextBoxBlock* aBlock, Rect bounds, Boolean activate);

    // Writes everything back into the block; answers it, or null when the block refused
    // the text and was deleted.
    virtual TextBoxBlock* EndEditing();
    // Fits the border around the text's widest line.
    virtual void FitToText();

    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    void Draw(Rect* area) override;
    void ScrollToSelection() override;
    void AdjustBounds() override;
    void ScrollToSelectionCenter() override;
    void ReplaceString() override;

    TextBoxWorksheet* worksheet;   // not owned
    TextBoxBlock* textBlock;       // not owned; null after an empty text was refused
    CTextBorder* textBorder;       // in the view tree
    Boolean adjustEnabled;
    Boolean isConnectorText;
    Boolean hasBorder;
    Boolean transparent;

private:
    void FinishEditing();
    void TakeLookIntoBlock();
};
