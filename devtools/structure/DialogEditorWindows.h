// devtools/structure/DialogEditorWindows.h
#pragma once
// What a block structure window needs of the dialog editor, a window of the block dialogs
// above it: the editor opened on the window's working copies of the item list and item
// table, told when the window's title changes, and the open block dialogs of the edited
// type closed before a save and opened again after it. The program's start-up sets the
// real one; without windows there is no editor.
#include <string>
#include <vector>

#include "toolbox/MacTypes.h"

class CObject;
class CStructureDoc;

class DialogEditorWindows {
public:
    virtual ~DialogEditorWindows() = default;
    // The editor document, which the structure window keeps; null when none opened.
    virtual CObject* OpenEditor(CStructureDoc* doc, Boolean select) { (void)doc; (void)select; return nullptr; }
    virtual void TitleChanged(CObject* editor) { (void)editor; }
    // The tab names of the editor's tab strip, from tab 1, which a save writes into the
    // block type; false when the editor has no strip (the block type's own tabs stay).
    virtual bool TabNames(CObject* editor, std::vector<std::string>* names) {
        (void)editor;
        (void)names;
        return false;
    }
    // Around a save: the dialogs of placed blocks of the type close with their values
    // kept, and open again on the saved items.
    virtual void SaveBegins(CStructureDoc* doc) { (void)doc; }
    virtual void SaveEnded(CStructureDoc* doc) { (void)doc; }
};
DialogEditorWindows& TheDialogEditorWindows();
void SetDialogEditorWindows(DialogEditorWindows& windows);
void ResetDialogEditorWindows();
