// modelwindow/CGotoDialog.h
#pragma once
// The go-to-line dialog of the block source editor: asks for a line number and says
// whether the user confirmed it.
#include "framework/dialogs/CDLOGDirector.h"
#include "toolbox/MacTypes.h"

class CDocument;

constexpr int16_t kGotoDLOG = 521;

class CGotoDialog : public CDLOGDirector {
    DECLARE_CLASS_INFO(CGotoDialog)
public:
    // Runs the modal dialog with `*line` in its field; on OK the field goes back into
    // `*line` and `*result` becomes true. The director disposes itself.
    virtual void IGotoDialog(CDocument* document, Boolean* result, int32_t* line);
    virtual void SetGotoValue(int32_t line);
    virtual int32_t GetGotoValue();

    CDocument* itsDocument;   // the editor's document; not owned
    Boolean* resultFlag;
};

// The text panes' go-to-line dialog, installed with the model window.
bool RunGotoDialog(int32_t* line);
