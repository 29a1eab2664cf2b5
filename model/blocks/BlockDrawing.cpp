// model/blocks/BlockDrawing.cpp
// A block on its worksheet: its rectangles (frame, connectors, and the area with its
// label and animation), its drawing into the current port, its wires, and which of its
// parts a point hits.
#include <cstring>

#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "framework/core/Failure.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/ErrorReporter.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "shell/ErrorState.h"
#include "shell/Preferences.h"
#include "shell/Scaling.h"
#include "shell/host/HostPaths.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/KeptPortState.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/utilities/NumberStrings.h"

namespace {
constexpr int16_t kLabelFont = 1;
constexpr int16_t kLabelSize = 9;
// Height added below a block's frame for its label, before any scaling.
constexpr int16_t kLabelGrowth = 17;
constexpr int16_t kMarkStrings = 500;
constexpr int16_t kReportMark = 86;
constexpr int16_t kTraceMark = 87;
constexpr int16_t kDebugFrame = 3;
constexpr int16_t kShadowOffset = 2;
constexpr int16_t kWin32sVersion = 1;   // drew no shadows
constexpr int32_t kDropShadowsOffPreference = 25;

// The stored preference says "off", so zero means shadows are drawn; with no preferences loaded
// they are drawn too.
bool DropShadowsOn() { return prefs == nullptr || getPreference(kDropShadowsOffPreference) == 0; }
constexpr int16_t kMessageBoxHeight = 14;
constexpr Pattern kGray = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};

// The outline of what the icon's objects draw (animation objects aside: block code
// shows them), within the picture's frame; empty without objects.
void ObjectsOutline(CVocab* vocab, const Rect& frame, RgnHandle outline) {
    // The resource may be known but not in memory, so it is loaded before its handle is
    // dereferenced. Missing or empty objects leave the outline as the caller passed it, which lets
    // BuildIconShadow turn to the picture instead.
    Handle objects = vocab->Res(kVocabMOBJ);
    if (objects != nullptr) LoadResource(objects);
    if (objects == nullptr || *objects == nullptr || GetHandleSize(objects) == 0) return;
    CDrawList* list = new CDrawList;
    list->IDrawList(nullptr, nullptr, nullptr, false);
    RgnHandle one = NewRgn();
    TRY {
        list->AppendObjList(objects, vocab, false);
        for (int32_t i = 1; i <= list->GetNumItems(); ++i) {
            CDrawObj* o = list->ObjectAt(i);
            if (o->kind == kDrawAnimation) continue;
            o->DrawRgn(one);
            UnionRgn(outline, one, outline);
        }
    } CATCH {
        DisposeRgn(one);
        list->DisposeAll();
    } ENDTRY
    DisposeRgn(one);
    list->DisposeAll();
    // Objects reach past the picture's frame by no more than it shows.
    RgnHandle clip = NewRgn();
    // RectRgn and SectRgn replace what the accumulated outline had outside the frame; the outline
    // is still in the picture's own coordinates here.
    RectRgn(clip, &frame);
    SectRgn(outline, clip, outline);
    DisposeRgn(clip);
}

// The outline of the picture drawn into its frame, recorded as a region in a port of its
// own, so that nothing of it lands on the screen.
void PictureOutline(PicHandle pict, const Rect& frame, RgnHandle outline) {
    GWorldPtr world = nullptr;
    // Without a world the outline stays empty, and BuildIconShadow then gives no shadow.
    if (NewGWorld(&world, 32, &frame, nullptr, nullptr, 0) != noErr || world == nullptr) return;
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    // The port and device in use are kept and put back before the world is disposed of, so the
    // current port never refers to a freed world.
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    OpenRgn();
    DrawPicture(pict, &frame);
    CloseRgn(outline);
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
}

