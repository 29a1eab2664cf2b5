// app/tests/SeamsAtStartUp.h
#pragma once
// Every seam that one of the program's own subsystems can fill, and whether it holds more
// than its headless default now (the program's own object, where the program names it).
// That every function of a seam is the program's, or says why its default is, is
// scripts/check-seams.sh's to check.
#include <string>
#include <typeinfo>
#include <vector>

#include "blockcall/GlobalsRecord.h"
#include "devtools/compiler/CompileError.h"
#include "devtools/structure/DialogEditorWindows.h"
#include "devtools/debugger/CDebugArrayDoc.h"
#include "devtools/debugger/CDebugSourceDoc.h"
#include "devtools/structure/IncludeWindows.h"
#include "framework/dialogs/BlockDialogsForTabs.h"
#include "framework/text/ShellForEditBoxes.h"
#include "framework/text/ShellForStyledText.h"
#include "framework/views/PanWorlds.h"
#include "framework/views/ShellForViews.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/ErrorReporter.h"
#include "model/blocks/PlotterStore.h"
#include "model/blocks/TableBinding.h"
#include "dialogs/DialogTabs.h"
#include "dialogs/PlotClonePanes.h"
#include "app/ModelBuildingSeam.h"
#include "draw/DrawTools.h"
#include "app/ProgramSeams.h"
#include "app/ProgramShells.h"
#include "framework/app/ShellForApp.h"
#include "framework/controls/ShellForControls.h"
#include "framework/text/ShellForText.h"
#include "framework/views/CPanorama.h"
#include "framework/windows/ShellForWindows.h"
#include "modelwindow/CFindDialog.h"
#include "runtime/dialogs/DialogVariables.h"
#include "runtime/links/ServedPanes.h"
#include "runtime/messages/Selection.h"
#include "runtime/modelbuilding/ModelBuildingWindows.h"
#include "modelwindow/WorksheetClones.h"
#include "model/libraries/LibraryDialogs.h"
#include "model/run/RunWindowApplication.h"
#include "model/worksheet/CloneRecords.h"
#include "model/worksheet/BlockHotLinks.h"
#include "model/worksheet/CNotebook.h"
#include "model/worksheet/ModelDocuments.h"
#include "model/worksheet/WorksheetView.h"
#include "runtime/simcontrol/ModelDocument.h"
#include "runtime/xcmd/XCMDHost.h"
#include "shell/Grid.h"
#include "shell/ErrorState.h"
#include "shell/FrameBridges.h"
#include "shell/ShellViews.h"
#include "shell/help/CHelpBox.h"
#include "shell/printing/PrintingSeam.h"

// Takes a snapshot of which seams are filled, as a list of label and yes/no pairs. A single
// function asks the seams' accessors, hooks and pointers what they hold at that moment and turns
// the answers into rows, so a caller can go through the list and name any seam still at its
// default. Nothing is cached or installed here: the answers depend wholly on what was put in
// before the call, so the program's start-up has to come first. The rows are built by position,
// label before answer, so the order of the two members matters.
struct SeamState {
    // Words for a reader, not an identifier: nothing here looks a seam up by it, so it can be
    // reworded as far as this header goes, but it should still tell its row apart from the others.
    std::string name;
    // How much true proves depends on the row's test: for some it means exactly the program's
    // object, for others just something other than the plain default.
    bool filled;
};

