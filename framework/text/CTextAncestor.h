// framework/text/CTextAncestor.h
#pragma once
// The common base of the text panes and of the fast code editor's view: a panorama that
// answers the small text interface both families share (insert, select, word breaks,
// the bytes and their length, deletion) and the code-completion hook of the key handling.
#include "framework/views/CPanorama.h"

// An end of a selection.
using HiliteExt = uint8_t;
constexpr HiliteExt hiliteStart = 1;
constexpr HiliteExt hiliteEnd = 2;

class CTextAncestor : public CPanorama {
    DECLARE_CLASS_INFO(CTextAncestor)
public:
    void ITextAncestor(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight, int16_t aHEncl,
                       int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing, Boolean canDrag,
                       Boolean acceptsDrops);

    virtual void CompleteCode();
    virtual int16_t InsertTextPtr(Ptr text, int32_t length, Boolean redraw);
    virtual void SetSelection(int32_t selStart, int32_t selEnd, Boolean redraw);
    virtual void SetSelect(int32_t selStart, int32_t selEnd);
    virtual int32_t FindWordBreak(int32_t offset, HiliteExt direction);
    virtual Ptr GetTextPtr(int32_t offset);
    virtual void GetSelection(int32_t* selStart, int32_t* selEnd);
    virtual int32_t GetLength();
    virtual void FastTextDelete(Boolean shrink);
    virtual Boolean NextCharEmpty(int32_t offset);
};

// True for the bytes that make up words of program text: '_', letters and digits.
inline bool IsWordByte(unsigned char c) {
    return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
