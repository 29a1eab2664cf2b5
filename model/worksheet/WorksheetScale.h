// model/worksheet/WorksheetScale.h
#pragma once
// Worksheet coordinates at the view's scale in percent (0 means unscaled): values are
// multiplied by scale / 100 and truncated; the inverse divides.
#include "toolbox/MacTypes.h"

inline int16_t ScaleValue(int32_t v, int16_t scale) {
    return static_cast<int16_t>(scale == 0 ? v : v * scale / 100);
}
inline int16_t InverseScaleValue(int32_t v, int16_t scale) {
    return static_cast<int16_t>(scale == 0 ? v : v * 100 / scale);
}
inline void ScaleRect(Rect* r, int16_t scale) {
    r->top = ScaleValue(r->top, scale);
    r->left = ScaleValue(r->left, scale);
    r->bottom = ScaleValue(r->bottom, scale);
    r->right = ScaleValue(r->right, scale);
}
