/*
 * Applies one format command to a text pane and switches between the formats before and after it.
 * Do saves the pane's state, turns the command number into a call of the matching setter and notes
 * the kind of change in changeKind. Undo uses that note to put back just that attribute, and keeps
 * the state it found so that running it again brings the command's format back.
 */
#include "framework/text/CTextStyleTask.h"

#include <cstring>

#include "framework/menus/CBartender.h"
#include "framework/text/CAbstractText.h"
#include "toolbox/utilities/NumberStrings.h"

DEFINE_CLASS_INFO(CTextStyleTask, CTask)

namespace {

constexpr int16_t kTextStyleTaskFontMenuID = 10;
constexpr int16_t kTextStyleTaskSizeMenuID = 11;

// A negative command holds a menu ID in the high word of its negated value: -655363 becomes 10 *
// 65536 + 3, which gives menu 10. Other commands give 0.
int16_t MenuOf(int32_t cmd) { return cmd < 0 ? static_cast<int16_t>((-cmd) >> 16) : 0; }

// The face bit of the commands Bold (31) to Extended (37).
int16_t FaceBit(int32_t cmd) { return static_cast<int16_t>(1 << (cmd - 31)); }

}  // namespace

void CTextStyleTask::ITextStyleTask(CAbstractText* aPane, int32_t aStyleCmd, int16_t aNameIndex) {
    ITask(aNameIndex);
    textPane = aPane;
    styleCmd = aStyleCmd;
    changeKind = kChangedNothing;
    std::memset(&savedStyle, 0, sizeof savedStyle);
    savedAlignCmd = savedSpacingCmd = 0;
}

void CTextStyleTask::Dispose() {
    if (textPane != nullptr && textPane->lastTask == this) textPane->lastTask = nullptr;
    CObject::Dispose();
}

void CTextStyleTask::SaveStyle() {
    int16_t mode = doAll;
    textPane->GetTextStyle(&mode, &savedStyle);
    savedAlignCmd = textPane->GetAlignCmd();
    savedSpacingCmd = textPane->GetSpacingCmd();
}

void CTextStyleTask::Do() {
    // The state must be saved before a setter below changes it.
    SaveStyle();
    const int16_t menu = MenuOf(styleCmd);
    if (menu == kTextStyleTaskFontMenuID || menu == kTextStyleTaskSizeMenuID) {
        Str255 text{};
        // The menu item's text is itself the value: a font name, or digits such as "12" that
        // become the size.
        if (gBartender != nullptr) gBartender->GetCmdText(styleCmd, text);
        if (menu == kTextStyleTaskFontMenuID) {
            textPane->SetFontName(text);
            changeKind = kChangedFont;
        } else {
            int32_t size = 0;
            StringToNum(text, &size);
            textPane->SetFontSize(static_cast<int16_t>(size));
            changeKind = kChangedSize;
        }
    } else if (styleCmd == 30) {
        textPane->SetFontStyle(0);
        changeKind = kChangedFace;
    } else if (styleCmd >= 31 && styleCmd <= 37) {
        textPane->SetFontStyle(FaceBit(styleCmd));
        changeKind = kChangedFace;
    } else if (styleCmd >= 40 && styleCmd <= 42) {
        textPane->SetAlignCmd(styleCmd);
        changeKind = kChangedAlignment;
    } else if (styleCmd >= 50 && styleCmd <= 52) {
        textPane->SetSpacingCmd(styleCmd);
        changeKind = kChangedSpacing;
    }
}

void CTextStyleTask::RestoreStyle() {
    switch (changeKind) {
    case kChangedFont:
        textPane->SetFontNumber(savedStyle.tsFont);
        break;
    case kChangedFace:
        // Command 30 cleared the whole face, so a whole face goes back; the other commands changed
        // a single bit.
        if (styleCmd == 30)
            textPane->SetFontStyle(savedStyle.tsFace);
        else
            textPane->SetFontStyle(FaceBit(styleCmd));   // toggles the bit back
        break;
    case kChangedSize:
        textPane->SetFontSize(savedStyle.tsSize);
        break;
    case kChangedAlignment: {
        // Alignment is exchanged here, so the next call finds the value this one replaced.
        const int32_t current = textPane->GetAlignCmd();
        textPane->SetAlignCmd(savedAlignCmd);
        savedAlignCmd = current;
        break;
    }
    case kChangedSpacing: {
        const int32_t current = textPane->GetSpacingCmd();
        textPane->SetSpacingCmd(savedSpacingCmd);
        savedSpacingCmd = current;
        break;
    }
    default:
        break;
    }
}

void CTextStyleTask::Undo() {
    textPane->Prepare();
    // SaveStyle overwrites the saved fields, so the earlier state is set aside while the pane's
    // present one is read.
    const TextStyle before = savedStyle;
    const int32_t alignBefore = savedAlignCmd, spacingBefore = savedSpacingCmd;
    SaveStyle();
    const TextStyle current = savedStyle;
    savedStyle = before;
    savedAlignCmd = alignBefore;
    savedSpacingCmd = spacingBefore;
    RestoreStyle();
    // Alignment and spacing need no such line, since RestoreStyle has already exchanged them.
    savedStyle = current;
    CTask::Undo();
}
