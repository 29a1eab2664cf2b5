// modelwindow/ModelWindowView.h
#pragma once
// What the worksheet, the run-time library and the grid ask of the model window, answered
// by the model documents and their worksheet panes. The start-up installs them once the
// program's resources are open.

// Fills the colour palette and installs the model window's answers.
void InstallModelWindow();
void RemoveModelWindow();

#include "model/worksheet/ModelDocuments.h"

// The open model documents as the model sees them: the active document's changed flag,
// the folders of the models' files and their global arrays. A program that runs a model
// without a document answers the folder questions itself when no document has a file.
class ModelWindowDocuments : public ModelDocuments {
public:
    // The worksheets of the model windows, in a list this object keeps and refills.
    CList* OpenWorksheets() override;
    void SetActiveModelChanged(Boolean changed) override;
    Boolean ActiveModelFolder(int16_t* vRefNum, int32_t* dirID) override;
    KvDB* DatabaseOf(CObject* modelDoc) override;
    CBreakPointList* BreakpointsOf(CObject* modelDoc, Boolean create) override;
    Boolean ModelFolder(CWorkSht* worksheet, int16_t* vRefNum, int32_t* dirID) override;
    void MakeActiveModel(CWorkSht* worksheet) override;
    // The file of a model window, or the one a model window is being read from.
    Boolean HoldsModelFile(const std::string& path) override;
};
