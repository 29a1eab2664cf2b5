// framework/fastedit/BFastEditChore.h
#pragma once
// The idle chore that buffers typed characters and inserts them in groups: ten at once,
// or whatever waits at the next idle moment, so a fast typist causes one redraw per
// group rather than one per key.
#include "framework/core/CChore.h"

class BFastEdit;

constexpr int kTypeBufferFlush = 10;

class BFastEditChore : public CChore {
    DECLARE_CLASS_INFO(BFastEditChore)
public:
    virtual void IFastEditChore(BFastEdit* anEditor);
    virtual void AddChar(unsigned char theChar);
    virtual void FlushBuffer();
    void Perform(int32_t* maxSleep) override;
    void CatchUp() override;

    BFastEdit* editor;           // not owned
    unsigned char typeBuffer[256];   // length-prefixed; at most 11 bytes wait
};
