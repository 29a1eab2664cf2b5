// modelwindow/controls/CBlockControl.cpp
#include "modelwindow/controls/CBlockControl.h"

#include "framework/views/CPane.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/RecordFile.h"
#include "shell/ScrapItems.h"
#include "modelwindow/CWorkShtPane.h"
#include "model/worksheet/WorksheetView.h"
#include "shell/Scaling.h"
#include "toolbox/quickdraw/KeptPortState.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/utilities/NumberStrings.h"

// Runs a block whose face is a pane made on demand. DrawBlock makes the pane when there is none,
// fits it to the worksheet's zoom, draws it, and then draws connectors, labels and selection
// around it. The pane can be dropped and made again because the values live in the block's data,
// not in the pane; moving, zooming and scrolling out of view rely on this. What differs between
// controls comes from the table Kind() answers, and a null table leaves the base behaviour or
// nothing. Code that needs the worksheet's zoom sets gCurrentScale for a moment and puts it back.
DEFINE_CLASS_INFO(CBlockControl, CBlock)

namespace {
constexpr int16_t kLabelFont = 1;
constexpr int16_t kLabelSize = 9;
constexpr int16_t kSelectionPen = 4;
constexpr int32_t kTypeSize = 2000;   // what a block type's resources would count
constexpr int16_t kObjectNames = 200;

// Centres the text on cx over an erased box one pixel wider than the text. For a width of 20 and
// cx 100 the box runs from 90 to 111 and the text starts at 91; with s 9 the box is 12 high and
// the baseline lies 9 below its top.
void Boxed(ConstStr255Param text, int16_t cx, int16_t top, int16_t s) {
    int16_t w = StringWidth(text);
    Rect box = {top, static_cast<int16_t>(cx - (w + 1) / 2), static_cast<int16_t>(top + s + 3),
                static_cast<int16_t>(cx - (w + 1) / 2 + w + 1)};
    EraseRect(&box);
    MoveTo(static_cast<int16_t>(box.left + 1), static_cast<int16_t>(box.top + s));
    DrawString(text);
}
}  // namespace

void CBlockControl::IBlockControl(CVocab* vocab, CWorkSht* worksheet, Point where) {
    IBlock(vocab, worksheet, where);
    controlFrame = Rect{0, 0, 0, 0};
    objKind = kObjControl;
}

Ptr CBlockControl::Values() const {
    Ptr data0 = BlockContext();
    return data0 != nullptr ? data0 + HeaderSize() : nullptr;
}

void CBlockControl::DisposeControlPane() {
    if (controlPane != nullptr) {
        CObject* pane = controlPane;
        // Cleared before the disposal, so that code reached while the pane goes finds the block
        // without a pane.
        controlPane = nullptr;
        pane->Dispose();
    }
}

void CBlockControl::Dispose() {
    // The pane holds a pointer to this block (BindPane), so it goes before the block does.
    DisposeControlPane();
    CBlock::Dispose();
}

int32_t CBlockControl::GetSize(Boolean withIcon) {
    CVocab* vocab = itsVocab;
    itsVocab = nullptr;   // the built-in type is no library's
    int32_t size = CBlock::GetSize(false);
    itsVocab = vocab;
    // The base is asked for the size without the icon and a flat amount stands in for the type: a
    // base size of 600 gives 2600.
    return withIcon ? size + kTypeSize : size;
}

void CBlockControl::Shape() {
    const ControlKind* kind = Kind();
    if (kind == nullptr)
        return;
    // Only right and bottom are derived, so modWhere's left and top must be set already, which is
    // why IBlock runs before this. The pane's frame starts at (0, 0); adaptToScale relies on that
    // when it compares only right and bottom.
    modWhere.right = static_cast<int16_t>(modWhere.left + kind->frameWidth);
    modWhere.bottom = static_cast<int16_t>(modWhere.top + kind->frameHeight);
    controlFrame = Rect{0, 0, kind->paneHeight, kind->paneWidth};
}

void CBlockControl::CopyTypeHandle(Boolean) {
    if (const ControlKind* kind = Kind())
        PutInScrap(kind->tag, 0, nullptr, false);
}

void CBlockControl::OpenDialogBox(Boolean) {}

Boolean CBlockControl::LinkModVocab() {
    const ControlKind* kind = Kind();
    if (kind == nullptr)
        return false;
    // The table holds the address of the global, so the block gets the vocab that is there at this
    // call.
    itsVocab = *kind->vocab;
    return true;
}

