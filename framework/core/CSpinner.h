// framework/core/CSpinner.h
#pragma once
// The spinning busy cursor: the frames of an 'acur' resource shown in turn while a long
// operation calls Spin, the first change only after a start delay.
#include "framework/core/CObject.h"

class CSpinner : public CObject {
    DECLARE_CLASS_INFO(CSpinner)
public:
    virtual void ISpinner(int16_t acurID, int16_t aStartDelay, int16_t anInterval);
    void Dispose() override;

    virtual void SetTimes(int16_t aStartDelay, int16_t anInterval);
    virtual void Reset();
    virtual void Spin();
    // For `ticks` ticks from now, changes frame as fast as it can.
    virtual void SpinImmediatelyLonger(int32_t ticks);

    // The 'acur' resource, detached: a 16-bit frame count, a word not read, then one
    // 4-byte entry per frame whose cursor id is replaced by the loaded cursor's handle.
    Handle frames;
    int16_t startDelay;   // ticks from the first Spin after Reset to the first change
    int16_t interval;     // ticks between changes
    int16_t frame;        // the next frame to show, from 0
    int32_t nextTick;     // when the next frame is due; 0: not started

private:
    int16_t FrameCount() const;
};

// The program's one spinner, made at start from 'acur' 128 (delay 15, 5 ticks a frame).
extern CSpinner* gSpinCursor;
