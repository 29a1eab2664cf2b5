/*
 * Builds a small dialog in code, so tests of fields and buttons need no dialog resource.
 * IHandDialog must run before the members are used; it makes the window and its canvas first,
 * because every item is created inside that canvas with the dialog as its supervisor. Tests then
 * reach the items through the public pointers or by ID.
 */
#pragma once
// A dialog built by hand: 1 a name field, 2 a count field (0 to 100), 3 a check box,
// 4 OK (100), 5 Cancel (101), on a plain canvas.
#include <string>

#include "framework/controls/CButton.h"
#include "framework/controls/CCheckBox.h"
#include "framework/dialogs/CDialog.h"
#include "framework/dialogs/CDialogDirector.h"
#include "framework/dialogs/CIntegerText.h"
#include "framework/views/CPanorama.h"
#include "testsupport/HeadlessDesktop.h"
#include "toolbox/windows/Windows.h"

namespace dialogtest {

class HandDialogDirector : public CDialogDirector {
public:
    void IHandDialog(CDirectorOwner* owner, Boolean withButtons = true) {
        IDialogDirector(owner);
        dialog = new CDialog;
        // The inherited window pointer and the typed dialog pointer refer to the same object.
        window = dialog;
        // Top, left, bottom, right: 420 - 100 = 320 pixels wide and 260 - 80 = 180 high.
        const Rect bounds = {80, 100, 260, 420};
        dialog->INewDialog(&bounds, false, dBoxProc, true, gDesktop, this);
        dialog->MakePanorama(false, false, false);
        CPanorama* canvas = dialog->dialogPanorama;
        name = new CDialogText;
        name->IDialogText(canvas, dialog, 160, 16, 20, 20, sizFIXEDSTICKY, sizFIXEDSTICKY, -1);
        name->SetID(1);
        count = new CIntegerText;
        count->IIntegerText(canvas, dialog, 80, 16, 20, 50, sizFIXEDSTICKY, sizFIXEDSTICKY, -1);
        count->SetID(2);
        count->SpecifyRange(0, 100);
        check = new CCheckBox;
        check->INewCheckBox(120, 16, 20, 80, testsupport::P("Animate"), true, canvas, dialog);
        check->SetID(3);
        // Without buttons, ok and cancel stay null.
        if (withButtons) {
            ok = new CButton;
            ok->INewButton(70, 20, 230, 140, testsupport::P("OK"), true, 0, canvas, dialog);
            ok->SetClickCmd(100);
            ok->SetID(4);
            cancel = new CButton;
            cancel->INewButton(70, 20, 140, 140, testsupport::P("Cancel"), true, 0, canvas, dialog);
            cancel->SetClickCmd(101);
            cancel->SetID(5);
        }
    }
    // Keys that the dialog passed up the chain.
    void DoKeyDown(unsigned char c, Byte, EventRecord*) override { keysUp += static_cast<char>(c); }
    // Grows by one character per key in order of arrival; the override doesn't call the inherited
    // method, so keys stop here.
    std::string keysUp;
    CDialog* dialog = nullptr;
    CDialogText* name = nullptr;
    CIntegerText* count = nullptr;
    CCheckBox* check = nullptr;
    CButton* ok = nullptr;
    CButton* cancel = nullptr;
};

}  // namespace dialogtest
