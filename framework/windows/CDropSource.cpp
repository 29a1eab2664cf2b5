// framework/windows/CDropSource.cpp
#include "framework/windows/CDropSource.h"

// Steers a drag while it runs; Escape is tested first, so Escape with the button already up
// cancels instead of dropping.
HRESULT CDropSource::QueryContinueDrag(bool escapePressed, uint32_t keyState) {
    if (escapePressed) return DRAGDROP_S_CANCEL;
    if ((keyState & MK_LBUTTON) == 0) return DRAGDROP_S_DROP;
    return S_OK;
}

HRESULT CDropSource::GiveFeedback(uint32_t) { return DRAGDROP_S_USEDEFAULTCURSORS; }
