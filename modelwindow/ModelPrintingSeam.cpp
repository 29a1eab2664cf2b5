// modelwindow/ModelPrintingSeam.cpp
#include "modelwindow/ModelPrintingSeam.h"

#include "framework/docs/CDocument.h"
#include "framework/windows/CWindow.h"

// Holds the parts the model printer consults, with a built-in default in place until others are
// set and again after a reset; without a window, the default's title is an empty Pascal string.
CDocument* ModelPrintParts::MakeDialogsDocument(CWorkSht*, CDocument*, Boolean) { return nullptr; }

void ModelPrintParts::FrontTitle(CDocument* front, Str255 title) {
    title[0] = 0;
    if (front != nullptr && front->window != nullptr) front->window->GetTitle(title);
}

namespace {
ModelPrintParts sHeadless;
ModelPrintParts* sParts = &sHeadless;
}  // namespace

ModelPrintParts& TheModelPrintParts() { return *sParts; }
// Only the address is kept, so `parts` must live until it is replaced or reset.
void SetModelPrintParts(ModelPrintParts& parts) { sParts = &parts; }
void ResetModelPrintParts() { sParts = &sHeadless; }
