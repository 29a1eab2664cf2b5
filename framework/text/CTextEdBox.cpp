// framework/text/CTextEdBox.cpp
#include "framework/text/CTextEdBox.h"

#include <algorithm>

#include "framework/core/AppHooks.h"
#include "framework/core/CTask.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CClipboard.h"
#include "framework/text/ShellForStyledText.h"
#include "framework/views/CTextBorder.h"
#include "framework/views/ShellForViews.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

DEFINE_CLASS_INFO(CTextEdBox, CEditStyleUndo)

namespace {

// The clipboard's private types of copied blocks.
constexpr ResType kBlocksV2 = 'KV2B';
constexpr ResType kBlocksV3 = 'KV3B';
constexpr int16_t kConnectorBorderSize = 9;
constexpr Byte kForwardDelete = 0x75;

bool IsArrowKey(Byte keyCode) { return keyCode >= 0x7B && keyCode <= 0x7E; }

// The border or transparency of the edited text block switched, undoably; the box's
// own task when the program gives none for these commands.
class CTextBoxLookTask : public CTask {
    DECLARE_CLASS_INFO(CTextBoxLookTask)
public:
    void ITextBoxLookTask(CTextEdBox* aBox, int32_t aCommand, int16_t aNameIndex) {
        ITask(aNameIndex);
        box = aBox;
        command = aCommand;
    }
    void Do() override { Switch(); }
    void Undo() override {
        Switch();
        CTask::Undo();
    }

private:
    // Flips the setting, so a second call brings back the first state and Do and Undo can share
    // it; they must therefore alternate. Only the box's flag and its border change here. The block
    // learns of it when TakeLookIntoBlock runs.
    void Switch() {
        if (command == kCmdTextBorder) {
            box->hasBorder = !box->hasBorder;
            TextBoxSettings settings;
            box->worksheet->GetTextSettings(&settings);
            box->textBorder->SetMyBorder(settings.size, box->hasBorder);
        } else {
            box->transparent = !box->transparent;
        }
        box->textBorder->Refresh();
    }
    // Not owned; the box must still exist whenever Do or Undo runs.
    CTextEdBox* box = nullptr;
    int32_t command = 0;
};

DEFINE_CLASS_INFO(CTextBoxLookTask, CTask)

}  // namespace

