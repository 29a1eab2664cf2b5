// plot/axes/OGPLogAxes.h
#pragma once
// Grid lines, tick marks and tick labels on logarithmic axes. The record's bounds hold
// the real values; positions are logarithmic and the walk steps by decades: 1, 2, ... 9,
// 10, 20, ... 90, 100, ..., with the item at each power of ten a major one.
#include <cmath>

#include "plot/axes/OGPGridItems.h"
#include "plot/axes/OGPTickLabels.h"

// The position of a value on a logarithmic axis; 0 when the axis is not set.
double LogAxisPosition(double value, bool horizontal, const OGPRecord* rec);
// Whether the walk's item at `value` (with the present step) is at a power of ten.
bool IsLogMajor(double value, double step);

// Decade stepping for grid lines and tick marks.
template <class Item, bool kHorizontal>
class OGPLogItems : public Item {
public:
    virtual void SetLogLimits(double low, double high) {
        this->minorFrom = this->majorFrom = low;
        this->minorTo = this->majorTo = high;
    }
    void SetUp(OGPRecord* rec) override {
        Item::SetUp(rec);
        this->walkStep = OGPFigureCurrentLogInc(this->walkStart, rec);
    }
    double CalcFirstPoint() override {
        if (OGPIsAPowerOfTen(this->walkStart)) return this->walkStart;
        return PascTrunc(this->walkStart / this->walkStep) * this->walkStep;
    }
    double MapPoint(double value, OGPRecord* rec) override { return LogAxisPosition(value, kHorizontal, rec); }
    bool IsAMajorGridLine(double value, double, double, double) override { return IsLogMajor(value, this->walkStep); }
    void DrawMajorItem(double value, int16_t position, OGPRecord* rec) override {
        Item::DrawMajorItem(value, position, rec);
        this->walkStep *= 10.0;
    }
};

// Decade stepping for labels: the axis start, each following power of ten, and (with the
// last tick regardless) the end, skipping any label that would crowd the previous one.
template <class Label, bool kHorizontal>
class OGPLogLabels : public Label {
public:
    virtual void SetLogLabels(double low, double high) {
        this->minorFrom = this->majorFrom = low;
        this->minorTo = this->majorTo = high;
    }
    void SetUp(OGPRecord* rec) override {
        Label::SetUp(rec);
        this->walkStep = OGPFigureCurrentLogInc(this->walkStart, rec);
        lastLabelPosition = 0;
    }
    double MapPoint(double value, OGPRecord* rec) override { return LogAxisPosition(value, kHorizontal, rec); }
    bool IsAMajorGridLine(double value, double, double, double) override { return IsLogMajor(value, this->walkStep); }
    bool GotNewGridPt(int16_t, double* value, int16_t* position, OGPRecord* rec) override {
        if (this->firstPending) {
            *value += this->walkStep;
            this->firstPending = 0;
        } else {
            *value = this->walkStep;
        }
        if (*value > this->walkEnd) {
            if (!(this->lastTickRegardless && this->endPending)) return false;
            *value = this->walkEnd;
            this->endPending = 0;
        }
        const double p = MapPoint(*value, rec);
        if (OGPLargerThanMaxint(p, rec) || std::isnan(p)) return false;
        *position = static_cast<int16_t>(PascRound(p));
        return true;
    }
    void DrawMajorItem(double value, int16_t position, OGPRecord* rec) override {
        const bool roomy = kHorizontal ? position > lastLabelPosition + 70 : position < lastLabelPosition - 15;
        if (lastLabelPosition == 0 || roomy) {
            Label::DrawMajorItem(value, position, rec);
            lastLabelPosition = position;
        }
        this->walkStep *= 10.0;
    }

    int32_t lastLabelPosition = 0;
};

class OGPXLogGridLine : public OGPLogItems<OGPXGridLine, true> {};
class OGPYLogGridLine : public OGPLogItems<OGPYGridLine, false> {};
class OGPXLogTickMark : public OGPLogItems<OGPXTickMark, true> {};
class OGPYLogTickMark : public OGPLogItems<OGPYTickMark, false> {};
class OGPXLogTickLabel : public OGPLogLabels<OGPXTickLabel, true> {};
class OGPYLogTickLabel : public OGPLogLabels<OGPYTickLabel, false> {};
