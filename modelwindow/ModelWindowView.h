// modelwindow/ModelWindowView.h
#pragma once
// What the worksheet, the run-time library and the grid ask of the model window, answered
// by the model documents and their worksheet panes. The start-up installs them once the
// program's resources are open.

// Fills the colour palette and installs the model window's answers.
void InstallModelWindow();
void RemoveModelWindow();