// Takes the given block or makes a new one, builds the border from the block's rectangle, puts
// this pane inside the border and then loads the text or the current settings. The border has to
// exist before IEditStyleUndo, which receives it as the enclosure.
void CTextEdBox::ITextEdBox(CView* anEnclosure, CBureaucrat* aSupervisor, TextBoxWorksheet* aWorksheet,
                            TextBoxBlock* aBlock, Rect bounds, Boolean activate) {
    SpaceExtra(0);
    worksheet = aWorksheet;
    // AdjustBounds does nothing while this is false, so it must be true before the first fit.
    adjustEnabled = true;
    gSleepTime = 0;   // the caret blinks without the loop sleeping

    TextBoxSettings settings;
    worksheet->GetTextSettings(&settings);
    if (aBlock != nullptr) {
        isConnectorText = aBlock->IsConnectorText();
        aBlock->Disconnect(false);
    } else {
        isConnectorText = false;
        TextFont(settings.font);
        TextSize(settings.size);
        TextFace(static_cast<Style>(settings.face));
        FontInfo info;
        GetFontInfo(&info);
        // A new block is at least as wide as the font's widest character and exactly one line
        // high: ascent 12, descent 3 and leading 1 give 16.
        if (bounds.right - bounds.left < info.widMax) bounds.right = static_cast<int16_t>(bounds.left + info.widMax);
        bounds.bottom = static_cast<int16_t>(bounds.top + info.ascent + info.descent + info.leading);
        // The click point ends at the text's centre or right end.
        int16_t shift = 0;
        // For a width of 20 the shift is -9 when centred and -19 when flush right, so a box
        // clicked at 100 starts at 91 or 81.
        if (settings.justification == teCenter)
            shift = static_cast<int16_t>(((bounds.left - bounds.right) >> 1) + 1);
        else if (settings.justification == teFlushRight)
            shift = static_cast<int16_t>(bounds.left - bounds.right + 1);
        OffsetRect(&bounds, shift, 0);
        aBlock = worksheet->NewTextBlock(&bounds);
    }

    textBlock = aBlock;
    Rect r;
    textBlock->GetBlockRect(&r);
    hasBorder = textBlock->HasBorder();
    transparent = textBlock->IsTransparent();
    const int16_t inset = textBlock->Inset();

    textBorder = new CTextBorder;
    textBorder->ITextBorder(anEnclosure, aSupervisor, 0, 0, static_cast<int16_t>(r.left + inset),
                            static_cast<int16_t>(r.top + inset), sizFIXEDSTICKY, sizFIXEDSTICKY, isConnectorText);
    textBorder->SetWantsClicks(true);
    // The border starts one inset inside the block and its interior is three insets smaller: a
    // block 100 wide with an inset of 4 leaves 88.
    textBorder->SetInteriorSize(static_cast<int16_t>(r.right - r.left - 3 * inset),
                                static_cast<int16_t>(r.bottom - r.top - 3 * inset));
    textBorder->contentPane = this;

    IEditStyleUndo(textBorder, aSupervisor, 0, 0, 0, 0, sizELASTIC, sizELASTIC, -1, worksheet->OwnerDocument());
    SetCanBeGopher(activate);
    if (isConnectorText)
        textBorder->SetMyBorder(kConnectorBorderSize, 1);
    else
        textBorder->SetMyBorder(settings.size, hasBorder);
    // The pane was made with zero size and takes its real size from the border here, so the
    // border's size must be set first.
    FitToEnclosure(true, true);
    Prepare();

    Handle text = textBlock->TextHandle();
    Handle styles = textBlock->StyleHandle();
    // Stored text is used only together with its styles; if either is missing, the block is
    // treated as new and gets the worksheet's current settings.
    if (text != nullptr && styles != nullptr) {
        SetAlignCmd(GetAlignCmdFromTE(textBlock->Justification()));
        // TEStyleInsert gets a bare pointer into the text, so the handle must not move during the
        // call. Both handles are unlocked and not disposed of, since they came from the block.
        HLock(text);
        HLock(styles);
        TEStyleInsert(*text, GetHandleSize(text), reinterpret_cast<StScrpHandle>(styles), macTE);
        HUnlock(styles);
        HUnlock(text);
    } else {
        SetAlignCmd(GetAlignCmdFromTE(settings.justification));
        SetFontNumber(settings.font);
        // A face other than 0 is toggled by CStyleText, so the style is cleared first; otherwise a
        // face already set would be switched off.
        SetFontStyle(0);
        SetFontStyle(settings.face);
        SetAlignment(settings.justification);
        TheShellForStyledText().SetDrawColor(settings.color);
        SetFontColor(settings.color);
    }
    SetScales(1, 1);
    AdjustBounds();

    if (activate) {
        BecomeGopher(true);
        Activate();
        if (supervisor != nullptr) supervisor->NotifyClean(nullptr);
    }
}

// --- Growing with the text ------------------------------------------------------------------------------------

void CTextEdBox::AdjustBounds() {
    // The flag makes any call that comes back here during the resizing below return at once, which
    // prevents endless recursion.
    if (!adjustEnabled) return;
    adjustEnabled = false;
    CEditStyleUndo::AdjustBounds();
    // Even an empty text keeps one unit of height. A bottom of 48 at scale 1 wants 48 pixels; if
    // the border's interior is 32 high, its bottom edge moves by 16.
    const int32_t lines = std::max<int32_t>(bounds.bottom, 1);
    const int32_t wanted = lines * vertScale;
    int32_t present;
    if (textBorder != nullptr) {
        LongRect interior;
        textBorder->GetInterior(&interior);
        present = interior.bottom - interior.top;
    } else {
        present = frame.bottom - frame.top;
    }
    if (wanted != present) {
        // The right edge gets 0, so the width never changes here; FitToText handles that.
        const Rect change{static_cast<int16_t>(bounds.top), static_cast<int16_t>(bounds.left),
                          static_cast<int16_t>(wanted - present), 0};
        if (textBorder != nullptr) {
            textBorder->ChangeSize(&change, true);
            textBorder->Refresh();
        } else {
            ChangeSize(&change, true);
        }
    }
    adjustEnabled = true;
}