// The drop shadow of a block type's icon, relative to its picture's top left corner: the
// icon's outline moved 2 pixels right and down, less the outline itself. The outline is
// what the icon's objects draw, or for an icon that is only a picture, what the picture
// draws. None while the preference is off or a page prints, and none without a picture
// or an outline.
RgnHandle BuildIconShadow(CVocab* vocab) {
    if (!DropShadowsOn() || gPrinting || GetWindowsVersion() == kWin32sVersion) return nullptr;
    Handle pict = vocab->Res(kVocabPICT);
    if (pict == nullptr) return nullptr;
    LoadResource(pict);
    // A picture begins with a 2-byte size and an 8-byte frame, so anything under 10 bytes has no
    // frame to read.
    if (*pict == nullptr || GetHandleSize(pict) < 10) return nullptr;
    // The frame is copied out of the handle, because the region calls that follow allocate memory
    // and may move the picture.
    const Rect frame = (*reinterpret_cast<PicHandle>(pict))->picFrame;
    RgnHandle outline = NewRgn();
    ObjectsOutline(vocab, frame, outline);
    // The picture is drawn only when the objects gave nothing, since recording it costs an
    // offscreen world.
    if (EmptyRgn(outline)) PictureOutline(reinterpret_cast<PicHandle>(pict), frame, outline);
    if (EmptyRgn(outline)) {
        DisposeRgn(outline);
        return nullptr;
    }
    // Moves the outline so the frame's corner is at 0,0: a frame starting at left 10, top 20
    // shifts it by -10 and -20. DrawBlock relies on this when it adds the block's own corner.
    OffsetRgn(outline, static_cast<int16_t>(-frame.left), static_cast<int16_t>(-frame.top));
    RgnHandle shadow = NewRgn();
    CopyRgn(outline, shadow);
    OffsetRgn(shadow, kShadowOffset, kShadowOffset);
    // For a solid 32 by 32 icon the outline covers 0 to 32 and the moved copy 2 to 34, so what
    // remains is a strip 2 pixels wide along the right and bottom edges.
    DiffRgn(shadow, outline, shadow);
    DisposeRgn(outline);
    // An empty region is given back as null, so a caller needs only the one test.
    if (EmptyRgn(shadow)) {
        DisposeRgn(shadow);
        return nullptr;
    }
    return shadow;
}

// gCurrentScale set for the computation and put back afterwards.
class ScaleGuard {
public:
    explicit ScaleGuard(int16_t scale) : saved_(gCurrentScale) { gCurrentScale = scale; }
    ~ScaleGuard() { gCurrentScale = saved_; }
    // A copy would put the scale back a second time, possibly after someone else had set it.
    ScaleGuard(const ScaleGuard&) = delete;
    ScaleGuard& operator=(const ScaleGuard&) = delete;

private:
    int16_t saved_;
};

// The label's width in the default label font, measured in the current port.
int16_t LabelWidth(ConstStr255Param label) {
    // With no port there is nothing to measure in; a width of 0 makes GetModWhere leave the sides
    // of the rectangle alone.
    if (qd.thePort == nullptr)
        return 0;
    KeptTextState keep;
    TextFont(kLabelFont);
    TextFace(0);
    TextSize(kLabelSize);
    return StringWidth(label);
}

// The left and top edges belong to the rectangle, the right and bottom ones do not: with left 0
// and right 10, h may be 0 to 9.
bool Contains(const Rect& r, Point pt) {
    return pt.v >= r.top && pt.v < r.bottom && pt.h >= r.left && pt.h < r.right;
}

// A text in a box of the given left and top, one line, in the port's current settings.
void DrawTextBox(ConstStr255Param text, int16_t left, int16_t top, int16_t width, int16_t height,
                 int16_t size) {
    Rect box = {top, left, static_cast<int16_t>(top + height), static_cast<int16_t>(left + width)};
    RgnHandle saved = NewRgn();
    GetClip(saved);
    RgnHandle boxRgn = NewRgn();
    RectRgn(boxRgn, &box);
    // The box is cut down by the clip already in effect, so the text cannot spill outside either
    // one. Text too long for the box is cut off, not wrapped.
    SectRgn(saved, boxRgn, boxRgn);
    SetClip(boxRgn);
    // MoveTo sets the baseline, so the text size is added to the top to bring the letters inside
    // the box.
    MoveTo(left, static_cast<int16_t>(top + size));
    DrawString(text);
    SetClip(saved);
    // SetClip copies the region it is given, so both regions are still ours to dispose of.
    DisposeRgn(boxRgn);
    DisposeRgn(saved);
}
}  // namespace

