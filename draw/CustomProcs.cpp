// draw/CustomProcs.cpp
#include "draw/CustomProcs.h"

#include "toolbox/quickdraw/QuickDraw.h"

// Lets text be drawn without wiping what lies behind it, by swapping two of a port's drawing
// procedures. TransparentTextScope sets the global and puts its own record on the current port;
// CustomRect and CustomRgn then test the global at each call.
TEHandle gTransparentTE = nullptr;

void CustomRect(GrafVerb verb, const Rect* r) {
    if (gTransparentTE != nullptr && verb == kQDGrafVerbErase) return;
    StdRect(verb, r);
}

void CustomRgn(GrafVerb verb, RgnHandle rgn) {
    if (gTransparentTE != nullptr && verb == kQDGrafVerbErase) return;
    StdRgn(verb, rgn);
}

void SetCustomProcs(QDProcs* procs, const QDProcs* from) {
    if (from != nullptr)
        *procs = *from;
    else
        SetStdProcs(procs);
    procs->rectProc = CustomRect;
    procs->rgnProc = CustomRgn;
}

TransparentTextScope::TransparentTextScope(TEHandle te) : savedTE_(gTransparentTE), port_(nullptr), savedProcs_(nullptr) {
    gTransparentTE = te;
    GetPort(&port_);
    if (port_ == nullptr) return;
    savedProcs_ = port_->grafProcs;
    SetCustomProcs(&procs_, savedProcs_);
    // The port now points into this object, so nested scopes must end in reverse order.
    port_->grafProcs = &procs_;
}

TransparentTextScope::~TransparentTextScope() {
    gTransparentTE = savedTE_;
    if (port_ != nullptr) port_->grafProcs = savedProcs_;
}
