// framework/text/CEditBox.cpp
#include "framework/text/CEditBox.h"

#include <algorithm>
#include <cstring>

#include "framework/controls/ShellForControls.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CClipboard.h"
#include "framework/text/RightClickPopup.h"
#include "framework/text/ShellForEditBoxes.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/sound/Sound.h"

DEFINE_CLASS_INFO(CEditBox, CEditText)

namespace {

constexpr int16_t kEditItemTexts = 700;   // items 16 to 19: Cut, Copy, Paste, Clear
constexpr int16_t kContextLabels = 144;
constexpr int16_t kLinkedPane = 2;        // the supervisor pane carries a hot link
constexpr int32_t kCmdCreateLink = 9005;
constexpr int32_t kCmdRemoveLink = 9006;
constexpr int32_t kEditCommands[] = {18, 19, 20, 21};
// All sixteen bits less 0x0080, the disk event bit, so a disk insertion stays in the queue when
// the others are flushed.
constexpr EventMask kAllButDiskEvents = 0xFF7F;

void Beep() { SysBeep(1); }

}  // namespace

// Makes an editable, selectable box without styling and with no character limit until setLimit is
// called. It does not set value, so a number box needs SetValue before its entry ends.
void CEditBox::IEditBox(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                        int16_t aHEncl, int16_t aVEncl, Boolean anIsString, Boolean anOwnClipboard,
                        Boolean aReturnMovesOn) {
    IEditText(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, sizELASTIC, sizELASTIC, -1);
    Specify(true, true, false);
    SetWholeLines(false);
    accepted = false;
    typed = false;
    SetCanBeGopher(true);
    isString = anIsString;
    limit = 0;
    ownClipboard = anOwnClipboard;
    returnMovesOn = aReturnMovesOn;
    SetAlignment(teFlushDefault);
    SetFontNumber(applFont);
    SetFontSize(9);
    SetFontStyle(normal);
    Activate();
}

// Null when the supervisor does not implement EditBoxTarget; the accept methods test for that and
// then deliver nothing.
EditBoxTarget* CEditBox::Target() { return dynamic_cast<EditBoxTarget*>(supervisor); }

void CEditBox::SetValue(double number, int16_t format) {
    Prepare();
    TheShellForEditBoxes().FixFont(false);
    accepted = false;
    // The number is kept beside its formatted text, so an entry that ends without typing returns
    // it at full precision, not as rounded for display.
    value = number;
    const Rect field{static_cast<int16_t>(frame.top), static_cast<int16_t>(frame.left),
                     static_cast<int16_t>(frame.bottom), static_cast<int16_t>(frame.right)};
    Str255 text;
    TheShellForEditBoxes().FormatNumber(number, format, &field, text);
    setString(text);
}

// Clearing accepted opens a new entry that can be delivered once more. The whole text is selected,
// so the first character typed replaces it.
void CEditBox::setString(ConstStr255Param text) {
    Prepare();
    accepted = false;
    TheShellForEditBoxes().FixFont(false);
    SetTextString(text);
    SelectAll(true);
}

void CEditBox::setLimit(int16_t aLimit) { limit = aLimit; }

// ChangeSize takes changes to the edges, so the box is first shrunk to nothing and then grown by
// the wanted size. From 100 by 16 to 60 by 12, the right and bottom edges move by -100 and -16,
// then by 60 and 12.
void CEditBox::Resize(int16_t aWidth, int16_t aHeight) {
    const Rect shrink{0, 0, static_cast<int16_t>(-height), static_cast<int16_t>(-width)};
    ChangeSize(&shrink, false);
    const Rect grow{0, 0, aHeight, aWidth};
    ChangeSize(&grow, false);
}

Boolean CEditBox::myLength(int32_t extra, Boolean minusSelection) {
    if (limit == 0) return false;
    int32_t length = GetLength() + extra;
    if (minusSelection) {
        int32_t start = 0, end = 0;
        GetSelection(&start, &end);
        length -= end - start;
    }
    // Reaching the limit exactly is allowed. With a limit of 10, ten characters of which three are
    // selected, and one more to come, the length is 10 + 1 - 3 = 8, which fits.
    return length > limit;
}

