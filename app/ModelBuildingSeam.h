// app/ModelBuildingSeam.h
#pragma once
// The model window's side of what block code's model-building functions ask of it.
class ModelBuildingWindows;

void InstallModelBuildingWindows();
void RemoveModelBuildingWindows();
ModelBuildingWindows& ProgramModelBuildingWindows();
