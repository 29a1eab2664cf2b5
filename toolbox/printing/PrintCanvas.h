// toolbox/printing/PrintCanvas.h
#pragma once
// The printing port's drawing procedures: while a page is being written, QuickDraw's
// shapes, text and bits drawn in the port become vector paths, real text in the port's
// font and images on the page's cairo context, instead of the port's pixels.
#include <cairo.h>

#include "toolbox/quickdraw/QDTypes.h"

namespace printing {

// Fills procs with the printing port's procedures.
void SetPrintProcs(QDProcs* procs);
// From Begin to End, what the port draws goes onto cr, whose (0, 0) is the top left of
// the port's pixels (the paper). Outside, the procedures draw as the standard ones.
void BeginCanvas(GrafPtr port, cairo_t* cr);
void EndCanvas(GrafPtr port);

}  // namespace printing
