// framework/text/CEditStyleUndo.cpp
#include "framework/text/CEditStyleUndo.h"

#include "framework/core/Failure.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CClipboard.h"
#include "framework/text/ShellForStyledText.h"
#include "framework/text/StyleTextTasks.h"
#include "toolbox/resources/Resources.h"

DEFINE_CLASS_INFO(CEditStyleUndo, CStyleText)

namespace {

// Only Cut, Copy and Clear are set on every menu update. Paste, item 18, is set only while the
// clipboard holds text.
constexpr int16_t kEditStyleUndoEditItemTexts = 700;   // items 16 to 19: Cut, Copy, Paste, Clear
constexpr int16_t kTextMenuID = 71;
constexpr int32_t kDisabledCommands[] = {2008, 2007, 2009, 2010};
constexpr uint16_t kLightGrey = 60000;

// Menu choices without a command number of their own come as the negative of menu ID times 65536
// plus item. For example -(3100 * 65536 + 5) gives 3100, the colour menu. Commands from zero up
// give 0, which matches no menu case below.
int16_t MenuOfCommand(int32_t command) { return command < 0 ? static_cast<int16_t>((-command) / 65536) : 0; }

// The colour-menu command: the colour comes from the Tools window.
class CColorStyleTask : public CStyleTEStyleTask {
    DECLARE_CLASS_INFO(CColorStyleTask)
public:
    void Do() override {
        // The old style has to be saved before SetFontColor overwrites it, or there would be
        // nothing to undo to.
        SaveStyle();
        // The cast holds because MakeStyleTask, which creates this task, passes a CEditStyleUndo
        // as its text pane.
        static_cast<CEditStyleUndo*>(textPane)->SetFontColor(TheShellForStyledText().CommandColor(styleCmd));
    }
};

DEFINE_CLASS_INFO(CColorStyleTask, CStyleTEStyleTask)

}  // namespace

void CEditStyleUndo::IEditStyleUndo(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth,
                                    int16_t aHeight, int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing,
                                    SizingOption aVSizing, int16_t aLineWidth, CDocument* aDocument) {
    IStyleText(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, aLineWidth);
    ownerDocument = aDocument;
    // Text tasks from now on take their names from the undo-name list.
    cFirstTaskIndex = 1;
    currentColor = TheShellForStyledText().DrawColor();
}

// Fixed command numbers are tried first, then the menu of a negative command. So 41 gives 10, and
// any item of menu 11 gives 8, the same name as kCmdOtherSize.
int16_t CEditStyleUndo::StyleTaskName(int32_t theCommand) {
    if (theCommand >= 30 && theCommand <= 37) return 9;
    if (theCommand >= 40 && theCommand <= 42) return 10;
    switch (theCommand) {
    case kCmdOtherSize: return 8;
    case kCmdTextBorder: return 11;
    case kCmdTextTransparent: return 45;
    default: break;
    }
    switch (MenuOfCommand(theCommand)) {
    case 10: return 7;
    case 11: return 8;
    case kColorMenuID: return 12;
    default: return 5;
    }
}

CTask* CEditStyleUndo::MakeStyleTask(int32_t theCommand) {
    const int16_t nameIndex = StyleTaskName(theCommand);
    if (CTask* task = TheShellForStyledText().MakeBorderTask(this, theCommand, nameIndex)) return task;
    // Set to nullptr before TRY, so that the handler finds a defined value when new itself fails.
    CStyleTEStyleTask* task = nullptr;
    TRY {
        task = MenuOfCommand(theCommand) == kColorMenuID ? new CColorStyleTask : new CStyleTEStyleTask;
        task->IStyleTEStyleTask(this, theCommand, nameIndex);
    } CATCH {
        __ForgetObject(task);
    } ENDTRY
    return task;
}

void CEditStyleUndo::DoCommand(int32_t theCommand) {
    if (theCommand == kCmdOtherSize || MenuOfCommand(theCommand) == kColorMenuID) {
        // A pane that may not be styled swallows the command instead of passing it on to
        // CStyleText.
        if (!stylable) return;   // consumed
        typingTask = nullptr;
        CTask* task = MakeStyleTask(theCommand);
        // The task is posted before it is carried out and is used again after Notify, so the
        // supervisor must not delete it during that call.
        if (supervisor != nullptr) supervisor->Notify(task);
        task->Do();
        return;
    }
    CStyleText::DoCommand(theCommand);
}

