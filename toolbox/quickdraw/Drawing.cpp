// toolbox/quickdraw/Drawing.cpp
// Rectangles, round rectangles, ovals, arcs, polygons and regions: each call goes to the
// port's bottleneck procedure, and the standard procedures record (picture, region) and
// paint. Frames are drawn inside the shape, as thick as the pen.
#include <algorithm>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QDInternal.h"

namespace qdraw {

namespace {

// Turns shape calls into painted pixels in two layers. A public call picks a verb and goes through
// the current port's procedure table, which is this one unless the port has its own record. The
// standard procedure then adds the shape to an open picture, adds frames (arcs excepted) to an
// open region, and paints if the pen is visible. Recording comes before the visibility test, so a
// hidden pen still builds pictures and regions. Fill patterns travel in the port, so they must be
// stored before the dispatch.
constexpr QDProcs kStdProcs{StdText, StdLine,  StdRect, StdRRect,   StdOval,   StdArc,   StdPoly,
                            StdRgn,  StdBits,  StdComment, StdTxMeas, StdGetPic, StdPutPic};

// Paints a shape for a verb; frames come as the shape minus its inside.
void PaintVerb(GrafPtr port, GrafVerb verb, const Bands& shape) {
    // The inside has already been taken out of a frame, so it is painted like any solid shape and
    // only the ink differs.
    const Ink ink = verb == kQDGrafVerbFrame ? PenInk(port) : VerbInk(port, verb);
    PaintBands(port, shape, ink);
}

// pnVis is a level, not a flag: 0 and above draws, below 0 hides. Only painting depends on it, so
// the standard procedures test it after recording.
bool Drawing(GrafPtr port) { return port != nullptr && port->pnVis >= 0; }

}  // namespace

const QDProcs& ProcsOf(GrafPtr port) {
    // One table serves all ports with their own procedures, so the returned reference holds good
    // only until the next such call. Callers take the procedure out at once, which lets a custom
    // procedure draw and refill the table while it runs.
    static QDProcs merged;
    if (port == nullptr || port->grafProcs == nullptr) return kStdProcs;
    // A record with empty slots keeps the standard procedure for them.
    const QDProcs& p = *port->grafProcs;
    // The initialisers go by position, so their order must follow the fields of QDProcs, as in
    // kStdProcs.
    merged = QDProcs{p.textProc ? p.textProc : StdText,         p.lineProc ? p.lineProc : StdLine,
                     p.rectProc ? p.rectProc : StdRect,         p.rRectProc ? p.rRectProc : StdRRect,
                     p.ovalProc ? p.ovalProc : StdOval,         p.arcProc ? p.arcProc : StdArc,
                     p.polyProc ? p.polyProc : StdPoly,         p.rgnProc ? p.rgnProc : StdRgn,
                     p.bitsProc ? p.bitsProc : StdBits,         p.commentProc ? p.commentProc : StdComment,
                     p.txMeasProc ? p.txMeasProc : StdTxMeas,   p.getPicProc ? p.getPicProc : StdGetPic,
                     p.putPicProc ? p.putPicProc : StdPutPic};
    return merged;
}

}  // namespace qdraw

using namespace qdraw;

void SetStdProcs(QDProcs* procs) {
    // With a null port ProcsOf gives the standard table. The caller gets a full copy and can
    // replace single slots without touching the original.
    if (procs != nullptr) *procs = ProcsOf(nullptr);
}
void SetStdCProcs(CQDProcs* procs) { SetStdProcs(procs); }

// --- Standard procedures ------------------------------------------------------------------------

