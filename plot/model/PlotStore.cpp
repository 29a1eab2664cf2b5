// plot/model/PlotStore.cpp
#include "plot/model/PlotStore.h"

#include "framework/core/AppHooks.h"
#include "framework/core/Failure.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/PlotterStore.h"
#include "plot/model/CGrafData.h"
#include "shell/ScrapItems.h"
#include "toolbox/memory/Memory.h"

namespace {

// Gives blocks their plotters as CGrafData plot models: read from and written to model files, put
// in the scrap, or copied from block to block. InstallPlotterStore hands one PlotModels object to
// SetPlotterStore, and calls then come in through the PlotterStore interface. A plotter arrives as
// a plain CObject and passes through StoreAsPlot, which answers null for an object of another
// class, so such an object is passed over. The scrap and the copies share one form, the bytes from
// RecordBytes, which PlotterFromRecords turns back into a model.
CGrafData* StoreAsPlot(CObject* plotter) { return member(plotter, CGrafData) ? static_cast<CGrafData*>(plotter) : nullptr; }

class PlotModels : public PlotterStore {
public:
    Boolean ReadsPlotters() override { return true; }
    CObject* ReadPlotter(CBlock* block, int16_t slot, CWorkSht* worksheet, CKorvanFile* file,
                         CResFile* resFile) override {
        // Declared outside TRY so that CATCH can reach a half-read plot and release it; the link
        // to the block is set after a read that succeeded.
        CGrafData* plot = nullptr;
        TRY {
            plot = new CGrafData;
            plot->IGrafData(gApplication, block, slot);
            plot->ReadKorvanDataFile(worksheet, file, resFile);
        } CATCH {
            __ForgetObject(plot);   // the failure goes on to the block's reader
        } ENDTRY
        plot->itsBlock = block;
        return plot;
    }
    void WritePlotter(CObject* plotter, CKorvanFile* file) override {
        if (CGrafData* plot = StoreAsPlot(plotter)) {
            plot->PrepareToSave();
            plot->WriteKorvanDataFile(file);
        }
    }
    Boolean PutPlotterInScrap(CObject* plotter) override {
        CGrafData* plot = StoreAsPlot(plotter);
        if (plot == nullptr) return false;
        plot->PrepareToSave();
        const std::vector<uint8_t> bytes = plot->RecordBytes();
        PutInScrap(0, static_cast<int32_t>(bytes.size()), bytes.data(), false);
        return true;
    }
    CObject* PlotterFromRecords(CBlock* block, int16_t slot, const uint8_t* bytes, int32_t size) override {
        CGrafData* plot = nullptr;
        TRY {
            plot = new CGrafData;
            plot->IGrafData(gApplication, block, slot);
            plot->ReadRecordBytes(bytes, size);
        } CATCH {
            __ForgetObject(plot);
        } ENDTRY
        plot->itsBlock = block;
        return plot;
    }
    CObject* CopyPlotter(CObject* plotter, CBlock* block) override {
        CGrafData* plot = StoreAsPlot(plotter);
        if (plot == nullptr) return nullptr;
        // The copy is made by writing the records out and reading them back, which keeps the slot
        // number but ties the new plot to the block given.
        const std::vector<uint8_t> bytes = plot->RecordBytes();
        return PlotterFromRecords(block, plot->plotNumber, bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    void FinishPlot(CObject* plotter) override {
        if (CGrafData* plot = StoreAsPlot(plotter)) plot->finishPlot();
    }
    Boolean ShowsArray(CObject* plotter, int32_t array) override {
        CGrafData* plot = StoreAsPlot(plotter);
        return plot != nullptr && plot->ShowsVariable(array);
    }
};

PlotModels gPlotModels;

}  // namespace

void InstallPlotterStore() { SetPlotterStore(&gPlotModels); }