void CEditBox::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    Prepare();
    SetWholeLines(false);
    switch (theChar) {
    // Return (13) and Enter (3) end the entry alike; returnMovesOn decides whether the owner is
    // told to move on.
    case 13:
    case 3:
        accept(returnMovesOn ? kEntryMoveOn : kEntryDone, 0);
        return;
    case 9:
        accept(kEntryTab, 0);
        return;
    default:
        break;
    }
    // Arrow keys end the entry instead of moving the caret. Key codes 0x7B to 0x7E map to 1000 to
    // 1003 in the order left, right, down, up: 0x7D gives 1002, down.
    if (keyCode >= 0x7B && keyCode <= 0x7E) {
        accept(kEntryMoveOn, static_cast<int16_t>(kEntryLeftArrow + (keyCode - 0x7B)));
        return;
    }
    CAbstractText::DoKeyDown(theChar, keyCode, macEvent);
}

void CEditBox::TypeChar(unsigned char theChar, int16_t modifiers) {
    // Backspace (8) passes even when the text is at or over the limit, since it can only shorten
    // it.
    if (myLength(1, true) && theChar != 8) {
        Beep();
        return;
    }
    typed = true;
    CEditText::TypeChar(theChar, modifiers);
}

void CEditBox::accept(uint8_t mode, int16_t code) {
    Prepare();
    const LongPt home{0, 0};
    // Scrolls the text back to its origin, without redrawing, before the result is handed over.
    ScrollTo(&home, false);
    Prepare();
    if (isString)
        acceptString(mode, code);
    else
        acceptValue(mode, code);
}

// Builds a Pascal string, whose length byte allows at most 255 characters. A text of 300 gives 255
// without a limit and 40 with a limit of 40.
void CEditBox::TypedText(Str255 text) {
    Handle h = GetTextHandle();
    int32_t length = GetLength();
    if (limit > 0) length = std::min<int32_t>(length, limit);
    length = std::min<int32_t>(length, 255);
    text[0] = static_cast<unsigned char>(length);
    if (length > 0 && h != nullptr) std::memcpy(text + 1, *h, static_cast<size_t>(length));
}

void CEditBox::acceptValue(uint8_t mode, int16_t code) {
    EditBoxTarget* target = Target();
    // The result was already delivered, so the owner is only told to clear its editing flag.
    if (accepted) {
        if (target != nullptr) target->StopEditing();
        return;
    }
    if (isString) {
        TheShellForEditBoxes().PostError("Internal error in AcceptValue");
        return;
    }
    // Set before the target is called: if Adapt makes the box lose the gopher role, BecomeGopher
    // finds the entry accepted and does not deliver it again.
    accepted = true;
    Prepare();
    double number = value;
    if (typed) {
        Str255 text;
        TypedText(text);
        // ConvertTyped returns true when the text is not a number, and the entry then becomes the
        // no-value number.
        if (TheShellForEditBoxes().ConvertTyped(text, &number)) number = TheShellForEditBoxes().NoValue();
        typed = false;
    }
    if (target != nullptr) target->Adapt(number, mode, code);
}

void CEditBox::acceptString(uint8_t mode, int16_t code) {
    EditBoxTarget* target = Target();
    if (accepted) {
        if (target != nullptr) target->StopEditing();
        return;
    }
    if (!isString) {
        TheShellForEditBoxes().PostError("Internal error in AcceptString");
        return;
    }
    // Set before newLabel for the same reason as in acceptValue. The text is read whether or not
    // anything was typed.
    accepted = true;
    Prepare();
    Str255 text;
    TypedText(text);
    typed = false;
    if (target != nullptr) target->newLabel(text, mode, code);
}