// Builds a new vector on each call, so a list taken earlier does not change when a seam is filled
// later; call again to see the new state. It is inline so that several test sources can include
// this header without defining the function twice.
inline std::vector<SeamState> SeamsAtStartUp() {
    // The test in a row follows from what can be compared. Where the program's object has an
    // accessor or a name, addresses are compared, and another object of the same class reads
    // false. Where just the default class is known, typeid is compared with it: while
    // TheDrawHost() returns a plain DrawHost the types are equal and the row is false, and an
    // object of a derived class makes it true. This needs a class with a virtual function, since
    // typeid otherwise gives the declared type. The tabbed dialogs' row is turned round, == with
    // the wanted class DialogTabs, so a class derived from that reads false. Pointer rows show
    // merely that something is set.
    return {
        {"the shell's views", dynamic_cast<ShellViews*>(&TheShellForViews()) != nullptr},
        {"the documents' printers", typeid(TheDocumentsForPrinting()) != typeid(DocumentsForPrinting)},
        {"the edit boxes' numbers", typeid(TheShellForEditBoxes()) != typeid(ShellForEditBoxes)},
        {"styled text: colour, sizes, text-box tasks", typeid(TheShellForStyledText()) != typeid(ShellForStyledText)},
        {"error alert: the blocks", &TheErrorAlertContext() == &TheBlockErrorContext()},
        {"the open model documents", &TheModelDocuments() == &ProgramModelDocuments()},
        {"the libraries' questions", &TheLibraryDialogs() == &ProgramLibraryDialogs()},
        {"the run's report file", &TheRunWindowApplication() == &ProgramRunWindowApplication()},
        {"disposed blocks' dynamic arrays", typeid(TheBlockArrays()) != typeid(BlockArrays)},
        {"the plotters' points", &ThePlotterPoints() == &ProgramPlotterPoints()},
        {"the blocks' plotters", typeid(ThePlotterStore()) != typeid(PlotterStore)},
        {"the worksheet's window", typeid(TheWorksheetView()) != typeid(WorksheetView)},
        {"the clone records' panes", typeid(TheCloneRecordView()) != typeid(CloneRecordView)},
        {"the worksheet's clones", typeid(TheWorksheetClones()) != typeid(WorksheetClones)},
        {"the hot links of blocks that go", typeid(TheBlockHotLinks()) != typeid(BlockHotLinks)},
        {"the panes of served items", typeid(runtime::TheServedPanes()) != typeid(runtime::ServedPanes)},
        {"the draw lists' windows", typeid(TheDrawHost()) != typeid(DrawHost)},
        {"the wheel panning's mark worlds", typeid(ThePanWorlds()) != typeid(PanWorlds)},
        {"the notebook's window", typeid(TheNotebookWindows()) != typeid(NotebookWindows)},
        {"the active model document", typeid(TheActiveModelDocument()) != typeid(ActiveModelDocument)},
        {"the model's grid", typeid(TheGridWindows()) != typeid(GridWindows)},
        {"tabbed dialogs: the block dialogs' strip and canvas", typeid(TheBlockDialogsForTabs()) == typeid(DialogTabs)},
        {"the help window's libraries", &TheHelpLibraries() == &ProgramHelpLibraries()},
        {"the XCMD parameter block", runtime::XCMDHostInstalled()},
        {"the debugger's windows", &TheDebuggerWindows() == &ProgramDebuggerWindows()},
        {"the array viewers' tables", typeid(TheArrayViewerPanes()) != typeid(ArrayViewerPanes)},
        {"where compile errors are shown", vorl::gShowCompileErrorPlace == &ShowCompileErrorPlace},
        {"the wheel over library windows", typeid(TheWheelListScroller()) != typeid(WheelListScroller)},
        {"the model window's part in building models", &TheModelBuildingWindows() == &ProgramModelBuildingWindows()},
        {"block code's copy of a block", TheWorksheetCopyCommand() != nullptr},
        {"the plotters' graph clones", ThePlotClonePaneMaker() != nullptr},
        {"the control blocks' values", typeid(TheControlValues()) != typeid(ControlValues)},
        {"the structure windows' dialog editor", typeid(TheDialogEditorWindows()) != typeid(DialogEditorWindows)},
        {"the controls' shell: context menus, dimming, default buttons", &TheShellForControls() == &ProgramShellForControls()},
        {"the windows' shell: white paper, the frame's activation", &TheShellForWindows() == &ProgramShellForWindows()},
        {"the application's shell: suspend and resume", &TheShellForApp() == &ProgramShellForApp()},
        {"the text panes' shell: find, sizes, the input method", &TheShellForText() == &ProgramShellForText()},
        {"the strip a scroll uncovers, drawn at once", &TheWindowsForPanoramas() == &ProgramWindowsForPanoramas()},
    };
}
