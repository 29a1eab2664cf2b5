// draw/CustomProcs.h
#pragma once
// The rectangle and region bottlenecks that let text be drawn over a picture: while
// gTransparentTE names a text record, erasing does nothing; every other verb, and every
// verb at other times, goes to the standard procedure.
#include "toolbox/quickdraw/QDTypes.h"
#include "toolbox/textedit/TextEdit.h"

extern TEHandle gTransparentTE;

void CustomRect(GrafVerb verb, const Rect* r);
void CustomRgn(GrafVerb verb, RgnHandle rgn);

// Fills a bottleneck record: the port's own procedures (the standard ones when it has
// none) with CustomRect and CustomRgn in place.
void SetCustomProcs(QDProcs* procs, const QDProcs* from);

// For its life: gTransparentTE names the record and the current port draws rectangles
// and regions through the custom procedures; both are put back at its end.
class TransparentTextScope {
public:
    explicit TransparentTextScope(TEHandle te);
    ~TransparentTextScope();
    TransparentTextScope(const TransparentTextScope&) = delete;
    TransparentTextScope& operator=(const TransparentTextScope&) = delete;

private:
    TEHandle savedTE_;
    GrafPtr port_;
    QDProcsPtr savedProcs_;
    QDProcs procs_;
};
