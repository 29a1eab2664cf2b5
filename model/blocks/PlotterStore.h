// model/blocks/PlotterStore.h
#pragma once
// What a block needs of its plotters, which the plot subsystem above owns: reading and
// writing their records in the block's record, ending their plots after a run, and
// whether one shows an array of the block. Headless (no plot subsystem) the records are
// kept as their bytes and written back as read, and a block has no plotter objects.
#include <cstdint>

#include "toolbox/MacTypes.h"

class CBlock;
class CKorvanFile;
class CObject;
class CResFile;
class CWorkSht;

class PlotterStore {
public:
    virtual ~PlotterStore() = default;
    // Whether plotters are read as objects (else their records are kept as bytes).
    virtual Boolean ReadsPlotters() { return false; }
    // The plotter of slot `slot` of `block` from its chunks (the 'BLKP' tag read).
    virtual CObject* ReadPlotter(CBlock* block, int16_t slot, CWorkSht* worksheet, CKorvanFile* file,
                                 CResFile* resFile) {
        (void)block; (void)slot; (void)worksheet; (void)file; (void)resFile;
        return nullptr;
    }
    // Its 'BLKP', 'PLTR' and 'PLPT' chunks, after the geometry of an open window is taken.
    virtual void WritePlotter(CObject* plotter, CKorvanFile* file) { (void)plotter; (void)file; }
    // The chunks into the private scrap, in this machine's order; false when the store
    // keeps no plotter objects.
    virtual Boolean PutPlotterInScrap(CObject* plotter) { (void)plotter; return false; }
    // The plotter of slot `slot` from its chunks held in memory in this machine's order
    // (a pasted block); null while the records are kept as bytes.
    virtual CObject* PlotterFromRecords(CBlock* block, int16_t slot, const uint8_t* bytes, int32_t size) {
        (void)block; (void)slot; (void)bytes; (void)size;
        return nullptr;
    }
    // A copy of `plotter` owned by `block` (a duplicated block), or null.
    virtual CObject* CopyPlotter(CObject* plotter, CBlock* block) { (void)plotter; (void)block; return nullptr; }
    virtual void FinishPlot(CObject* plotter) { (void)plotter; }
    virtual Boolean ShowsArray(CObject* plotter, int32_t array) { (void)plotter; (void)array; return false; }
};

// The store in effect; the headless default until the start-up sets the plotters'.
PlotterStore& ThePlotterStore();
void SetPlotterStore(PlotterStore* store);   // null: the headless default again
