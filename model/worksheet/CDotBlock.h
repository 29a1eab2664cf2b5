// model/worksheet/CDotBlock.h
#pragma once
// A junction dot of right-angle connections: one connector (number 0) at a point, and
// the routing kind that restricts how it moves.
#include "model/worksheet/CConnectObj.h"

constexpr int16_t kDotRadius = 3;

class CDotBlock : public CConnectObj {
    DECLARE_CLASS_INFO(CDotBlock)
public:
    virtual void IDotBlock(CWorkSht* worksheet, Point where);

    // The private scrap (DotBlockClipboard.cpp).
    void CopyCmd(Boolean selectedOnly) override;
    void PasteCmd(CWorkSht* worksheet, Boolean keepIndexes) override;
    void ClearCmd() override;

    // The 'DOTB' record (ConnectObjRecord.cpp): the dot's wires, then its 80-byte image.
    void ReadKorvanDataFile(CWorkSht* worksheet, CKorvanFile* file, CResFile* resFile) override;
    void WriteKorvanDataFile(CKorvanFile* file, CResFile* resFile, Boolean selectedOnly) override;

    uint8_t routingKind;
    uint8_t rightAngle;   // the dot joins right-angle connections
};