void StdRect(GrafVerb verb, const Rect* r) {
    GrafPtr port = Port();
    if (port == nullptr || r == nullptr) return;
    if (RecordingPicture(port)) PicRecordRect(port, verb, *r);
    // The region gets the whole rectangle, not the ring that is painted below, and gets it even
    // while the pen is hidden.
    if (verb == kQDGrafVerbFrame && port->rgnSave != nullptr) RgnRecordShape(port, RectShape(*r));
    if (!Drawing(port)) return;
    if (verb == kQDGrafVerbFrame) {
        Rect in = *r;
        // The inset takes one pen size off each side. A rectangle from h 10 to 30 and v 10 to 20
        // with a pen 2 wide and 1 high has an inside of 12 to 28 by 11 to 19, which leaves sides 2
        // wide and top and bottom edges 1 high.
        InsetRect(&in, port->pnSize.h, port->pnSize.v);
        // A pen lacking width or height draws nothing. Without this test a pen 0 wide and 1 high
        // would still paint the top and bottom edges.
        if (port->pnSize.h <= 0 || port->pnSize.v <= 0) return;
        PaintVerb(port, verb, FrameShape(RectShape(*r), RectShape(in)));
    } else {
        PaintVerb(port, verb, RectShape(*r));
    }
}

void StdRRect(GrafVerb verb, const Rect* r, int16_t ow, int16_t oh) {
    GrafPtr port = Port();
    if (port == nullptr || r == nullptr) return;
    if (RecordingPicture(port)) PicRecordRRect(port, verb, *r, ow, oh);
    // The recorded shape is built without the limit that the painted one takes below, so the
    // region does not depend on the port's clip.
    if (verb == kQDGrafVerbFrame && port->rgnSave != nullptr) RgnRecordShape(port, RRectShape(*r, ow, oh));
    if (!Drawing(port)) return;
    const Limit lim = ClipLimit(port);
    const Bands outer = RRectShape(*r, ow, oh, lim);
    if (verb == kQDGrafVerbFrame) {
        if (port->pnSize.h <= 0 || port->pnSize.v <= 0) return;
        Rect in = *r;
        InsetRect(&in, port->pnSize.h, port->pnSize.v);
        // The corner ovals shrink by the pen on both sides, like the rectangle, so that the border
        // follows the curve. A 16 by 16 corner with a 3 by 3 pen has an inner corner of 10 by 10.
        PaintVerb(port, verb, FrameShape(outer, RRectShape(in, ow - 2 * port->pnSize.h, oh - 2 * port->pnSize.v, lim)));
    } else {
        PaintVerb(port, verb, outer);
    }
}

void StdOval(GrafVerb verb, const Rect* r) {
    GrafPtr port = Port();
    if (port == nullptr || r == nullptr) return;
    if (RecordingPicture(port)) PicRecordOval(port, verb, *r);
    if (verb == kQDGrafVerbFrame && port->rgnSave != nullptr) RgnRecordShape(port, OvalShape(*r));
    if (!Drawing(port)) return;
    const Limit lim = ClipLimit(port);
    const Bands outer = OvalShape(*r, lim);
    if (verb == kQDGrafVerbFrame) {
        if (port->pnSize.h <= 0 || port->pnSize.v <= 0) return;
        Rect in = *r;
        InsetRect(&in, port->pnSize.h, port->pnSize.v);
        PaintVerb(port, verb, FrameShape(outer, OvalShape(in, lim)));
    } else {
        PaintVerb(port, verb, outer);
    }
}

void StdArc(GrafVerb verb, const Rect* r, int16_t startAngle, int16_t arcAngle) {
    GrafPtr port = Port();
    if (port == nullptr || r == nullptr) return;
    if (RecordingPicture(port)) PicRecordArc(port, verb, *r, startAngle, arcAngle);
    if (!Drawing(port)) return;
    // Only frames use the pen size, so an empty pen must not stop the other verbs.
    if (verb == kQDGrafVerbFrame && (port->pnSize.h <= 0 || port->pnSize.v <= 0)) return;
    // An arc's frame is the curve alone, without the two radii, so taking an inset shape from the
    // wedge would not give it. ArcShape gets the frame flag and the pen size and builds the stroke
    // itself.
    PaintVerb(port, verb, ArcShape(*r, startAngle, arcAngle, verb == kQDGrafVerbFrame, port->pnSize,
                                    ClipLimit(port)));
}