void CEditStyleUndo::UpdateMenus() {
    CStyleText::UpdateMenus();
    // Comes after the inherited update, which could otherwise enable these commands again.
    for (int32_t command : kDisabledCommands) gBartender->DisableCmd(command);
    TheShellForStyledText().AdjustRealFont(menuFont);
    Str255 text;
    GetIndString(text, kEditStyleUndoEditItemTexts, 16);
    gBartender->SetCmdText(18, text);
    GetIndString(text, kEditStyleUndoEditItemTexts, 17);
    gBartender->SetCmdText(19, text);
    GetIndString(text, kEditStyleUndoEditItemTexts, 19);
    gBartender->SetCmdText(21, text);
    // Other panes (the worksheet) may have renamed Paste; it reads plain only for text.
    if (ClipboardTextSize() > 0) {
        GetIndString(text, kEditStyleUndoEditItemTexts, 18);
        gBartender->SetCmdText(20, text);
    }
}

Boolean CEditStyleUndo::BecomeGopher(Boolean becoming) {
    const Boolean answer = CStyleText::BecomeGopher(becoming);
    // Enabled on every call with becoming true, whatever the inherited method answers. gBartender
    // may still be nullptr here.
    if (becoming && gBartender != nullptr) gBartender->EnableMenu(kTextMenuID);
    return answer;
}

void CEditStyleUndo::SetSelection(int32_t selStart, int32_t selEnd, Boolean redraw) {
    // The quiet path writes the offsets straight into the record: nothing is drawn or clamped, so
    // the caller must pass an ordered range within the text.
    if (!redraw) {
        (**macTE).selStart = static_cast<int16_t>(selStart);
        (**macTE).selEnd = static_cast<int16_t>(selEnd);
        return;
    }
    Prepare();
    TESetSelect(selStart, selEnd, macTE);
}

void CEditStyleUndo::SelectionChanged() {
    CStyleText::SelectionChanged();
    ShellForStyledText& shell = TheShellForStyledText();
    if (!shell.HasColorQuickdraw()) return;
    int16_t mode = doColor;
    TextStyle style{};
    // mode goes in as the attribute asked about and comes back with doColor set only if the whole
    // selection has one colour. With mixed colours the Tools window keeps its colour.
    GetTextStyle(&mode, &style);
    if (mode & doColor) {
        shell.SelectToolsColor(style.tsColor);
        shell.SetDrawColor(style.tsColor);
    }
}

void CEditStyleUndo::SetFontColor(RGBColor color) {
    // All three parts must reach the limit: white (65535, 65535, 65535) becomes 60000 in each
    // part, while yellow (65535, 65535, 0) stays as it is.
    if (color.red >= kLightGrey && color.green >= kLightGrey && color.blue >= kLightGrey)
        color = RGBColor{kLightGrey, kLightGrey, kLightGrey};
    TextStyle style{};
    style.tsColor = color;
    SetStyle(doColor, &style, true);
    // From here on the adjusted colour is used, so the pane, the Tools window and the draw colour
    // agree with the text.
    currentColor = color;
    ShellForStyledText& shell = TheShellForStyledText();
    if (shell.HasColorQuickdraw()) {
        shell.SelectToolsColor(color);
        shell.SetDrawColor(color);
    }
}

int32_t CEditStyleUndo::GetAlignCmdFromTE(int16_t justification) {
    switch (justification) {
    case teFlushRight: return 40;
    case teCenter: return 42;
    default: return 41;
    }
}

// Not an exact inverse of GetAlignCmdFromTE: teFlushLeft becomes 41 there, and 41 comes back here
// as teFlushDefault.
int16_t CEditStyleUndo::GetTEFromAlignCmd(int32_t alignCmd) {
    switch (alignCmd) {
    case 40: return teFlushRight;
    case 42: return teCenter;
    default: return teFlushDefault;
    }
}