void CBlockControl::GetTypeName(Str255 name) {
    if (const ControlKind* kind = Kind())
        GetIndString(name, kObjectNames, kind->nameItem);
    else
        CBlock::GetTypeName(name);
}

void CBlockControl::DoubleClick(Point, int16_t, int32_t, Boolean) {}

void CBlockControl::WriteKorvanTypeHandle(CKorvanFile* file) {
    if (const ControlKind* kind = Kind())
        WriteRecordTag(file, kind->tag);
}

void CBlockControl::CorrectOldBlockControlVars() {}

Boolean CBlockControl::CallMod(int16_t message, Boolean, Boolean) { return RunControl(message); }

void CBlockControl::Move(int16_t h, int16_t v, Boolean redraw) {
    // Done before the base moves the block, so that a redraw from there cannot use the pane at the
    // old place.
    DisposeControlPane();
    CBlock::Move(h, v, redraw);
}

int16_t CBlockControl::LoadMod(int16_t message) {
    // Set on both sides of the base call: the base sees a control, and whatever it leaves in
    // objKind, the block is a control afterwards.
    objKind = kObjControl;
    int16_t result = CBlock::LoadMod(message);
    objKind = kObjControl;
    return result;
}

void CBlockControl::restoreFrame() {
    CPane* pane = Pane();
    if (pane == nullptr)
        return;
    const int32_t width = pane->frame.right - pane->frame.left;
    const int32_t height = pane->frame.bottom - pane->frame.top;
    const int32_t wantW = controlFrame.right - controlFrame.left;
    const int32_t wantH = controlFrame.bottom - controlFrame.top;
    if (width != wantW || height != wantH) {
        // Only the bottom and right edges get a difference, so the top left corner stays. A pane
        // of 43 by 19 that should be 86 by 38 gets 43 at the right and 19 at the bottom.
        Rect delta = {0, 0, static_cast<int16_t>(wantH - height), static_cast<int16_t>(wantW - width)};
        pane->ChangeSize(&delta, false);
    }
}

void CBlockControl::adaptToScale() {
    // The differences below are counted from full size, so the pane must be back at full size
    // first; otherwise each drawing would scale it once more.
    restoreFrame();
    CPane* pane = Pane();
    if (pane == nullptr)
        return;
    Rect scaled = controlFrame;
    {
        // The zoom of this block's worksheet, whatever is being drawn.
        const int16_t kept = gCurrentScale;
        gCurrentScale = itsWorkSht != nullptr ? itsWorkSht->GetScale() : 0;
        ScaleWRect(&scaled);
        gCurrentScale = kept;
    }
    if (scaled.bottom != controlFrame.bottom || scaled.right != controlFrame.right) {
        // A frame 86 wide that scales to 43 gives -43 at the right.
        Rect delta = {0, 0, static_cast<int16_t>(scaled.bottom - controlFrame.bottom),
                      static_cast<int16_t>(scaled.right - controlFrame.right)};
        pane->ChangeSize(&delta, false);
    }
}

void CBlockControl::changedValue() {
    // Without a pane there is nothing to refresh; the next one made starts from the values.
    if (CPane* pane = Pane())
        pane->Refresh();
}

// Keeps the port's clip region across the pane's drawing.
class KeptClip {
public:
    // With keep false no region is made, and the null makes the destructor do nothing.
    explicit KeptClip(bool keep) : clip_(keep ? NewRgn() : nullptr) {
        if (clip_ != nullptr)
            GetClip(clip_);
    }
    ~KeptClip() {
        if (clip_ != nullptr) {
            // SetClip copies the region into the port, so it can be disposed right after.
            SetClip(clip_);
            DisposeRgn(clip_);
        }
    }
    // A copy would dispose the same region a second time.
    KeptClip(const KeptClip&) = delete;
    KeptClip& operator=(const KeptClip&) = delete;
private:
    RgnHandle clip_;
};

