// framework/windows/CDropSource.h
#pragma once
// Answers during a drag of ours: Escape cancels it, letting go of the left button drops
// it, and the display's own drag cursors are shown.
#include "framework/windows/DragObjects.h"

class CDropSource : public IDropSource {
public:
    HRESULT QueryContinueDrag(bool escapePressed, uint32_t keyState) override;
    HRESULT GiveFeedback(uint32_t effect) override;
};
