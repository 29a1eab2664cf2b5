// framework/text/CEditStyleUndo.h
#pragma once
// The styled text of help panes and text boxes: font, size, style, alignment and colour
// changes are undoable tasks posted to the supervisor, the text colour keeps in step with
// the Tools window, and the edit items read plain Cut, Copy, Paste and Clear while the
// pane is the gopher.
#include "framework/text/CStyleText.h"

class CDocument;

// Commands of text boxes beyond the text styles.
constexpr int32_t kCmdOtherSize = 3000;
constexpr int32_t kCmdTextBorder = 5000;
constexpr int32_t kCmdTextTransparent = 5100;
constexpr int16_t kColorMenuID = 3100;

class CEditStyleUndo : public CStyleText {
    DECLARE_CLASS_INFO(CEditStyleUndo)
public:
    void IEditStyleUndo(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                        int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                        int16_t aLineWidth, CDocument* aDocument);

    // Near-white colours become a light grey, so that the text stays visible.
    virtual void SetFontColor(RGBColor color);
    virtual int32_t GetAlignCmdFromTE(int16_t justification);
    virtual int16_t GetTEFromAlignCmd(int32_t alignCmd);

    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    Boolean BecomeGopher(Boolean becoming) override;
    void SetSelection(int32_t selStart, int32_t selEnd, Boolean redraw) override;
    void SelectionChanged() override;
    CTask* MakeStyleTask(int32_t theCommand) override;

    // The undo name of a style command.
    static int16_t StyleTaskName(int32_t theCommand);

    CDocument* ownerDocument;   // not owned
    RGBColor currentColor;
};
