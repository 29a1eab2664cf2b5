// model/worksheet/CTextBlock.cpp
#include "model/worksheet/CTextBlock.h"

DEFINE_CLASS_INFO(CTextBlock, CConnectObj)
DEFINE_CLASS_INFO(CConTextBlock, CTextBlock)

void CTextBlock::ITextBlock(const Rect* frame, CWorkSht* worksheet) {
    IConnectObj(frame, worksheet);
}
