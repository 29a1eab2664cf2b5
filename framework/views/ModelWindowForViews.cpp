// framework/views/ModelWindowForViews.cpp
#include "framework/views/ModelWindowForViews.h"

#include "framework/core/CMouseTask.h"

// Hands the text border its mouse task through a replaceable object: callers reach whatever the
// pointer holds, at first a built-in default. The pointer does not own an installed object, which
// must stay alive until replaced or reset.
CMouseTask* ModelWindowForViews::NewHandleTask(int16_t taskNameIndex, CTextBorder*) {
    CMouseTask* task = new CMouseTask;
    task->IMouseTask(taskNameIndex);
    return task;
}

namespace {

ModelWindowForViews sNoModelWindow;
ModelWindowForViews* sModelWindow = &sNoModelWindow;

}  // namespace

ModelWindowForViews& TheModelWindowForViews() { return *sModelWindow; }
void SetModelWindowForViews(ModelWindowForViews& modelWindow) { sModelWindow = &modelWindow; }
void ResetModelWindowForViews() { sModelWindow = &sNoModelWindow; }