// Starts from the frame in unscaled worksheet units, then adds the label, scales, and last adds
// the animation. With withExtras false only the frame comes back, which is what hit testing and
// the picture need; DrawBlock uses the larger area for its clip test.
void CBlock::GetModWhere(Rect* r, Boolean withExtras, Boolean unscaled) {
    *r = modWhere;
    if (withExtras && label[0] != 0) {
        r->bottom = static_cast<int16_t>(r->bottom + kLabelGrowth);
        // The label needs its width and 2 pixels. For a frame 30 wide and a label 51 wide the
        // excess is 23, so each side grows by 11. A label narrower than the frame gives a half of
        // zero or less and must not shrink the rectangle.
        int32_t excess = LabelWidth(label) + 2 - (r->right - r->left);
        int32_t half = excess / 2;
        if (half > 0) {
            r->left = static_cast<int16_t>(r->left - half);
            r->right = static_cast<int16_t>(r->right + half);
        }
    }
    // Scaling comes after the label's growth, so the label area shrinks and grows together with
    // the block.
    if (!unscaled && itsWorkSht != nullptr) {
        ScaleGuard scale(itsWorkSht->GetScale());
        ScaleWRect(r);
    }
    if (withExtras && drawList != nullptr) {
        Rect drawn;
        // The list's size is asked for in the same units as the rectangle, scaled or not, so the
        // two can be joined directly.
        TheWorksheetView().DrawListSizeRect(drawList, &drawn, false, unscaled);
        if (!EmptyRect(&drawn)) {
            OffsetRect(&drawn, r->left, r->top);
            UnionRect(r, &drawn, r);
        }
    }
}

// The connector record holds top, left, bottom and right at offsets 2, 4, 6 and 8, relative to the
// block's corner. A record top of 5 in a block whose top is 100 gives 105. A connector without a
// record is left to the base class.
void CBlock::GetConRect(uint8_t con, Rect* r, Boolean unscaled) {
    const unsigned char* record = ConnectorRecord(con);
    if (record == nullptr) {
        CWorkShtObj::GetConRect(con, r, unscaled);
        return;
    }
    r->top = static_cast<int16_t>(parm::Get16(record, 2) + modWhere.top);
    r->left = static_cast<int16_t>(parm::Get16(record, 4) + modWhere.left);
    r->bottom = static_cast<int16_t>(parm::Get16(record, 6) + modWhere.top);
    r->right = static_cast<int16_t>(parm::Get16(record, 8) + modWhere.left);
    if (!unscaled && itsWorkSht != nullptr) {
        ScaleGuard scale(itsWorkSht->GetScale());
        ScaleWRect(r);
    }
}

// Gives 0 outside the frame, kPartConn on a connector and kPartBody elsewhere. con is written only
// for kPartConn, so callers must not read it after another answer. The frame is tested first, so a
// part of a connector that sticks out of it cannot be hit.
int32_t CBlock::GetPartHit(Point pt, uint8_t* con) {
    Rect frame;
    GetModWhere(&frame, false, false);
    if (!Contains(frame, pt))
        return 0;
    for (int c = 0; c < numCons; ++c) {
        Rect r;
        GetConRect(static_cast<uint8_t>(c), &r, false);
        // A negative inset grows the target by one pixel on each side: a 4 by 4 connector is hit
        // within 6 by 6.
        InsetRect(&r, -1, -1);
        if (!Contains(r, pt))
            continue;
        // A connector with a negative type counts as body, and the search ends there, even if a
        // later connector also holds the point. Where connectors overlap, the lowest number wins.
        if (static_cast<signed char>(GetConType(static_cast<uint8_t>(c))) < 0)
            return kPartBody;
        if (con != nullptr)
            *con = static_cast<uint8_t>(c);
        return kPartConn;
    }
    return kPartBody;
}

void CBlock::Draw(const Rect* clip, Boolean plain) {
    if (!invisible)
        DrawBlock(clip, plain);
}

