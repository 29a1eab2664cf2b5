// shell/Scaling.cpp
#include "shell/Scaling.h"

namespace {

// Scales coordinates with integer arithmetic; points and rectangles pass through 16-bit helpers
// that narrow the 32-bit result.
int16_t Scale16(int16_t c) { return static_cast<int16_t>(ScaleWValue(c)); }
int16_t Inverse16(int16_t c) { return static_cast<int16_t>(InverseScaleWValue(c)); }

}  // namespace

int32_t ScaleWValue(int32_t v) {
    if (gCurrentScale == 0) return v;
    // The unsigned product wraps on overflow; it is made signed again before dividing, so -5 at
    // 150 percent gives -7.
    return static_cast<int32_t>(static_cast<uint32_t>(v) * static_cast<uint32_t>(gCurrentScale)) / 100;
}

int32_t InverseScaleWValue(int32_t v) {
    if (gCurrentScale == 0) return v;
    return static_cast<int32_t>(static_cast<uint32_t>(v) * 100u) / gCurrentScale;
}

void ScaleWPoint(Point* p) {
    p->v = Scale16(p->v);
    p->h = Scale16(p->h);
}

void ScaleWRect(Rect* r) {
    // Without this return, a scale of 0 would still add 1 below.
    if (gCurrentScale == 0) return;
    r->top = Scale16(r->top);
    r->left = Scale16(r->left);
    // A bottom of 10 at 150 percent becomes 16.
    r->bottom = static_cast<int16_t>(Scale16(r->bottom) + 1);
    r->right = static_cast<int16_t>(Scale16(r->right) + 1);
}

void InverseScaleWPoint(Point* p) {
    p->v = Inverse16(p->v);
    p->h = Inverse16(p->h);
}

void InverseScaleWRect(Rect* r) {
    r->top = Inverse16(r->top);
    r->left = Inverse16(r->left);
    r->bottom = Inverse16(r->bottom);
    r->right = Inverse16(r->right);
}
