// app/ProgramSeams.h
#pragma once
// The seams that the program's own subsystems fill: where a lower layer reaches a higher
// one through an interface it owns, the start-up installs the higher layer's side here,
// once. Seams whose other side is a window the program does not make yet keep their
// headless default.
#include <memory>
#include <string>

void InstallProgramSeams();
// Puts every seam back to its default (the program is shutting down).
void RemoveProgramSeams();

// The model file now active (empty: none); its folder is where libraries and values files
// are looked for first.
void SetActiveModelPath(const std::string& modelPath);
// The breakpoints of the model that runs without a model document (a run without
// windows); null for none.
class CBreakPointList;
void SetActiveModelBreakpoints(std::shared_ptr<CBreakPointList> breakpoints);
// The name of a report or trace file of the active model's run: the model's file name
// without ".mok", a space and `defaultName` ("Tank Report.txt"); `defaultName` alone for a
// model without a file. Mac Roman, as the default names.
std::string ReportNameForModel(const std::string& defaultName);
// Notes that need no answer go to stderr (the program without a screen) instead of an
// alert.
void SetNoticesOnConsole(bool onConsole);

// The seams' program sides, for the start-up test.
class ModelDocuments;
class LibraryDialogs;
class RunWindowApplication;
class PlotterPoints;
class HelpLibraries;
ModelDocuments& ProgramModelDocuments();
LibraryDialogs& ProgramLibraryDialogs();
RunWindowApplication& ProgramRunWindowApplication();
PlotterPoints& ProgramPlotterPoints();
HelpLibraries& ProgramHelpLibraries();