// Paints from back to front: debug frame, shadow, picture, animation, label and marks, then the
// selection and the message box. The order matters, since each step covers or inverts what is
// below it. With plain set the rectangles are unscaled, and the shadow and the selection are left
// out.
void CBlock::DrawBlock(const Rect* clip, Boolean plain) {
    if (invisible)
        return;
    // At scales 1 to 9 the block is drawn as a bare rectangle. Scale 0 is the unzoomed state, so
    // it is not one of these.
    const bool smallZoom = gCurrentScale >= 1 && gCurrentScale <= 9;
    Rect r, r2;
    GetModWhere(&r, false, plain);
    GetModWhere(&r2, true, plain);
    // Each way out after this point runs finish, so the pen and colours set here do not carry over
    // into whatever is drawn next.
    auto finish = [] {
        PenNormal();
        BackColor(whiteColor);
        ForeColor(blackColor);
    };
    // The test uses the larger area, so a block whose label alone lies in the clip is still drawn.
    // A null clip means no test at all.
    if (clip != nullptr) {
        Rect common;
        if (!SectRect(&r2, clip, &common)) {
            if (!smallZoom && animateOn)
                DrawAnimation(clip, &r2);
            finish();
            return;
        }
    }
    Handle header = itsVocab != nullptr ? itsVocab->blockHeader : nullptr;
    // The size is checked before the byte is read; a header too short to hold it counts as not
    // compiled for debugging.
    if (header != nullptr && GetHandleSize(header) > parm::kDebugCode && (*header)[parm::kDebugCode] != 0) {
        Rect debug = r;
        // The negative inset puts the red frame 3 pixels outside the block: a frame from 100 to
        // 130 gets one from 97 to 133.
        InsetRect(&debug, -kDebugFrame, -kDebugFrame);
        ForeColor(redColor);
        FrameRect(&debug);
        ForeColor(blackColor);
    }
    const bool unzoomed = itsWorkSht == nullptr || itsWorkSht->GetScale() == 0;
    // The shadow is built at the first unzoomed draw that needs it and then kept in the block
    // type, so all blocks of the type share one region. A null result is not remembered, so a
    // later draw tries again.
    if (!plain && itsVocab != nullptr && itsVocab->iconRegion == nullptr && unzoomed)
        itsVocab->iconRegion = reinterpret_cast<Handle>(BuildIconShadow(itsVocab));
    if (!plain && itsVocab != nullptr && itsVocab->iconRegion != nullptr && unzoomed) {
        RgnHandle savedClip = NewRgn();
        GetClip(savedClip);
        Rect shadow = r;
        OffsetRect(&shadow, kShadowOffset, kShadowOffset);
        // Within the clip in effect, which may keep the block off clones over it.
        RgnHandle shadowClip = NewRgn();
        RectRgn(shadowClip, &shadow);
        SectRgn(shadowClip, savedClip, shadowClip);
        SetClip(shadowClip);
        DisposeRgn(shadowClip);
        // The shadow lies relative to the icon's top left corner, below and right of it.
        RgnHandle outline = reinterpret_cast<RgnHandle>(itsVocab->iconRegion);
        const int16_t dh = static_cast<int16_t>(r.left), dv = static_cast<int16_t>(r.top);
        // The shared region is moved to this block for the fill and moved back by the same amount.
        // Left in place, it would put the next block's shadow off by this block's position.
        OffsetRgn(outline, dh, dv);
        ForeColor(blackColor);
        FillRgn(outline, &kGray);
        OffsetRgn(outline, static_cast<int16_t>(-dh), static_cast<int16_t>(-dv));
        SetClip(savedClip);
        DisposeRgn(savedClip);
    }
    Handle pict = itsVocab != nullptr ? itsVocab->Res(kVocabPICT) : nullptr;
    if (pict != nullptr)
        LoadResource(pict);
    // A block without a usable picture gets the same plain rectangle as one at a small scale.
    if (smallZoom || pict == nullptr || *pict == nullptr) {
        FrameRect(&r);
    } else {
        TextFace(0);
        DrawPicture(reinterpret_cast<PicHandle>(pict), &r);
    }
    if (smallZoom) {
        finish();
        return;
    }
    // Drawn after the picture so that it appears on top of it, and placed by the frame's corner,
    // not by the larger area with the label.
    DrawAnimation(clip, &r);

    KeptTextState keepText;
    int16_t s;
    {
        // The label size follows the worksheet's scale, which need not be the gCurrentScale in
        // effect; the guard puts that back at the end of the braces.
        ScaleGuard scale(itsWorkSht != nullptr ? itsWorkSht->GetScale() : 0);
        s = static_cast<int16_t>(ScaleWValue(kLabelSize));
    }
    const int16_t cx = static_cast<int16_t>(r.left + (r.right - r.left) / 2);
    const int16_t cy = static_cast<int16_t>(r.top + (r.bottom - r.top) / 2);
    // Text of 3 points or less is left out altogether, the label as well as the marks.
    if (s > 3) {
        WorksheetShowOptions show;
        if (itsWorkSht != nullptr)
            show = TheWorksheetView().ShowOptions(itsWorkSht->modelDoc);
        TextFont(kLabelFont);
        TextSize(s);
        if (show.labels && showLabel && label[0] != 0) {
            TextFace(0);
            // The label is drawn over what is there without a background, while the marks below
            // use srcCopy, which also paints the background so they stay readable on the icon.
            TextMode(srcOr);
            int16_t w = StringWidth(label);
            int16_t base = static_cast<int16_t>(r.bottom + s - 1);
            // A hierarchical block's label sits 2 pixels lower than that of other blocks.
            if (objKind == kObjHBlock)
                base = static_cast<int16_t>(r.bottom + s + 1);
            MoveTo(static_cast<int16_t>(cx - (w + 1) / 2), base);
            DrawString(label);
        }
        TextFace(bold);
        TextMode(srcCopy);
        auto boxed = [&](ConstStr255Param text, int16_t top) {
            int16_t w = StringWidth(text);
            DrawTextBox(text, static_cast<int16_t>(cx - (w + 1) / 2), top, static_cast<int16_t>(w + 1),
                        static_cast<int16_t>(s + 3), s);
        };
        if (show.indexes) {
            Str255 text;
            GetIndexString(text);
            // The four marks stack around the block's centre. At size 9 each box is 12 high and
            // their tops are at cy-19, cy-7, cy+5 and cy+17, so they meet without overlapping.
            boxed(text, static_cast<int16_t>(cy - 1 - 2 * s));
        }
        if (show.simOrder) {
            Str255 text;
            NumToString(simIndex, text);
            boxed(text, static_cast<int16_t>(cy + 2 - s));
        }
        if (show.reportMarks && reportOn) {
            Str255 text;
            GetIndString(text, kMarkStrings, kReportMark);
            boxed(text, static_cast<int16_t>(cy - 4 + s));
        }
        if (show.traceMarks && traceOn) {
            Str255 text;
            GetIndString(text, kMarkStrings, kTraceMark);
            boxed(text, static_cast<int16_t>(cy - 1 + 2 * s));
        }
    }
    // Inverting comes after the picture and marks so that they are inverted too. One test covers
    // both flags: inverting once for each would cancel out.
    if ((selected || highlight) && !plain)
        InvertRect(&r);
    // Drawn after the inversion, so the box keeps its colours on a selected block. It uses the
    // unscaled label size whatever the zoom. A name 40 wide gives a half of 21 and a box 42 wide.
    if (gShowBlockMessages && executing && selected) {
        Str255 name;
        makeMsgNameStr(this, currentMessage, name);
        TextFont(kLabelFont);
        TextSize(kLabelSize);
        TextFace(0);
        int16_t w = StringWidth(name);
        int16_t half = static_cast<int16_t>(w / 2 + 1);
        Rect box = {static_cast<int16_t>(cy - kMessageBoxHeight / 2), static_cast<int16_t>(cx - half),
                    static_cast<int16_t>(cy + kMessageBoxHeight / 2), static_cast<int16_t>(cx + half)};
        EraseRect(&box);
        ForeColor(redColor);
        FrameRect(&box);
        MoveTo(static_cast<int16_t>(box.left + 1), static_cast<int16_t>(box.top + 10));
        DrawString(name);
        ForeColor(blackColor);
    }
    finish();
}

