// devtools/structure/CBreakPointMargin.cpp
#include "devtools/structure/CBreakPointMargin.h"

#include "framework/fastedit/CFastEditUndo.h"

DEFINE_CLASS_INFO(CBreakPointMargin, BClickMargin)

void CBreakPointMargin::IBreakPointMargin(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth,
                                          int16_t aHeight, int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing,
                                          SizingOption aVSizing, CObject* block, CObject* debugDoc) {
    IClickMargin(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing);
    itsBlock = block;
    itsDebugDoc = debugDoc;
    codePane = nullptr;
    marginWidth = 0;
}

void CBreakPointMargin::InstallMargin(CFastEditUndo* aCodePane, int16_t width) {
    codePane = aCodePane;
    marginWidth = width;
    codePane->Offset(width, 0, false);
    const Rect narrower{0, 0, 0, static_cast<int16_t>(-width)};
    codePane->ChangeSize(&narrower, false);
}

void CBreakPointMargin::ChangeBlock(CObject* block) { itsBlock = block; }