void StdPoly(GrafVerb verb, PolyHandle poly) {
    GrafPtr port = Port();
    if (port == nullptr) return;
    if (RecordingPicture(port)) PicRecordPoly(port, verb, poly);
    if (verb == kQDGrafVerbFrame) {
        const std::vector<Edge> edges = PolyEdges(poly, false);
        // An open region takes the polygon as single lines, not as a finished shape. Point has its
        // vertical coordinate first, hence y before x.
        if (port->rgnSave != nullptr)
            for (const Edge& e : edges)
                RgnRecordLine(port, Point{static_cast<int16_t>(e.y0), static_cast<int16_t>(e.x0)},
                              Point{static_cast<int16_t>(e.y1), static_cast<int16_t>(e.x1)});
        if (!Drawing(port)) return;
        // The strokes are joined into one shape and painted once. Painted one by one in an XOR
        // mode, they would cancel each other where edges meet at a corner.
        Bands all;
        const Limit lim = ClipLimit(port);
        for (const Edge& e : edges)
            all = Bands::Combine(all, LineShape(Point{static_cast<int16_t>(e.y0), static_cast<int16_t>(e.x0)},
                                                Point{static_cast<int16_t>(e.y1), static_cast<int16_t>(e.x1)},
                                                port->pnSize, lim),
                                 Bands::Op::kUnion);
        PaintVerb(port, verb, all);
        return;
    }
    if (!Drawing(port)) return;
    PaintVerb(port, verb, PolygonShape(PolyEdges(poly, true), ClipLimit(port)));
}

void StdRgn(GrafVerb verb, RgnHandle rgn) {
    GrafPtr port = Port();
    if (port == nullptr) return;
    if (RecordingPicture(port)) PicRecordRgn(port, verb, rgn);
    // The bands are worked out once and serve the region record, the frame and the fill alike.
    const Bands shape = RgnBands(rgn);
    if (verb == kQDGrafVerbFrame && port->rgnSave != nullptr) RgnRecordShape(port, shape);
    if (!Drawing(port)) return;
    if (verb == kQDGrafVerbFrame) {
        if (port->pnSize.h <= 0 || port->pnSize.v <= 0) return;
        // The inside comes from insetting the bands themselves, not their bounding box, so the
        // frame follows the region's outline.
        PaintVerb(port, verb, FrameShape(shape, shape.Inset(port->pnSize.h, port->pnSize.v)));
    } else {
        PaintVerb(port, verb, shape);
    }
}

// --- The calls -----------------------------------------------------------------------------------------

namespace {
void DoRect(GrafVerb verb, const Rect* r) {
    // The call goes through the table even for a plain port, so a custom rectProc sees every
    // rectangle verb. A null rectangle is passed on: StdRect returns on it, and a custom procedure
    // must deal with it itself.
    if (GrafPtr p = Port()) ProcsOf(p).rectProc(verb, r);
}
void DoRRect(GrafVerb verb, const Rect* r, int16_t ow, int16_t oh) {
    if (GrafPtr p = Port()) ProcsOf(p).rRectProc(verb, r, ow, oh);
}
void DoOval(GrafVerb verb, const Rect* r) {
    if (GrafPtr p = Port()) ProcsOf(p).ovalProc(verb, r);
}
void DoArc(GrafVerb verb, const Rect* r, int16_t s, int16_t a) {
    if (GrafPtr p = Port()) ProcsOf(p).arcProc(verb, r, s, a);
}
void DoPoly(GrafVerb verb, PolyHandle poly) {
    if (GrafPtr p = Port()) ProcsOf(p).polyProc(verb, poly);
}
void DoRgn(GrafVerb verb, RgnHandle rgn) {
    if (GrafPtr p = Port()) ProcsOf(p).rgnProc(verb, rgn);
}
// The fill verbs take their pattern through the port's fill pattern.
void SetFill(const Pattern* pat) {
    // A null pattern leaves both fields alone; the fill still goes ahead, with the pattern the
    // port already had.
    if (GrafPtr p = Port(); p != nullptr && pat != nullptr) {
        p->fillPat = *pat;
        // Clearing the pixel pattern leaves fillPat as the one just asked for, with no earlier
        // colour pattern beside it.
        p->fillPixPat = nullptr;
    }
}
}  // namespace

