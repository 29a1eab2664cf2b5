// framework/controls/CPatternGrid.cpp
#include "framework/controls/CPatternGrid.h"

#include <cstring>

#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "framework/views/ShellForViews.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/KeptPortState.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

// Shows a grid of patterns set up from a 'PtGd' resource and hands out the selected one.
// IPatternGrid takes the layout from the resource and copies its list of pattern numbers into
// patternIndexes, which Dispose frees. DrawItem and GetPattern both go through IndexOf to turn a
// cell into its pattern number. The last cell shows a letter in place of a pattern.
DEFINE_CLASS_INFO(CPatternGrid, CGridSelector)

namespace {

constexpr int16_t kNoneFontSize = 9;
constexpr int32_t kRedColor = 205;

int16_t Word(const unsigned char* p, int offset) {
    int16_t w;
    // Copying the bytes works at any offset, aligned or not.
    std::memcpy(&w, p + offset, 2);
    return w;
}

}  // namespace

void CPatternGrid::IPatternGrid(int16_t resID, CView* anEnclosure, CBureaucrat* aSupervisor) {
    Handle res = GetResource('PtGd', resID);
    FailNILRes(res);
    const Size size = GetHandleSize(res);
    // The fixed fields must be there before any of them is read.
    if (size < kPtGdIndexes) Failure(resNotFound, 0);
    // p points into the block, which must not move while the calls below allocate memory.
    HLock(res);
    const auto* p = reinterpret_cast<const unsigned char*>(*res);
    const int16_t count = Word(p, kPtGdCount);
    // A count of 10 needs 20 bytes after the fixed fields.
    if (count < 0 || kPtGdIndexes + 2 * static_cast<Size>(count) > size) {
        HUnlock(res);
        Failure(resNotFound, 0);   // the index list runs past the resource
    }
    IGridSelector(anEnclosure, aSupervisor, Word(p, kPtGdHEncl), Word(p, kPtGdVEncl),
                  static_cast<SizingOption>(Word(p, kPtGdHSizing) & 0xFF),
                  static_cast<SizingOption>(Word(p, kPtGdVSizing) & 0xFF), 1, Word(p, kPtGdCommandBase),
                  Word(p, kPtGdRows), Word(p, kPtGdColumns), Word(p, kPtGdCellWidth), Word(p, kPtGdCellHeight));
    patternListID = Word(p, kPtGdPatternList);
    patternCount = count;
    patternIndexes = NewHandleCanFail(static_cast<Size>(patternCount) * 2);
    // FailNIL does not return on a null handle, so the resource is unlocked first.
    if (patternIndexes == nullptr) HUnlock(res);
    FailNIL(patternIndexes);
    BlockMove(p + kPtGdIndexes, *patternIndexes, static_cast<Size>(patternCount) * 2);
    // The list stays big-endian in the resource.
    auto* entries = reinterpret_cast<unsigned char*>(*patternIndexes);
    for (int16_t i = 0; i < patternCount; ++i) {
        // Bytes 1 and 2 become 258 whatever the machine's byte order, and are stored back in place
        // in that order.
        const int16_t v = static_cast<int16_t>(entries[2 * i] << 8 | entries[2 * i + 1]);
        std::memcpy(entries + 2 * i, &v, 2);
    }
    HUnlock(res);
}

void CPatternGrid::Dispose() {
    if (patternIndexes != nullptr) DisposeHandle(patternIndexes);
    patternIndexes = nullptr;
    CGridSelector::Dispose();
}

int16_t CPatternGrid::IndexOf(int16_t item) {
    // Items outside the list get 0; item 3 is read at byte 4.
    if (item < 1 || item > patternCount || patternIndexes == nullptr) return 0;
    int16_t v;
    std::memcpy(&v, *patternIndexes + 2 * (item - 1), 2);
    return v;
}

void CPatternGrid::GetPattern(Pattern* pattern) { GetIndPattern(pattern, patternListID, IndexOf(selection)); }

void CPatternGrid::DrawItem(int16_t item, Rect* box) {
    if (item == numItems) {
        const KeptTextState kept;   // the items and panes drawn after this one find the port's own
        TextFont(applFont);
        TextFace(normal);
        TextSize(kNoneFontSize);
        TextMode(srcCopy);
        ForeColor(kRedColor);
        TheShellForViews().EraseRectKorvan(box);
        const unsigned char none[] = {1, 'N'};
        const int16_t w = StringWidth(none);
        // Centres the letter: in a box 20 wide, a letter 6 wide starts 7 from the left.
        MoveTo(static_cast<int16_t>(box->left + (box->right - box->left - w) / 2),
               static_cast<int16_t>(box->bottom - 4));
        DrawString(none);
        ForeColor(blackColor);
        return;
    }
    Pattern pattern{};
    GetIndPattern(&pattern, patternListID, IndexOf(item));
    FillRect(box, &pattern);
}

void CPatternGrid::HiliteItem(int16_t item, int16_t state) {
    if (item == 0) return;
    Rect box;
    FindItemBox(item, &box);
    switch (state) {
    case kHiliteOff: {
        // The frames drawn for kHiliteOn reach 4 pixels outside the cell, so the redraw must reach
        // as far.
        InsetRect(&box, -4, -4);
        RefreshRect(&box);
        break;
    }
    case kHiliteOn: {
        Rect white = box;
        // The 2-pixel white frame lies just inside the black one, setting it off from the cell's
        // pattern. PenNormal in between brings back the thin black pen for the outer frame.
        InsetRect(&white, -3, -3);
        PenMode(patCopy);
        PenPat(&qd.white);
        PenSize(2, 2);
        FrameRect(&white);
        PenNormal();
        Rect black = box;
        InsetRect(&black, -4, -4);
        FrameRect(&black);
        break;
    }
    default:
        InvertOrFlashBox(&box, kHiliteFlash);
    }
}
