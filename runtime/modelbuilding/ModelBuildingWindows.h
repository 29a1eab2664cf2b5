// runtime/modelbuilding/ModelBuildingWindows.h
#pragma once
// What the model-building functions of block code ask of the model window and the
// application: whether a model file is being read, the pane commands that act on the
// selection (Duplicate, Clear with undo, make a hierarchical block), the pane's bounds,
// the open model windows, the model's font and quitting. The default is the program
// without a model window: nothing is being read, the commands do what the worksheet can
// do alone, and there are no windows to activate. The start-up installs the real one.
#include <vector>

#include "toolbox/MacTypes.h"

class CWorkSht;
class CWorkShtObj;
struct SFReply;

class ModelBuildingWindows {
public:
    virtual ~ModelBuildingWindows() = default;
    // A model file is being read (gDuringOpenModel).
    virtual Boolean ReadingModel() { return false; }
    // The worksheet pane recomputes the area it scrolls over.
    virtual void CalculateBounds(CWorkSht* ws) { (void)ws; }
    // The pane's Duplicate command on the worksheet's selection.
    virtual void Duplicate(CWorkSht* ws) { (void)ws; }
    // The pane's Clear command on the worksheet's selection, kept for the model's Undo:
    // each selected block is sent DELETEBLOCK once, and when none refuses the selection
    // goes. Without the model window it goes for good. Answers whether it went.
    virtual Boolean ClearSelectionUndoably(CWorkSht* ws);
    // The selection of the worksheet becomes a hierarchical block named `name`; null
    // when none was made.
    virtual CWorkShtObj* MakeIntoHBlock(CWorkSht* ws, const unsigned char* name) { (void)ws; (void)name; return nullptr; }
    // The top-level worksheets of the open model windows, in window-list order.
    virtual std::vector<CWorkSht*> OpenWorksheets() { return {}; }
    // The frame window takes the keyboard; the model of `ws` becomes the active one and
    // its window comes to the front.
    virtual void FocusFrame() {}
    virtual void ActivateModel(CWorkSht* ws) { (void)ws; }
    // The active model document's text font becomes `family`.
    virtual void SetModelFont(int16_t family) { (void)family; }
    // The application quits once the block code that asked has returned.
    virtual void QuitAfterBlockCode() {}
    // Asks the user where the model `name` is that a link partner named (the open dialog
    // 171, model files only); true when a file was chosen. Without the program's windows
    // there is no one to ask: false at once.
    virtual Boolean LocateModel(const unsigned char* name, SFReply* reply) {
        (void)name;
        (void)reply;
        return false;
    }
};

ModelBuildingWindows& TheModelBuildingWindows();
void SetModelBuildingWindows(ModelBuildingWindows& windows);
void ResetModelBuildingWindows();
