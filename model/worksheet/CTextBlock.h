// model/worksheet/CTextBlock.h
#pragma once
// Text objects on a worksheet and the connector texts of a hierarchical block's inner
// worksheet, as far as connections see them: one connector, attached at a side.
#include "model/worksheet/CConnectObj.h"

class CTextBlock : public CConnectObj {
    DECLARE_CLASS_INFO(CTextBlock)
public:
    virtual void ITextBlock(const Rect* frame, CWorkSht* worksheet);
};

class CConTextBlock : public CTextBlock {
    DECLARE_CLASS_INFO(CConTextBlock)
public:
    uint8_t parentCon;   // the hierarchical block's connector number
    uint8_t spare;
};