void FrameRect(const Rect* r) { DoRect(kQDGrafVerbFrame, r); }
// The names with the Mac prefix forward to the plain ones, so a change to a plain call reaches
// both.
void MacFrameRect(const Rect* r) { FrameRect(r); }
void PaintRect(const Rect* r) { DoRect(kQDGrafVerbPaint, r); }
void EraseRect(const Rect* r) { DoRect(kQDGrafVerbErase, r); }
void InvertRect(const Rect* r) { DoRect(kQDGrafVerbInvert, r); }
void MacInvertRect(const Rect* r) { InvertRect(r); }
void FillRect(const Rect* r, const Pattern* pat) {
    SetFill(pat);
    DoRect(kQDGrafVerbFill, r);
}
void MacFillRect(const Rect* r, const Pattern* pat) { FillRect(r, pat); }

void FrameRoundRect(const Rect* r, int16_t ow, int16_t oh) { DoRRect(kQDGrafVerbFrame, r, ow, oh); }
void PaintRoundRect(const Rect* r, int16_t ow, int16_t oh) { DoRRect(kQDGrafVerbPaint, r, ow, oh); }
void EraseRoundRect(const Rect* r, int16_t ow, int16_t oh) { DoRRect(kQDGrafVerbErase, r, ow, oh); }
void InvertRoundRect(const Rect* r, int16_t ow, int16_t oh) { DoRRect(kQDGrafVerbInvert, r, ow, oh); }
void FillRoundRect(const Rect* r, int16_t ow, int16_t oh, const Pattern* pat) {
    SetFill(pat);
    DoRRect(kQDGrafVerbFill, r, ow, oh);
}

void FrameOval(const Rect* r) { DoOval(kQDGrafVerbFrame, r); }
void PaintOval(const Rect* r) { DoOval(kQDGrafVerbPaint, r); }
void EraseOval(const Rect* r) { DoOval(kQDGrafVerbErase, r); }
void InvertOval(const Rect* r) { DoOval(kQDGrafVerbInvert, r); }
void FillOval(const Rect* r, const Pattern* pat) {
    SetFill(pat);
    DoOval(kQDGrafVerbFill, r);
}

void FrameArc(const Rect* r, int16_t s, int16_t a) { DoArc(kQDGrafVerbFrame, r, s, a); }
void PaintArc(const Rect* r, int16_t s, int16_t a) { DoArc(kQDGrafVerbPaint, r, s, a); }
void EraseArc(const Rect* r, int16_t s, int16_t a) { DoArc(kQDGrafVerbErase, r, s, a); }
void InvertArc(const Rect* r, int16_t s, int16_t a) { DoArc(kQDGrafVerbInvert, r, s, a); }
void FillArc(const Rect* r, int16_t s, int16_t a, const Pattern* pat) {
    SetFill(pat);
    DoArc(kQDGrafVerbFill, r, s, a);
}

void FramePoly(PolyHandle poly) { DoPoly(kQDGrafVerbFrame, poly); }
void PaintPoly(PolyHandle poly) { DoPoly(kQDGrafVerbPaint, poly); }
void ErasePoly(PolyHandle poly) { DoPoly(kQDGrafVerbErase, poly); }
void InvertPoly(PolyHandle poly) { DoPoly(kQDGrafVerbInvert, poly); }
void FillPoly(PolyHandle poly, const Pattern* pat) {
    SetFill(pat);
    DoPoly(kQDGrafVerbFill, poly);
}

void FrameRgn(RgnHandle rgn) { DoRgn(kQDGrafVerbFrame, rgn); }
void MacFrameRgn(RgnHandle rgn) { FrameRgn(rgn); }
void PaintRgn(RgnHandle rgn) { DoRgn(kQDGrafVerbPaint, rgn); }
void MacPaintRgn(RgnHandle rgn) { PaintRgn(rgn); }
void EraseRgn(RgnHandle rgn) { DoRgn(kQDGrafVerbErase, rgn); }
void InvertRgn(RgnHandle rgn) { DoRgn(kQDGrafVerbInvert, rgn); }
void MacInvertRgn(RgnHandle rgn) { InvertRgn(rgn); }
void FillRgn(RgnHandle rgn, const Pattern* pat) {
    // The pattern stays in the port after the call, as nothing here puts the earlier one back.
    SetFill(pat);
    DoRgn(kQDGrafVerbFill, rgn);
}
void MacFillRgn(RgnHandle rgn, const Pattern* pat) { FillRgn(rgn, pat); }
