// plot/series/OGPColumnPlot.h
#pragma once
// The columns of a bar plot: one filled and framed column per point, from its base to
// its top.
#include "plot/series/OGPData.h"

class OGPColumnPlot : public OGPData {
public:
    void Init(CGrafData* plot, CPlotPane* pane) override;
    virtual void SetColumnWidth(int16_t width);
    virtual void SetColumnFillPattern(Pattern pattern);
    // Columns of signal `signal` sit 5 x signal pixels right of their positions, so that
    // the bars of several signals stand side by side. The signal count is not read.
    virtual void Draw(int32_t n, const double* xs, const double* bases, const double* tops, int16_t signal,
                      int16_t signalCount, OGPRecord* rec);

    Pattern columnFill;
    int16_t columnWidth;
};
