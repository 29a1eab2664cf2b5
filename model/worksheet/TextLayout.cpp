// model/worksheet/TextLayout.cpp
// How a text object looks: its styled text laid out inside its frame (less the border and
// its shadow), the frame's height fitted to the text, the result kept as a picture until
// something changes it; the border with its drop shadow; the fixed texts that the
// program writes into text objects, among them the placeholder of a missing block.
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/core/CKorvanArray.h"
#include "framework/core/Failure.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "shell/Scaling.h"
#include "toolbox/memory/Memory.h"
#include "draw/DrawTools.h"
#include "toolbox/quickdraw/KeptPortState.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/textedit/TextEdit.h"

namespace {

constexpr int16_t kSqueezedHeight = 4;
constexpr int16_t kSqueezedPattern = 7;
constexpr int16_t kFramedMargin = 8;
constexpr int16_t kBadBlockFont = 1;
constexpr int16_t kBadBlockSize = 9;
constexpr int16_t kBold = 1;
constexpr int16_t kHitSlack = 4;

// The border and shadow around the text at the worksheet's scale: at least one pixel.
int16_t ScaledInset(const CTextBlock* t, int16_t scale) {
    const int32_t s = t->shadowSize + t->borderWidth;
    if (scale == 0 || scale == 100) return static_cast<int16_t>(s);
    return static_cast<int16_t>(std::max<int32_t>(1, s * scale / 100));
}

// Room for the border on the top and left, for the border and its shadow on the bottom
// and right.
void InsetForBorder(Rect* r, int16_t s) {
    r->top = static_cast<int16_t>(r->top + s);
    r->left = static_cast<int16_t>(r->left + s);
    r->bottom = static_cast<int16_t>(r->bottom - 2 * s);
    r->right = static_cast<int16_t>(r->right - 2 * s);
}

// The style runs as a count and runs; false for a handle too short for its count or with
// a count outside what a text object may hold.
bool StyleUsable(Handle style) {
    if (style == nullptr || GetHandleSize(style) < 2) return false;
    int16_t count;
    std::memcpy(&count, *style, 2);
    return count >= 0 && count <= kStyleRunLimit && StScrpSize(count) <= GetHandleSize(style);
}

// A port to measure text in for the life of the guard: the current one, or, when a model
// is read without any window (the headless runner), a small off-screen one.
class MeasuringPort {
public:
    MeasuringPort() {
        GetPort(&saved_);
        if (saved_ != nullptr) return;
        const Rect bounds{0, 0, 1, 1};
        if (NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0) == noErr)
            SetGWorld(world_, nullptr);
        else
            world_ = nullptr;
    }
    ~MeasuringPort() {
        if (world_ == nullptr) return;
        qd.thePort = saved_;
        DisposeGWorld(world_);
    }
    bool Ready() const { return qd.thePort != nullptr; }
    MeasuringPort(const MeasuringPort&) = delete;
    MeasuringPort& operator=(const MeasuringPort&) = delete;

private:
    GrafPtr saved_ = nullptr;
    GWorldPtr world_ = nullptr;
};

// The laid-out text drawn with its top left at the given corner, in the font its
// measures were taken in.
void DrawLaidOut(PicHandle picture, int16_t left, int16_t top) {
    Rect pictureFrame = (**picture).picFrame;
    ScaleWRect(&pictureFrame);
    OffsetRect(&pictureFrame, static_cast<int16_t>(left - pictureFrame.left), static_cast<int16_t>(top - pictureFrame.top));
    const KeptTextState savedText;
    TextFont(1);
    TextSize(12);
    TextFace(0);
    DrawPicture(picture, &pictureFrame);
}

}  // namespace

int32_t CTextBlock::GetTextLength() { return text != nullptr ? GetHandleSize(text) : 0; }

void CTextBlock::GetTypeName(Str255 name) {
    GetIndString(name, kObjectNamesList, IsConnectorText() ? kConTextObjectName : kTextObjectName);
}

int32_t CTextBlock::GetSize(Boolean withPicture) {
    int32_t size = static_cast<int32_t>(sizeof(CTextBlock));
    if (text != nullptr) size += GetHandleSize(text);
    if (style != nullptr) size += GetHandleSize(style);
    if (withPicture && itsPicture != nullptr) size += GetHandleSize(reinterpret_cast<Handle>(itsPicture));
    return size;
}

void CTextBlock::CloseTextAnimation() {
    if (itsPicture != nullptr) {
        KillPicture(itsPicture);
        itsPicture = nullptr;
    }
}

