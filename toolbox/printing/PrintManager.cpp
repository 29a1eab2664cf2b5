// toolbox/printing/PrintManager.cpp
// Opening and closing the Printing Manager, its error and its general call.
#include "toolbox/memory/Memory.h"
#include "toolbox/printing/PrintState.h"

namespace printing {

// One state serves all the printing code, built on the first call. An error stays in it until a
// later call stores another value, which is how PrOpenPage and PrCloseDoc learn of an earlier
// failure.
State& Manager() {
    static State state;
    return state;
}

bool UsableRecord(THPrint hPrint) {
    // The handle is checked before it is dereferenced, and its size last. A handle longer than the
    // record passes, and success leaves an earlier error as it was.
    if (hPrint == nullptr || !IsValidHandle(reinterpret_cast<Handle>(hPrint)) || *hPrint == nullptr ||
        GetHandleSize(reinterpret_cast<Handle>(hPrint)) < kPrintRecordSize) {
        Manager().error = paramErr;
        return false;
    }
    return true;
}

}  // namespace printing

using printing::Manager;

void PrOpen() {
    ++Manager().openCount;
    Manager().error = noErr;
}

void PrClose() {
    if (Manager().openCount > 0) --Manager().openCount;
}

void ASI_ReleasePrinter() {}

OSErr PrError() { return Manager().error; }
void PrSetError(OSErr iErr) { Manager().error = iErr; }

void PrGeneral(Handle pData) {
    // The common header must fit before iOpCode is read or iError written; each operation then
    // checks for its own longer block.
    if (pData == nullptr || !IsValidHandle(pData) ||
        GetHandleSize(pData) < static_cast<Size>(sizeof(TGnlData))) {
        Manager().error = paramErr;
        return;
    }
    auto* gnl = reinterpret_cast<TGnlData*>(*pData);
    const Size size = GetHandleSize(pData);
    gnl->iError = noErr;
    switch (gnl->iOpCode) {
    case getRslDataOp: {
        // Leaving by break reaches the paramErr after the switch, while the block's own iError
        // stays noErr.
        if (size < static_cast<Size>(sizeof(TGetRslBlk))) break;
        auto* b = reinterpret_cast<TGetRslBlk*>(*pData);
        b->iRgType = 1;
        b->xRslRg = {kPrResolution, kPrResolution};
        b->yRslRg = {kPrResolution, kPrResolution};
        b->iRslRecCnt = 1;
        b->rgRslRec[0] = {kPrResolution, kPrResolution};
        return;
    }
    case setRslOp: {
        if (size < static_cast<Size>(sizeof(TSetRslBlk))) break;
        auto* b = reinterpret_cast<TSetRslBlk*>(*pData);
        if (b->iXRsl != kPrResolution || b->iYRsl != kPrResolution) b->iError = noSuchRsl;
        return;
    }
    case draftBitsOp:
    case noDraftBitsOp:
        return;     // every page is drawn the same way
    case getRotnOp: {
        if (size < static_cast<Size>(sizeof(TGetRotnBlk))) break;
        auto* b = reinterpret_cast<TGetRotnBlk*>(*pData);
        // An unusable record answers as not landscape, and the paramErr UsableRecord stored for it
        // is cleared on the next line.
        b->fLandscape = printing::UsableRecord(b->hPrint) && ((**b->hPrint).prStl.wDev & kPrLandscapeBit) != 0;
        Manager().error = noErr;
        return;
    }
    default:
        gnl->iError = opNotImpl;
        return;
    }
    Manager().error = paramErr;     // a block too short for its operation
}
