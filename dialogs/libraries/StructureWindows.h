// dialogs/libraries/StructureWindows.h
#pragma once
// Fills the block structure windows' seam with the program's dialogs (the save-block
// dialog, the block type dialog) and the open models.
void InstallStructureWindows();
void RemoveStructureWindows();
