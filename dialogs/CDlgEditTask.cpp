// dialogs/CDlgEditTask.cpp
#include "dialogs/CDlgEditTask.h"

#include "dialogs/CDialogTextKorvan.h"

// Each step runs the inherited undo or redo first, since UpdateVariable has to find the restored
// text in the field; a pane that is not a CDialogTextKorvan passes through with nothing stored.
DEFINE_CLASS_INFO(CDlgEditTask, CTextEditTask)

namespace {

void StoreField(CAbstractText* pane) {
    if (member(pane, CDialogTextKorvan)) static_cast<CDialogTextKorvan*>(pane)->UpdateVariable();
}

}  // namespace

void CDlgEditTask::IDlgEditTask(CAbstractText* aPane, int32_t anEditCmd, int16_t firstTaskIndex) {
    ITextEditTask(aPane, anEditCmd, firstTaskIndex);
}

void CDlgEditTask::Undo() {
    CTextEditTask::Undo();
    StoreField(textPane);
}

void CDlgEditTask::Redo() {
    CTextEditTask::Redo();
    StoreField(textPane);
}
