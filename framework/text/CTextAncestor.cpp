// framework/text/CTextAncestor.cpp
#include "framework/text/CTextAncestor.h"

DEFINE_CLASS_INFO(CTextAncestor, CPanorama)

void CTextAncestor::ITextAncestor(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                                  int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                                  Boolean canDrag, Boolean acceptsDrops) {
    IPanorama(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, canDrag, acceptsDrops);
}

// Does nothing by default, so a text view without completion need not override it, unlike the
// operations below.
void CTextAncestor::CompleteCode() {}

// This and the operations after it have no shared implementation: reaching one means that a
// subclass lacks the override. The zero, null or false returned after SubclassResponsibility is a
// placeholder and not an answer about the text, so callers must not read it as an empty text.
int16_t CTextAncestor::InsertTextPtr(Ptr, int32_t, Boolean) {
    SubclassResponsibility();
    return 0;
}

void CTextAncestor::SetSelection(int32_t, int32_t, Boolean) { SubclassResponsibility(); }

void CTextAncestor::SetSelect(int32_t, int32_t) { SubclassResponsibility(); }

int32_t CTextAncestor::FindWordBreak(int32_t, HiliteExt) {
    SubclassResponsibility();
    return 0;
}

Ptr CTextAncestor::GetTextPtr(int32_t) {
    SubclassResponsibility();
    return nullptr;
}

void CTextAncestor::GetSelection(int32_t*, int32_t*) { SubclassResponsibility(); }

int32_t CTextAncestor::GetLength() {
    SubclassResponsibility();
    return 0;
}

void CTextAncestor::FastTextDelete(Boolean) { SubclassResponsibility(); }

Boolean CTextAncestor::NextCharEmpty(int32_t) {
    SubclassResponsibility();
    return false;
}
