// app/ProgramShells.cpp
#include "app/ProgramShells.h"

#include "devtools/debugger/CDebugSourceDoc.h"
#include "devtools/include/CIncludeDoc.h"
#include "devtools/structure/CConnectorPane.h"
#include "devtools/structure/CStructureDoc.h"
#include "dialogs/datatables/TableDialogView.h"
#include "dialogs/libraries/CVocabListDoc.h"
#include "draw/DrawTools.h"
#include "draw/tools/CToolsDir.h"
#include "framework/controls/ShellForControls.h"
#include "framework/text/RightClickPopup.h"
#include "framework/views/CPanorama.h"
#include "framework/windows/CWindow.h"
#include "framework/windows/DragHandlers.h"
#include "model/blocks/BlockCallState.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "plot/window/CPlotBox.h"
#include "shell/Drawing.h"
#include "shell/ShellGlue.h"
#include "shell/documents/CTextDoc.h"
#include "toolbox/controls/Controls.h"

namespace {

constexpr int16_t kLinkTool = 17;
constexpr int16_t kToolsMenu = 102;

// The control popups come up at the mouse; the clone tool is the Tools window's; a
// disabled control is greyed out and a default button ringed as everywhere else in the
// program; a printed button's title takes the program's dialog font.
class ProgramControls : public TableControls {
public:
    void SetWindowDefaultButton(ControlHandle control, int16_t isDefault) override {
        ::SetWindowDefaultButton(control, isDefault != 0);
    }
    void GrayOut(const Rect* r) override {
        LongRect area;
        QDToLongRect(r, &area);
        myGrayOut(&area);
    }
    int16_t RightClickPopup(ConstStr255Param labels) override { return ::RightClickPopup(labels); }
    void SetDialogFont(Boolean printing) override { SetKorvanDialogFont(printing, nullptr); }
    // The tool selected in the Tools window, whose director then takes the tool's command
    // as a click on it would give it.
    void ChooseLinkTool() override {
        if (gToolsDir == nullptr) {
            gDrawTool = kLinkTool;
            return;
        }
        gToolsDir->SelectTool(kLinkTool);
        gToolsDir->DoCommand(-(int32_t{kToolsMenu} * 65536 + kLinkTool));
    }
};

// The windows of documents that show white paper: worksheets, texts, source code, plots
// and library lists.
class ProgramWindows : public ShellWindows {
public:
    bool WantsWhiteBackground(CDirector* director) override {
        return member(director, CWorkShtDoc) || member(director, CDebugSourceDoc) || member(director, CVocabListDoc) ||
               member(director, CPlotBox) || member(director, CIncludeDoc) || member(director, CTextDoc) ||
               member(director, CStructureDoc);
    }
};

// The active model hears of the program leaving and coming back to the front.
class ProgramApp : public ShellApp {
public:
    void OleActivateFrame(bool activate) override {
        if (gActiveModelWorkSht != nullptr) gActiveModelWorkSht->OleActivateFrame(activate);
    }
    // Block code gets ACTIVATEMODEL again, though the model was the last one activated.
    void ReactivateModelFromResume() override {
        if (gActiveModelDoc != nullptr) gActiveModelDoc->ActivateModel(true);
    }
};

// A drag started in the structure window's connector list starts from the list itself,
// never from a field inside it (its name editor).
class ProgramDrags : public PaneDrags {
public:
    bool IsConnectorPane(CView* view) override { return member(view, CConnectorPane); }
};

ProgramControls sControls;
ProgramWindows sWindows;
ProgramApp sApp;
ProgramDrags sDrags;

}  // namespace

void InstallProgramShells() {
    SetShellForControls(sControls);
    SetShellForWindows(sWindows);
    SetShellForApp(sApp);
    SetWindowsForPanoramas(WindowUpdatesAfterScrolls());
}

void RemoveProgramShells() {
    ResetShellForControls();
    ResetShellForWindows();
    ResetShellForApp();
    ResetWindowsForPanoramas();
}

DragPanes& ProgramDragPanes() { return sDrags; }
ShellForApp& ProgramShellForApp() { return sApp; }
ShellForControls& ProgramShellForControls() { return sControls; }
ShellForWindows& ProgramShellForWindows() { return sWindows; }
WindowsForPanoramas& ProgramWindowsForPanoramas() { return WindowUpdatesAfterScrolls(); }
