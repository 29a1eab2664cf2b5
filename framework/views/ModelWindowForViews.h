// framework/views/ModelWindowForViews.h
#pragma once
// What the text border asks of the model window (a layer above the framework): the
// mouse task that moves or resizes a text block by the handle grabbed. The model window
// installs its own at start-up; the default task tracks the mouse and changes nothing.
#include <cstdint>

class CMouseTask;
class CTextBorder;

class ModelWindowForViews {
public:
    virtual ~ModelWindowForViews() = default;
    // A new initialised task (CHandleTask) for the border's grabbedHandle.
    virtual CMouseTask* NewHandleTask(int16_t taskNameIndex, CTextBorder* border);
};

ModelWindowForViews& TheModelWindowForViews();
void SetModelWindowForViews(ModelWindowForViews& modelWindow);
void ResetModelWindowForViews();
