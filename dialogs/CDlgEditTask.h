// dialogs/CDlgEditTask.h
#pragma once
// The typing task of a block dialog's edit field: after every undo and redo the field
// stores the text it shows again in the block's dialog values.
#include "framework/text/CTextEditTask.h"

class CDlgEditTask : public CTextEditTask {
    DECLARE_CLASS_INFO(CDlgEditTask)
public:
    void IDlgEditTask(CAbstractText* aPane, int32_t anEditCmd, int16_t firstTaskIndex);
    void Undo() override;
    void Redo() override;
};
