// modelwindow/CBorderTask.cpp
#include "modelwindow/CBorderTask.h"

#include "framework/core/Failure.h"
#include "framework/text/CTextEdBox.h"
#include "framework/text/ShellForStyledText.h"
#include "framework/views/CTextBorder.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/FontSizes.h"
#include "shell/TextSettings.h"

// Carries out and undoes a style command on a text pane. Commands that flip the box's border or
// transparency are handled here and are their own inverse, so doing and undoing run the same
// switch. A size from the dialog and a menu colour are applied here after the old style is saved,
// and the framework's task undoes them. The remaining commands go to the framework's task both
// ways.
DEFINE_CLASS_INFO(CBorderTask, CStyleTEStyleTask)

namespace {

// A negative command carries the menu number in its high part: -(20 * 65536 + 3) gives 20, the
// remainder being dropped by the division. Commands of zero or above give 0.
int16_t MenuOfCommand(int32_t command) { return command < 0 ? static_cast<int16_t>((-command) / 65536) : 0; }

}  // namespace

void CBorderTask::IBorderTask(CStyleText* aPane, int32_t aCommand, int16_t aNameIndex) {
    document = nullptr;
    IStyleTEStyleTask(aPane, aCommand, aNameIndex);
}

bool CBorderTask::SwitchesTheLook() const { return styleCmd == kCmdTextBorder || styleCmd == kCmdTextTransparent; }

void CBorderTask::Do() {
    if (SwitchesTheLook()) {
        SwitchLook();
        return;
    }
    if (styleCmd == kCmdOtherSize) {
        // The style must be saved before the dialog's size reaches the pane, while the old one can
        // still be read. If the dialog returns false, neither the pane nor changeKind is touched.
        SaveStyle();
        if (textOtherSize(true)) {
            textPane->SetFontSize(gFontSize);
            changeKind = kChangedSize;
        }
        return;
    }
    if (MenuOfCommand(styleCmd) == kColorMenuID) {
        SaveStyle();
        if (member(textPane, CEditStyleUndo))
            static_cast<CEditStyleUndo*>(textPane)->SetFontColor(TheShellForStyledText().CommandColor(styleCmd));
        return;
    }
    CStyleTEStyleTask::Do();
}

void CBorderTask::Undo() {
    if (!SwitchesTheLook()) {
        CStyleTEStyleTask::Undo();
        return;
    }
    // A second flip restores the first state, so no saved style is needed for these commands.
    SwitchLook();
    CTask::Undo();
}

void CBorderTask::SwitchLook() {
    // Panes that are not a CTextEdBox have neither flag, so the command leaves them unchanged.
    if (!member(textPane, CTextEdBox)) return;
    auto* box = static_cast<CTextEdBox*>(textPane);
    if (styleCmd == kCmdTextBorder) {
        box->hasBorder = !box->hasBorder;
        int16_t size = gFontSize;
        if (member(document, CWorkShtDoc)) size = static_cast<CWorkShtDoc*>(document)->document.doc.textSize;
        if (box->textBorder != nullptr) box->textBorder->SetMyBorder(size, box->hasBorder);
    } else {
        box->transparent = !box->transparent;
    }
    if (box->textBorder != nullptr) box->textBorder->Refresh();
}

CBorderTask* NewBorderTask(CStyleText* pane, int32_t command, int16_t nameIndex) {
    auto* task = new CBorderTask;
    TRY {
        task->IBorderTask(pane, command, nameIndex);
    } CATCH {
        task->Dispose();
    } ENDTRY
    return task;
}