// Recalculates the lines, finds the furthest right point of the text and its full height, and then
// moves and resizes the border to suit. The justification is changed only for the measuring and is
// put back before the border is touched.
void CTextEdBox::FitToText() {
    TECalText(macTE);
    const int16_t savedJust = (**macTE).just;
    (**macTE).just = teFlushDefault;   // measured from the left

    int16_t count = (**macTE).nLines;
    if (count < 1) count = 1;
    const Ptr text = *(**macTE).hText;
    int16_t widest = -32768;
    // The right end of the character before `offset`. An offset at a wrapped line's end
    // is the next line's start: the line (`line`, or none) and the text are lengthened by
    // one while it is measured, so that the point is taken at the end of that line.
    auto measure = [&](int16_t offset, int16_t line) {
        if (line >= 0) ++(**macTE).lineStarts[line + 1];
        ++(**macTE).teLength;
        const Point p = TEGetPoint(offset, macTE);
        --(**macTE).teLength;
        if (line >= 0) --(**macTE).lineStarts[line + 1];
        widest = std::max(widest, p.h);
    };
    for (int16_t i = 1; i <= count && i <= (**macTE).nLines; ++i) {
        const int16_t lineEnd = (**macTE).lineStarts[i];
        // A line that ends in Return is measured just before it: for five letters and a Return the
        // line end is 6 and the offset 5, which still lies on that line, so no line start needs
        // shifting.
        if (lineEnd > 0 && text[lineEnd - 1] == 13)
            measure(static_cast<int16_t>(lineEnd - 1), -1);
        else
            measure(lineEnd, static_cast<int16_t>(i - 1));
    }
    // Covers the end of the text, and gives a width when the record has no lines and the loop
    // never ran.
    measure((**macTE).teLength, -1);
    // TextEdit does not count the empty line after a final Return: two letters and a Return count
    // as one line but need the height of two.
    if (EndsInReturn()) ++count;
    const int32_t textHeight = TEGetHeight(count, 0, macTE);
    (**macTE).just = savedJust;

    // Three pixels are kept beyond the widest point: a widest of 97 in a frame 80 wide gives a
    // change of 20.
    const int16_t hChange = static_cast<int16_t>(widest + 3 - static_cast<int16_t>(frame.right));
    const int16_t vChange = static_cast<int16_t>(textHeight - static_cast<int16_t>(frame.bottom) -
                                                 static_cast<int16_t>(frame.top));
    if (textBorder == nullptr) return;
    // Growth to the right is offset by moving the border left: for a change of 20, command 42
    // moves it by 10 and keeps the middle in place, and 40 moves it by 20 and keeps the right
    // edge.
    const int32_t align = GetAlignCmd();
    if (align == 42)
        textBorder->Offset((-hChange) >> 1, 0, true);
    else if (align == 40)
        textBorder->Offset(-hChange, 0, true);
    const Rect change{0, 0, vChange, hChange};
    textBorder->ChangeSize(&change, true);
    textBorder->Refresh();
}

// --- Ending ----------------------------------------------------------------------------------------------------

void CTextEdBox::TakeLookIntoBlock() {
    if (textBlock != nullptr) textBlock->TakeLook(transparent, hasBorder, GetTEFromAlignCmd(GetAlignCmd()));
}

TextBoxBlock* CTextEdBox::EndEditing() {
    TakeLookIntoBlock();
    if (supervisor != nullptr) supervisor->NotifyClean(nullptr);
    Deactivate();
    textBorder->Refresh();
    // A block that refuses the text is disconnected and disposed of. Clearing the pointer gives
    // the null answer and makes later calls of TakeLookIntoBlock skip it. The text format is
    // remembered in both cases.
    if (textBlock != nullptr && !textBlock->CheckText(this)) {
        textBlock->Disconnect(true);
        textBlock->DisposeBlock();
        textBlock = nullptr;
    }
    TextBoxSettings settings;
    worksheet->GetTextSettings(&settings);
    worksheet->RememberTextFormat(settings);
    return textBlock;
}