void CTextBlock::OpenText(Boolean direct) {
    if (direct) CloseTextAnimation();
    if (itsPicture != nullptr) return;
    // A damaged style is dropped: the text then shows in the default style.
    if (style != nullptr && !StyleUsable(style)) __ForgetHandle(style);

    Rect r = modWhere;
    if (border != 0) InsetForBorder(&r, static_cast<int16_t>(shadowSize + borderWidth));
    FixTextWrapBox(&r);
    const KeptTextState savedText;
    TEHandle te = TEStyleNew(&r, &r);
    FailNIL(te);
    TEDeactivate(te);
    TESetAlignment(justification, te);
    const int32_t length = GetTextLength();
    if (length >= 1 && length < kTextLayoutLimit && style != nullptr && GetHandleSize(style) >= 1 &&
        GetHandleSize(style) < kTextLayoutLimit) {
        HLock(text);
        TEStyleInsert(*text, length, reinterpret_cast<StScrpHandle>(style), te);
        HUnlock(text);
        FixTextWrapConTextRect(&r, te);
    } else if (length >= 1 && length < kTextLayoutLimit && style == nullptr) {
        HLock(text);
        TEInsert(*text, length, te);
        HUnlock(text);
    }
    // The frame always fits the text's height.
    TECalText(te);
    const int32_t height = TEGetHeight((**te).nLines, 0, te);
    const int16_t grow = static_cast<int16_t>(height - (r.bottom - r.top));
    r.bottom = static_cast<int16_t>(r.bottom + grow);
    modWhere.bottom = static_cast<int16_t>(modWhere.bottom + grow);
    (**te).destRect = r;
    (**te).viewRect = r;
    TECalText(te);

    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    if (!direct) {
        ClipRect(&r);
        itsPicture = OpenPicture(&r);
    }
    if (transparentText == 0) {
        TextMode(srcCopy);
        EraseRect(&r);
    } else {
        TextMode(srcOr);
    }
    TEUpdate(&r, te);
    if (!direct) ClosePicture();
    SetClip(savedClip);
    DisposeRgn(savedClip);
    TEDispose(te);
    if (!direct && itsWorkSht != nullptr && itsWorkSht->GetScale() == 0 && grow != 0) Move(0, 0, false);
}

void CTextBlock::DrawBlockText(const Rect* area, Boolean printing) {
    Rect r, common;
    GetModWhere(&r, true, false);
    if (area != nullptr && !SectRect(area, &r, &common)) return;
    const int16_t scale = itsWorkSht != nullptr ? itsWorkSht->GetScale() : 0;
    const int16_t s = border != 0 ? ScaledInset(this, scale) : 0;
    if (area == nullptr || printing || r.bottom - r.top > kSqueezedHeight) {
        OpenText(area != nullptr && printing);
        GetModWhere(&r, true, false);
        if (itsPicture != nullptr) {
            Rect inner = r;
            if (border != 0) InsetForBorder(&inner, s);
            DrawLaidOut(itsPicture, inner.left, inner.top);
        }
    } else {
        // A text squeezed to a few pixels is a box filled in black with the palette's
        // seventh pattern.
        PenNormal();
        ForeColor(blackColor);
        FillRect(&r, PaletteEntry(kSqueezedPattern));
        FrameRect(&r);
    }
    if (border != 0) {
        Rect framed = r;
        framed.bottom = static_cast<int16_t>(framed.bottom - s);
        framed.right = static_cast<int16_t>(framed.right - s);
        PenNormal();
        const int16_t pen = scale == 0 || scale == 100
                                ? std::max<int16_t>(1, borderWidth)
                                : static_cast<int16_t>(std::max(1, borderWidth * scale / 100));
        PenSize(pen, pen);
        FrameRect(&framed);
        PenSize(s, s);
        MoveTo(static_cast<int16_t>(framed.left + s), framed.bottom);
        LineTo(framed.right, framed.bottom);
        LineTo(framed.right, static_cast<int16_t>(framed.top + s));
        PenNormal();
    }
    if (selected && !printing) InvertRect(&r);
}