void CBlock::DrawAnimation(const Rect* clip, const Rect* blockRect) {
    if (invisible || drawList == nullptr)
        return;
    CWorkShtPane* pane = itsWorkSht != nullptr ? itsWorkSht->pane : nullptr;
    // Point takes v before h, hence top before left.
    TheWorksheetView().DrawDrawList(drawList, pane, clip, Point{blockRect->top, blockRect->left});
}

namespace {
// Every wire of the block's connectors' nets that touches the block, in the given mode.
void DrawBlockWires(CBlock* block, int16_t mode) {
    CWorkSht* ws = block->itsWorkSht;
    if (ws == nullptr)
        return;
    // The pane is prepared once, before any wire is drawn.
    if (ws->pane != nullptr)
        TheWorksheetView().PreparePane(ws->pane);
    for (int c = 0; c < block->numCons; ++c) {
        CNetList* net = block->GetNetList(static_cast<uint8_t>(c));
        if (net == nullptr)
            continue;
        for (int32_t i = 1; i <= net->GetNumItems(); ++i) {
            NetRec2 w;
            net->GetNet(i, &w);
            // The net also holds wires between other objects. Both the object and the connector
            // number must match, so only wires ending at this connector are drawn.
            bool atA = w.objA == block && w.conA == c;
            bool atB = w.objB == block && w.conB == c;
            if (atA || atB)
                ws->DrawWire(nullptr, &w, mode, ws->IsWireSelected(&w), false);
        }
    }
    ws->DrawHollowWires(false);
}
}  // namespace

void CBlock::DrawWires(Boolean) { DrawBlockWires(this, kWireDraw); }

// Walks the same wires as DrawWires, so it must run while the nets and positions are still those
// the wires were drawn with.
void CBlock::EraseWires() { DrawBlockWires(this, kWireErase); }