void CBlockControl::DrawBlock(const Rect* clip, Boolean plain) {
    const ControlKind* kind = Kind();
    if (kind == nullptr) {
        DrawConnectorsAndLabels(plain);
        return;
    }
    Rect r;
    GetModWhere(&r, false, plain);
    Rect common;
    if (clip != nullptr && !SectRect(clip, &r, &common)) {
        // A block outside the clip may still be in view, so the pane goes only if the worksheet
        // pane no longer shows the block. A plain drawing leaves the pane alone.
        if (!plain)
            DisposeIfOutOfView(r);
        return;
    }
    if (kind->remakeWhenZoomed && gCurrentScale != 0)
        DisposeControlPane();   // made again at the size of this zoom
    // Lives to the end of the method, so the clip comes back after the connectors and labels, not
    // right after the pane.
    KeptClip keptClip(kind->keepClip);
    CWorkShtPane* wsPane = itsWorkSht != nullptr ? itsWorkSht->pane : nullptr;
    // The values are required because the controls read them while making their pane.
    if (controlPane == nullptr && wsPane != nullptr && Values() != nullptr)
        MakeControlPane(static_cast<int16_t>(r.left + kind->paneH), static_cast<int16_t>(r.top + kind->paneV), wsPane);
    if (CPane* pane = Pane()) {
        // The size comes first, as FitControlFace lays out the parts by it. After the face is
        // drawn the worksheet's pane is prepared again, because the connectors and labels are
        // drawn in its coordinates.
        adaptToScale();
        FitControlFace();
        pane->Prepare();
        DrawControlFace(r);
        wsPane->Prepare();
    }
    DrawConnectorsAndLabels(plain);
}

void CBlockControl::DrawConnectorsAndLabels(Boolean plain) {
    Rect r;
    GetModWhere(&r, false, plain);
    PenNormal();
    for (int c = 0; c < numCons; ++c) {
        Rect con;
        GetConRect(static_cast<uint8_t>(c), &con, false);
        FrameRect(&con);
        if (GetConInOut(static_cast<uint8_t>(c)) != 0) {
            InsetRect(&con, 1, 1);
            FrameRect(&con);
        }
    }
    int16_t s;
    {
        const int16_t kept = gCurrentScale;
        gCurrentScale = itsWorkSht != nullptr ? itsWorkSht->GetScale() : 0;
        s = static_cast<int16_t>(ScaleWValue(kLabelSize));
        gCurrentScale = kept;
    }
    // Text scaled down to 3 or less is left out altogether.
    if (s > 3) {
        KeptTextState keep;
        WorksheetShowOptions show;
        if (itsWorkSht != nullptr)
            show = TheWorksheetView().ShowOptions(itsWorkSht->modelDoc);
        const int16_t cx = static_cast<int16_t>(r.left + (r.right - r.left) / 2);
        const int16_t cy = static_cast<int16_t>(r.top + (r.bottom - r.top) / 2);
        TextFont(kLabelFont);
        TextSize(s);
        if (show.labels && showLabel && label[0] != 0) {
            TextFace(0);
            TextMode(srcOr);
            int16_t w = StringWidth(label);
            MoveTo(static_cast<int16_t>(cx - (w + 1) / 2), static_cast<int16_t>(r.bottom + s - 1));
            DrawString(label);
        }
        TextFace(bold);
        TextMode(srcCopy);
        if (show.indexes) {
            Str255 text;
            GetIndexString(text);
            // The two boxes stack without overlap, since this one ends where the next begins: with
            // s 9 it spans cy - 19 to cy - 7, and the simulation order spans cy - 7 to cy + 5.
            Boxed(text, cx, static_cast<int16_t>(cy - 1 - 2 * s), s);
        }
        if (show.simOrder) {
            Str255 text;
            NumToString(simIndex, text);
            Boxed(text, cx, static_cast<int16_t>(cy + 2 - s), s);
        }
    }
    if (selected && !plain) {
        PenSize(kSelectionPen, kSelectionPen);
        // Drawn with XOR, so a second pass over the same pixels would remove the frame. PenNormal
        // then keeps the thick XOR pen from later drawing.
        PenMode(patXor);
        FrameRect(&r);
        PenNormal();
    }
}

void CBlockControl::DisposeIfOutOfView(const Rect& r) {
    if (controlPane == nullptr || itsWorkSht == nullptr || itsWorkSht->pane == nullptr)
        return;
    LongRect seen;
    itsWorkSht->pane->GetAperture(&seen);
    // Edges that only touch count as out of view: a block whose left is 500 is outside an aperture
    // whose right is 500.
    if (seen.right <= r.left || seen.left >= r.right || seen.bottom <= r.top || seen.top >= r.bottom)
        DisposeControlPane();
}
