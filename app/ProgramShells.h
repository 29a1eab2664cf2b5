// app/ProgramShells.h
#pragma once
// The program's side of what the framework's controls, windows, application object and
// panoramas ask of the layers above them: the context popups and the clone tool, dimming,
// default buttons and the dialog font; the windows that erase in white; the active model
// told of suspend and resume; the strip a scroll uncovers drawn at once.
class DragPanes;
class ShellForApp;
class ShellForControls;
class ShellForWindows;
class WindowsForPanoramas;

void InstallProgramShells();
void RemoveProgramShells();

// The drag panes of the program's windows: the framework's, with the block structure's
// connector list never searched inside. The application installs it with the drag
// handlers.
DragPanes& ProgramDragPanes();

// The program's objects, for the start-up test.
ShellForApp& ProgramShellForApp();
ShellForControls& ProgramShellForControls();
ShellForWindows& ProgramShellForWindows();
WindowsForPanoramas& ProgramWindowsForPanoramas();
