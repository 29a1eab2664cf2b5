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
    // Selected, a filled square; unselected, nothing: its wires show where it is.
    virtual void DrawDot(const Rect* clip, Boolean printing);

    void GetTypeName(Str255 name) override;
    Boolean CalcConstrain() override { return true; }
    // A dot left without wires disposes itself.
    void KillDot() override;
    // One wire: its loose end ('CONN', connector 0); two or more: the dot itself ('DOTB').
    int32_t GetPartHit(Point pt, uint8_t* part) override;
    void Draw(const Rect* clip, Boolean printing) override;
    void DrawBlock(const Rect* clip, Boolean printing) override;
    // In a right-angle model a dot slides only along its straight wires to unselected
    // objects, and the right-angle dots at its wires follow it.
    void Move(int16_t h, int16_t v, Boolean redraw) override;
    // Follows `mover` (already moved by h, v) so that the line to it is straight again.
    void MoveRightAngle(CWorkShtObj* mover, uint8_t moverCon, int16_t h, int16_t v, Boolean redraw) override;

    // The private scrap (DotBlockClipboard.cpp).
    void CopyCmd(Boolean selectedOnly) override;
    void PasteCmd(CWorkSht* worksheet, Boolean keepIndexes) override;
    void ClearCmd() override;

    // The 'DOTB' record (ConnectObjRecord.cpp): the dot's wires, then its 80-byte image.
    void ReadKorvanDataFile(CWorkSht* worksheet, CKorvanFile* file, CResFile* resFile) override;
    void WriteKorvanDataFile(CKorvanFile* file, CResFile* resFile, Boolean selectedOnly) override;

    uint8_t routingKind;  // bend code: 1 or 4 give vertically, 2 or 3 horizontally, 0 not at all
    uint8_t rightAngle;   // the dot joins right-angle connections
};
