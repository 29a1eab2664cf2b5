// modelwindow/CBlockLabel.h
#pragma once
// The one-line field at the bottom of a block dialog where the user types the block's
// label: at most 15 characters; when the field loses the focus its text becomes the
// block's label and the block hears BLOCKLABEL.
#include "framework/text/CEditText.h"

class CBlock;

constexpr int16_t kLabelTooLongAlert = 450;
constexpr int16_t kBlockLabelMessage = 49;
constexpr int32_t kLabelLimit = 15;
constexpr int32_t kSilentCancelMessage = 100000;

class CBlockLabel : public CEditText {
    DECLARE_CLASS_INFO(CBlockLabel)
public:
    void IBlockLabel(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                     int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                     int16_t aLineWidth, CBlock* aBlock);
    void Dispose() override;
    Boolean BecomeGopher(Boolean becoming) override;
    // Refuses (alert 450, then the silent cancel) text that would pass 15 characters.
    void CheckInsertion(int32_t count, Boolean replacesSelection) override;

    CBlock* block;   // not owned
};
