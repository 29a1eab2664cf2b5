// toolbox/printing/PrintRecord.cpp
// The print record: its defaults, and bringing a record in line with the printer.
#include <cstring>

#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/printing/PrintRecordGeometry.h"
#include "toolbox/printing/PrintState.h"

namespace {

// Canonical finds a row by paper and SetupOf by height alone, so each height must stay distinct
// after To120ths.
struct PaperPoints {
    PaperSize paper;
    int16_t width, height;     // portrait, in points
};
constexpr PaperPoints kPapers[] = {
    {PaperSize::letter, 612, 792},
    {PaperSize::a4, 595, 842},
};
// The unprintable edge around the page, in points.
constexpr int16_t kMargin = 18;

// The product is computed as int, since 792 * 120 = 95040 would not fit 16 bits. The division
// drops the fraction: 792 gives 1320, 842 gives 1403.
int16_t To120ths(int16_t points) { return static_cast<int16_t>(points * 120 / kPrResolution); }

// The record's geometry for a paper and orientation, everything else left as it is.
TPrint Canonical(const TPrint& from, PaperSize paper, bool landscape) {
    TPrint r = from;
    // A paper missing from the table falls back to the first row, Letter.
    PaperPoints p = kPapers[0];
    for (const PaperPoints& k : kPapers)
        if (k.paper == paper) p = k;
    const int16_t w = landscape ? p.height : p.width;
    const int16_t h = landscape ? p.width : p.height;
    r.iPrVersion = kPrVersion;
    r.prInfo.iDev = 0;
    r.prInfo.iVRes = kPrResolution;
    r.prInfo.iHRes = kPrResolution;
    // Portrait Letter gives a page of 756 by 576 at (0, 0) and a paper rectangle from (-18, -18)
    // to (774, 594), still 792 by 612.
    r.prInfo.rPage = Rect{0, 0, static_cast<int16_t>(h - 2 * kMargin), static_cast<int16_t>(w - 2 * kMargin)};
    r.rPaper = Rect{-kMargin, -kMargin, static_cast<int16_t>(h - kMargin), static_cast<int16_t>(w - kMargin)};
    // The whole word is replaced, so other bits in wDev are lost.
    r.prStl.wDev = static_cast<int16_t>(landscape ? kPrLandscapeBit : 0);
    r.prStl.iPageV = To120ths(h);
    r.prStl.iPageH = To120ths(w);
    r.prInfoPT = r.prInfo;
    // One bit per dot, rounded up to whole 16-bit words: a width of 612 gives 78 bytes.
    r.prXInfo.iRowBytes = static_cast<int16_t>((w + 15) / 16 * 2);
    r.prXInfo.iBandV = h;
    r.prXInfo.iBandH = w;
    r.prXInfo.iDevBytes = 0;
    r.prXInfo.iBands = 1;
    if (r.prJob.iFstPage < 1) r.prJob.iFstPage = 1;
    if (r.prJob.iLstPage < 1) r.prJob.iLstPage = 9999;
    if (r.prJob.iCopies < 1) r.prJob.iCopies = 1;
    if (r.prJob.bJDocLoop != bDraftLoop && r.prJob.bJDocLoop != bSpoolLoop) r.prJob.bJDocLoop = bDraftLoop;
    return r;
}

}  // namespace

namespace printing {

PrintSetup SetupOf(const TPrint& r) {
    PrintSetup s;
    s.landscape = (r.prStl.wDev & kPrLandscapeBit) != 0;
    // Canonical swaps the sides for landscape, so the long side is then in iPageH: landscape A4
    // stores iPageV 991 and iPageH 1403.
    const int16_t portraitH = s.landscape ? r.prStl.iPageH : r.prStl.iPageV;
    for (const PaperPoints& k : kPapers)
        if (To120ths(k.height) == portraitH) s.paper = k.paper;
    return s;
}

void ApplySetup(TPrint& r, const PrintSetup& s) { r = Canonical(r, s.paper, s.landscape); }

}  // namespace printing

void PrintDefault(THPrint hPrint) {
    if (!printing::UsableRecord(hPrint)) return;
    TPrint r;
    // Fields that neither this function nor Canonical sets, such as printX, are stored as zero.
    std::memset(&r, 0, sizeof r);
    r.prJob.iFstPage = 1;
    r.prJob.iLstPage = 9999;
    r.prJob.iCopies = 1;
    r.prJob.bJDocLoop = bDraftLoop;
    **hPrint = Canonical(r, PaperSize::letter, false);
}

Boolean PrValidate(THPrint hPrint) {
    if (!printing::UsableRecord(hPrint)) return kFalse;
    const TPrint before = **hPrint;
    const printing::PrintSetup setup = printing::SetupOf(before);
    const TPrint after = Canonical(before, setup.paper, setup.landscape);
    // The record has no padding, so comparing bytes compares fields. Canonical leaves its own
    // result unchanged, so validating again at once returns kFalse.
    if (std::memcmp(&before, &after, sizeof before) == 0) return kFalse;
    **hPrint = after;
    return kTrue;
}
