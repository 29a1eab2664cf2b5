// plot/window/CPlotPrinter.h
#pragma once
// The printer of a plot window: the job draws each page of the window into the PDF file
// the job dialog chose.
#include "framework/printing/CPrinter.h"

class CPlotBox;

class CPlotPrinter : public CPrinter {
    DECLARE_CLASS_INFO(CPlotPrinter)
public:
    void IPlotPrinter(CPlotBox* aBox);
    void PrintPageRange(int16_t firstPage, int16_t lastPage) override;
    // Every page into `path` without a dialog; false when the job failed.
    Boolean PrintAll(const char* path);

    CPlotBox* box;
    Boolean failed;
};