void CTextEdBox::ReplaceString() {
    CEditStyleUndo::ReplaceString();
    TakeLookIntoBlock();
}

// Passes the keys to the worksheet's pane, if it has one, and clears the worksheet's selection. It
// does not call EndEditing itself.
void CTextEdBox::FinishEditing() {
    if (CBureaucrat* pane = worksheet->WorksheetPane()) pane->BecomeGopher(true);
    worksheet->UnselectAll();
}

void CTextEdBox::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    if (!isConnectorText) {
        // In ordinary text only Enter (3) finishes; Return (13) is typed as a new line. In a
        // connector name both finish, so no Return gets in from the keyboard.
        if (theChar == 3)
            FinishEditing();
        else
            CAbstractText::DoKeyDown(theChar, keyCode, macEvent);
        return;
    }
    if (theChar == 13 || theChar == 3) {
        FinishEditing();
        return;
    }
    // Backspace (8), forward delete and the arrows are let through because they edit or move
    // without adding a character. Any other refused key leaves the text as it is and shows the
    // note.
    if (worksheet->SymbolChar(theChar) || theChar == 8 || keyCode == kForwardDelete || IsArrowKey(keyCode)) {
        CAbstractText::DoKeyDown(theChar, keyCode, macEvent);
        return;
    }
    TheShellForViews().SetCursor(&qd.arrow);
    PositionDialog('ALRT', kBadConnectorCharAlert);
    NoteAlert(kBadConnectorCharAlert, nullptr);
}

void CTextEdBox::DoCommand(int32_t theCommand) {
    // Paste with whole blocks on the clipboard is not a text edit, so it goes up the chain before
    // the text classes see it.
    if (theCommand == 20 && gClipboard != nullptr &&
        (gClipboard->DataSize(kBlocksV2) > 0 || gClipboard->DataSize(kBlocksV3) > 0)) {
        if (supervisor != nullptr) supervisor->DoCommand(theCommand);   // the worksheet pastes the blocks
        return;
    }
    if (theCommand == kCmdOtherSize || theCommand == kCmdTextBorder || theCommand == kCmdTextTransparent) {
        typingTask = nullptr;
        CTask* task = TheShellForStyledText().MakeBorderTask(this, theCommand, StyleTaskName(theCommand));
        // CTextBoxLookTask treats every command but the border one as transparency, so the size
        // command must not reach it; that one falls through to MakeStyleTask.
        if (task == nullptr && theCommand != kCmdOtherSize) {
            auto* look = new CTextBoxLookTask;
            look->ITextBoxLookTask(this, theCommand, StyleTaskName(theCommand));
            task = look;
        }
        if (task == nullptr) task = MakeStyleTask(theCommand);
        worksheet->GiveSettingsDocument(task);
        if (supervisor != nullptr) supervisor->Notify(task);
        task->Do();
        Refresh();
        return;
    }
    CEditStyleUndo::DoCommand(theCommand);
}

void CTextEdBox::UpdateMenus() {
    CEditStyleUndo::UpdateMenus();
    // Connector names get neither command enabled, so their look cannot be changed from these menu
    // items.
    if (isConnectorText) return;
    gBartender->EnableCmd(kCmdTextBorder);
    gBartender->CheckMarkCmd(kCmdTextBorder, hasBorder);
    gBartender->EnableCmd(kCmdTextTransparent);
    gBartender->CheckMarkCmd(kCmdTextTransparent, transparent);
}

void CTextEdBox::Draw(Rect* area) {
    // This must be a named object: it lasts until the method returns and so covers the drawing,
    // while an unnamed temporary would end before it.
    const TextHooksScope plainText;
    CEditStyleUndo::Draw(area);
}

// The box grows to hold its text, so there is nothing to scroll. Inherited edit commands still
// call this, and the empty body keeps the text in place.
void CTextEdBox::ScrollToSelection() {}

void CTextEdBox::ScrollToSelectionCenter() {}
