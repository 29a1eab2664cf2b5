// devtools/structure/CBlockIconPane.cpp
#include "devtools/structure/CBlockIconPane.h"

#include "devtools/structure/CStructureDoc.h"
#include "model/blocktypes/BlockHeader.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Draws a block's icon with its connectors marked on top, both moved in from the corner by
// kIconInset. The picture and connector data stay with the structure document and are fetched
// through itsDoc at each drawing. PictureBox and ConnectorBox return false when there is nothing
// to show, which lets Draw skip the picture and end its loop.
DEFINE_CLASS_INFO(CBlockIconPane, CPanorama)

void CBlockIconPane::IBlockIconPane(CView* anEnclosure, CBureaucrat* aSupervisor, CStructureDoc* aDoc) {
    IPanorama(anEnclosure, aSupervisor, 10, 10, 0, 0, sizELASTIC, sizELASTIC, false, false);
    FitToEnclosure(true, true);
    itsDoc = aDoc;
}

Boolean CBlockIconPane::PictureBox(Rect* box) {
    Handle pict = itsDoc != nullptr ? itsDoc->pictCopy : nullptr;
    // A picture starts with a 2-byte size and an 8-byte frame; with fewer than 10 bytes the frame
    // can't be read.
    if (pict == nullptr || *pict == nullptr || GetHandleSize(pict) < 10) return false;
    const Rect frame = (*reinterpret_cast<PicHandle>(pict))->picFrame;
    *box = Rect{kIconInset, kIconInset, static_cast<int16_t>(kIconInset + frame.bottom - frame.top),
                static_cast<int16_t>(kIconInset + frame.right - frame.left)};
    return true;
}

Boolean CBlockIconPane::ConnectorBox(int16_t n, Rect* box) {
    Handle header = itsDoc != nullptr ? itsDoc->parmCopy : nullptr;
    if (header == nullptr || n < 1) return false;
    // Connectors count from 1, so the first record lies directly after the header. The size check
    // below must come before the reads from the record.
    const int32_t at = parm::kHeaderSize + parm::kConnectorSize * (n - 1);
    if (GetHandleSize(header) < at + parm::kConnectorSize) return false;
    if (n > parm::Get16(*header, parm::kNumConnectors)) return false;
    // The rectangle lies relative to the picture's top left corner.
    *box = Rect{parm::Get16(*header, at + 2), parm::Get16(*header, at + 4), parm::Get16(*header, at + 6),
                parm::Get16(*header, at + 8)};
    OffsetRect(box, kIconInset, kIconInset);
    return true;
}

void CBlockIconPane::Draw(Rect* area) {
    BackColor(whiteColor);
    EraseRect(area);
    Rect box;
    if (PictureBox(&box)) {
        TextFace(0);
        DrawPicture(reinterpret_cast<PicHandle>(itsDoc->pictCopy), &box);
    }
    ForeColor(blackColor);
    // Ends at the first number without a record, so the type byte read below lies inside the
    // handle.
    for (int16_t n = 1; ConnectorBox(n, &box); ++n) {
        // The connectors' places, marked over the picture so the author sees which is which:
        // outputs solid, inputs hollow.
        const bool output = (*itsDoc->parmCopy)[parm::kHeaderSize + parm::kConnectorSize * (n - 1)] != 0;
        if (output)
            PaintRect(&box);
        else
            FrameRect(&box);
        if (n == selectedConnector) {
            Rect mark = box;
            // Negative insets enlarge the copy by 2 on each side: a 10 by 10 connector gets a 14
            // by 14 frame.
            InsetRect(&mark, -2, -2);
            FrameRect(&mark);
        }
    }
    PenNormal();
}
