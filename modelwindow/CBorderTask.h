// modelwindow/CBorderTask.h
#pragma once
// The undo task of a style command of a text box on the worksheet: the styles of the
// framework's task, and besides them another size asked for in a dialog (3000), the
// box's border (5000) and transparency (5100), and the colours of the colour menu.
#include "framework/text/StyleTextTasks.h"

class CDocument;

class CBorderTask : public CStyleTEStyleTask {
    DECLARE_CLASS_INFO(CBorderTask)
public:
    void IBorderTask(CStyleText* aPane, int32_t aCommand, int16_t aNameIndex);
    void Do() override;
    void Undo() override;

    // The document whose text size the border takes; set by the text box before Do
    // (null: the program's current size, gFontSize).
    CDocument* document;

private:
    bool SwitchesTheLook() const;
    void SwitchLook();
};

// Makes and initialises a CBorderTask; a failure while it is made disposes of it and
// is passed on.
CBorderTask* NewBorderTask(CStyleText* pane, int32_t command, int16_t nameIndex);
