// draw/DrawScale.h
#pragma once
// The zoom of a scaled list in gCurrentScale for the life of the guard; other lists
// leave it as it is.
#include "draw/CDrawList.h"
#include "shell/Scaling.h"

class DrawScale {
public:
    explicit DrawScale(CDrawList* list) : saved_(gCurrentScale) {
        if (list != nullptr && list->scaled) gCurrentScale = list->GetScale();
    }
    ~DrawScale() { gCurrentScale = saved_; }
    DrawScale(const DrawScale&) = delete;
    DrawScale& operator=(const DrawScale&) = delete;

private:
    int16_t saved_;
};
