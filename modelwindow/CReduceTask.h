// modelwindow/CReduceTask.h
#pragma once
// The undo task of a zoom change: made before the change, it keeps the scale and scroll
// position the pane had; undoing exchanges them with the pane's live ones, so that the
// same call redoes.
#include "framework/core/CTask.h"
#include "framework/core/LongCoords.h"

class CWorkShtPane;

class CReduceTask : public CTask {
    DECLARE_CLASS_INFO(CReduceTask)
public:
    void IReduceTask(CWorkShtPane* aPane);
    void Undo() override;

    CWorkShtPane* pane;   // not owned
    int16_t scale;
    LongPt position;
};
