// shell/Drawing.cpp
#include "shell/Drawing.h"

#include "toolbox/quickdraw/QuickDraw.h"

void myGrayOut(const LongRect* r) {
    Rect qdRect;
    LongToQDRect(r, &qdRect);
    PenPat(&qd.gray);
    PenMode(patBic);
    PaintRect(&qdRect);
    PenNormal();
}

void EraseRectKorvan(const Rect* r) { EraseRect(r); }