void CConTextBlock::DrawBlockText(const Rect* area, Boolean printing) {
    Rect r, common;
    GetModWhere(&r, true, false);
    if (area != nullptr && !SectRect(area, &r, &common)) return;
    if (GetTextLength() == 0) return;
    OpenText(area != nullptr && printing);
    GetModWhere(&r, true, false);
    const int16_t pen = ScaledInset(this, gCurrentScale);
    Rect outline{r.top, r.left, static_cast<int16_t>(r.bottom - pen), static_cast<int16_t>(r.right - pen + 2)};
    PenNormal();
    PenSize(pen, pen);
    // Red marks the block's connectors among the texts of its worksheet; a screen without
    // colour shows the outline gray instead.
    if (TheWorksheetView().ColorScreen()) {
        ForeColor(redColor);
    } else {
        ForeColor(blackColor);
        PenPat(&qd.gray);
    }
    FrameRect(&outline);
    ForeColor(blackColor);
    outline.right = static_cast<int16_t>(r.right - pen);
    InsetRect(&outline, pen, pen);
    PenNormal();
    if (itsPicture != nullptr) {
        DrawLaidOut(itsPicture, outline.left, outline.top);
    }
    if (selected && !printing) InvertRect(&r);
}

int32_t CTextBlock::GetPartHit(Point pt, uint8_t* part) {
    *part = 0;
    Rect r;
    GetModWhere(&r, true, false);
    if (PtInRect(pt, &r)) return kPartText;
    Rect reach = r;
    InsetRect(&reach, -kHitSlack, 0);
    if (PtInRect(pt, &reach)) return kPartConn;
    return 0;
}

void CTextBlock::MakeStringBlock(ConstStr255Param string, int16_t font, int16_t size, int16_t face, Boolean framed) {
    if (itsWorkSht != nullptr && itsWorkSht->pane != nullptr) TheWorksheetView().PreparePane(itsWorkSht->pane);
    const MeasuringPort measuring;
    if (!measuring.Ready()) Failure(memFullErr, 0);
    const KeptTextState savedText;
    TextFont(font);
    TextSize(size);
    TextFace(static_cast<Style>(face));
    FontInfo info;
    GetFontInfo(&info);
    const int16_t lineHeight = static_cast<int16_t>(info.ascent + info.descent + info.leading);

    justification = teFlushDefault;
    border = framed ? 1 : 0;
    if (framed) shadowSize = borderWidth = 1;

    int16_t lines = 0, widest = 0;
    for (int32_t start = 1; start <= string[0];) {
        int32_t end = start;
        while (end <= string[0] && string[end] != 13) ++end;
        widest = std::max(widest, TextWidth(string, static_cast<int16_t>(start), static_cast<int16_t>(end - start)));
        ++lines;
        start = end + 1;
    }
    if (string[0] > 0 && string[string[0]] == 13) ++lines;
    if (lines == 0) lines = 1;
    const int16_t margin = framed ? kFramedMargin : 0;
    modWhere.right = static_cast<int16_t>(modWhere.left + widest + margin);
    modWhere.bottom = static_cast<int16_t>(modWhere.top + lines * lineHeight + margin);

    __ForgetHandle(text);
    __ForgetHandle(style);
    text = NewHandle(string[0]);
    FailNIL(text);
    std::memcpy(*text, string + 1, string[0]);
    style = NewHandleClear(StScrpSize(1));
    FailNIL(style);
    StScrpPtr runs = reinterpret_cast<StScrpPtr>(*style);
    runs->scrpNStyles = 1;
    ScrpSTElement& run = runs->scrpStyleTab[0];
    run.scrpStartChar = 0;
    run.scrpHeight = lineHeight;
    run.scrpAscent = info.ascent;
    run.scrpFont = font;
    run.scrpFace = static_cast<Style>(face);
    run.scrpSize = size;
    run.scrpColor = RGBColor{0, 0, 0};
    CloseTextAnimation();
}

void CTextBlock::MakeBadBlock(ConstStr255Param typeName) {
    if (node == 0) return;
    // The placeholder joins nothing: its net (or value slot) goes with the slot it held.
    if (itsWorkSht != nullptr) itsWorkSht->ReleaseNode(node);
    node = 0;

    Str255 line1, line2, all;
    GetIndString(line1, kBadBlockStrings, kBadBlockLine1);
    GetIndString(line2, kBadBlockStrings, kBadBlockLine2);
    all[0] = 0;
    auto append = [&](const unsigned char* p, int32_t n) {
        n = std::min<int32_t>(n, 255 - all[0]);
        std::memcpy(all + 1 + all[0], p, static_cast<size_t>(n));
        all[0] = static_cast<unsigned char>(all[0] + n);
    };
    const unsigned char ret = 13;
    append(line1 + 1, line1[0]);
    append(&ret, 1);
    append(line2 + 1, line2[0]);
    append(&ret, 1);
    append(typeName + 1, typeName[0]);
    transparentText = 0;
    MakeStringBlock(all, kBadBlockFont, kBadBlockSize, kBold, true);
    // Centred after the fixed string, which lays its lines out from the left.
    justification = teCenter;
}