void CEditBox::DoCommand(int32_t theCommand) {
    switch (theCommand) {
    case 20:
        // A paste that would pass the limit is refused whole, not cut. With a limit of 20, 15
        // characters of which 5 are selected, and 11 on the clipboard, 15 + 11 - 5 = 21 is too
        // long.
        if (ownClipboard && myLength(ClipboardTextSize(), true)) {
            Beep();
            return;
        }
        [[fallthrough]];
    case 18:
    case 19:
    case 21:
    case 23:   // Select All: the owner's whole (a table's cells), not the one cell's text
        // Without its own clipboard the box passes the edit commands to its supervisor, which
        // applies them to its own contents.
        if (ownClipboard)
            CEditText::DoCommand(theCommand);
        else if (supervisor != nullptr)
            supervisor->DoCommand(theCommand);
        return;
    default:
        CEditText::DoCommand(theCommand);
    }
}

void CEditBox::UpdateMenus() {
    CEditText::UpdateMenus();
    if (!ownClipboard) return;
    for (int i = 0; i < 4; ++i) {
        gBartender->EnableCmd(kEditCommands[i]);
        Str255 text;
        // Item 16 + i belongs to kEditCommands[i], so both lists must keep the same order: i = 2
        // gives item 18, Paste, for command 20.
        GetIndString(text, kEditItemTexts, static_cast<int16_t>(16 + i));
        gBartender->SetCmdText(kEditCommands[i], text);
    }
}

void CEditBox::Dawdle(int32_t* maxSleep) {
    CEditText::Dawdle(maxSleep);
    // The supervisor gets idle time as well while the box is in use, working on the same maxSleep.
    if (supervisor != nullptr) supervisor->Dawdle(maxSleep);
}

Boolean CEditBox::BecomeGopher(Boolean becoming) {
    // Losing the gopher role ends an open entry as done. The result of the inherited call is
    // ignored: the box never refuses the change.
    if (!becoming && !accepted) accept(kEntryDone, 0);
    CAbstractText::BecomeGopher(becoming);
    return true;
}

void CEditBox::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    if (modifierKeys & controlKey)
        DoRightClick();
    else
        CEditText::DoClick(hitPt, modifierKeys, when);
}

void CEditBox::Draw(Rect* area) {
    if (printing) return;
    // The box lies over another pane, so its area is cleared to white before the text is drawn.
    BackColor(whiteColor);
    EraseRect(area);
    CEditText::Draw(area);
}

// The box keeps whole lines off, so it never scrolls by itself.
void CEditBox::ScrollToSelection() {
    if (GetWholeLines()) CEditText::ScrollToSelection();
}

void CEditBox::DoRightClick() {
    int32_t start = 0, end = 0;
    GetSelection(&start, &end);
    const bool selection = start != end;
    const bool clipText = ClipboardTextSize() > 0;
    auto* pane = dynamic_cast<CPane*>(supervisor);
    // A supervisor that is not a pane counts as having no link.
    const uint8_t link = pane != nullptr ? pane->linkState : 0;
    const bool linked = link == kLinkedPane;
    const bool pasteLink = clipText && link == 0 && TheShellForEditBoxes().ClipboardHoldsLink();
    // Picks the menu text by editability, clipboard text, link state and selection. An editable
    // box with clipboard text, a selection and no link on either side gets 29; the same without a
    // selection gets 27.
    int16_t labels;
    if (!editable)
        labels = 36;
    else if (!clipText)
        labels = static_cast<int16_t>(linked ? (selection ? 34 : 32) : (selection ? 28 : 26));
    else if (linked)
        labels = selection ? 35 : 33;
    else if (pasteLink)
        labels = selection ? 31 : 30;
    else
        labels = selection ? 29 : 27;
    Str255 text;
    GetIndString(text, kContextLabels, labels);
    // The edit items go through DoCommand, so the paste limit and the ownClipboard routing hold
    // here too. Items without a case, such as 6 and 9, do nothing.
    switch (RightClickPopup(text)) {
    case 1: DoCommand(18); break;
    case 2: DoCommand(19); break;
    case 3: DoCommand(20); break;
    case 4: DoCommand(21); break;
    case 5: DoCommand(23); break;
    case 7: DoCommand(kCmdCreateLink); break;
    case 8: DoCommand(kCmdRemoveLink); break;
    case 10:
        TheShellForControls().ChooseLinkTool();
        Prepare();
        break;
    default: break;
    }
    FlushEvents(kAllButDiskEvents, 0);
}
