// draw/TabProcs.cpp
#include "draw/TabProcs.h"

#include "draw/CustomProcs.h"
#include "framework/text/TabText.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Hooks QuickDraw's text drawing and measuring so that tabs are expanded. Both hooks split the
// text at tabs, hand the plain runs to a chained procedure and use the same stop arithmetic, so
// drawn and measured positions agree. InitTabProcs saves the standard procedures the hooks fall
// back on.
QDProcs gTabProcs{};
QDTextProcPtr gStdTxProc = nullptr;
QDTxMeasProcPtr gStdTxMeas = nullptr;
QDTextProcPtr oldTextProc = nullptr;
QDTxMeasProcPtr oldTextMeas = nullptr;

namespace {

constexpr unsigned char kTab = '\t';

// Text-edit measures a growing prefix of one line again and again; the cache turns each
// step into the measuring of one character.
const void* sCacheText = nullptr;
// Number of bytes that sRunningWidth covers, counted from sCacheText.
int16_t sCacheCount = 0;
int32_t sRunningWidth = 0;

// Falls back to StdText directly as long as InitTabProcs has not saved a procedure.
QDTextProcPtr TextProc() { return oldTextProc != nullptr ? oldTextProc : gStdTxProc != nullptr ? gStdTxProc : StdText; }
QDTxMeasProcPtr MeasProc() {
    return oldTextMeas != nullptr ? oldTextMeas : gStdTxMeas != nullptr ? gStdTxMeas : StdTxMeas;
}

int32_t Measure(const unsigned char* text, int16_t count, Point* numer, Point* denom, FontInfo* info) {
    return MeasProc()(count, text, numer, denom, info);
}

// The next tab stop after `x` (a tab right at a stop moves on to the following one).
int32_t NextStop(int32_t x) { return (x / tabWidth + 1) * tabWidth; }

// The width test also keeps NextStop from dividing by zero.
bool ExpandsTabs() { return gCurTE != nullptr && tabWidth > 0; }

}  // namespace

void tabTxWrite(int16_t byteCount, const void* textAddr, Point numer, Point denom) {
    const auto* text = static_cast<const unsigned char*>(textAddr);
    if (!ExpandsTabs()) {
        TextProc()(byteCount, text, numer, denom);
        return;
    }
    // Stops count from one pixel inside destRect: with left 4 and tabWidth 40 they fall at 45 and
    // 85.
    const int32_t origin = (**gCurTE).destRect.left + 1;
    auto drawRun = [&](int16_t from, int16_t to) {
        if (to > from) TextProc()(static_cast<int16_t>(to - from), text + from, numer, denom);
    };
    int16_t runStart = 0;
    for (int16_t i = 0; i < byteCount; ++i) {
        if (text[i] != kTab) continue;
        // The run must be drawn first, because the pen position it leaves decides where the tab
        // starts.
        drawRun(runStart, i);
        Point pen;
        GetPen(&pen);
        const int32_t x = pen.h - origin;
        // With tabWidth 40, x = 50 gives stop 80 and a skip of 30.
        const int32_t skip = NextStop(x) - x;
        const auto top = static_cast<int16_t>(pen.v - gTabTEAscent);
        const Rect gap = {top, pen.h, static_cast<int16_t>(top + gTabTEHeight), static_cast<int16_t>(pen.h + skip)};
        EraseRect(&gap);
        // EraseRect leaves the pen alone, so the skip is a separate move.
        Move(static_cast<int16_t>(skip), 0);
        runStart = static_cast<int16_t>(i + 1);
    }
    drawRun(runStart, byteCount);
}

int16_t tabTxMeasure(int16_t byteCount, const void* textAddr, Point* numer, Point* denom, FontInfo* info) {
    const auto* text = static_cast<const unsigned char*>(textAddr);
    if (ExpandsTabs() && byteCount > 0) {
        // One byte more at the same address: with 15 stored and tabWidth 40, a tab makes the width
        // 40.
        if (textAddr == sCacheText && byteCount == sCacheCount + 1) {
            const unsigned char last = text[byteCount - 1];
            if (last == kTab)
                sRunningWidth = NextStop(sRunningWidth);
            else
                sRunningWidth += Measure(text + byteCount - 1, 1, numer, denom, info);
            sCacheCount = byteCount;
            return static_cast<int16_t>(sRunningWidth);
        }
        sCacheText = textAddr;
        sCacheCount = byteCount;
    } else {
        sCacheText = nullptr;   // a width measured otherwise is no step of the cached text
    }
    sRunningWidth = 0;
    if (!ExpandsTabs() || byteCount == 0) {
        sRunningWidth += Measure(text, byteCount, numer, denom, info);
        return static_cast<int16_t>(sRunningWidth);
    }
    int16_t runStart = 0;
    for (int16_t i = 0; i < byteCount; ++i) {
        if (text[i] != kTab) continue;
        // Adjacent tabs have no run between them and simply step from stop to stop.
        if (i > runStart) sRunningWidth += Measure(text + runStart, static_cast<int16_t>(i - runStart), numer, denom, info);
        sRunningWidth = NextStop(sRunningWidth);
        runStart = static_cast<int16_t>(i + 1);
    }
    if (byteCount > runStart)
        sRunningWidth += Measure(text + runStart, static_cast<int16_t>(byteCount - runStart), numer, denom, info);
    return static_cast<int16_t>(sRunningWidth);
}

void InitTabProcs() {
    SetStdCProcs(&gTabProcs);
    // Saved before the replacement below; otherwise the hooks would chain to themselves without
    // end.
    gStdTxProc = gTabProcs.textProc;
    gStdTxMeas = gTabProcs.txMeasProc;
    gTabProcs.textProc = tabTxWrite;
    gTabProcs.txMeasProc = tabTxMeasure;
}

void SetTabProcs(QDProcs* procs) {
    SetCustomProcs(procs, nullptr);
    // Assigned after SetCustomProcs, so the tab procedures stand whatever it stored.
    procs->textProc = tabTxWrite;
    procs->txMeasProc = tabTxMeasure;
}
