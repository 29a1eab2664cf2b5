// devtools/structure/BlockTypeHost.h
#pragma once
// What the block type dialog needs of the structure window it is opened from: the type
// string the window keeps, the block type string of its dialog's tab strip (for a library
// block), and the marks that make saving the block write the new type and rebuild the
// library's menu of block types. A block structure window implements it; the dialog knows
// the window only through it.
#include "toolbox/MacTypes.h"

class BlockTypeHost {
public:
    virtual ~BlockTypeHost() = default;

    // True for the structure window of a hierarchical block.
    virtual Boolean IsHierarchical() = 0;
    // The type string the window keeps: a length byte and at most 31 characters, with a
    // leading "*" when the block is kept out of its type's group.
    virtual void GetTypeString(Str255 type) = 0;
    virtual void SetTypeString(ConstStr255Param type) = 0;
    // A library block's type string as its dialog's tab strip holds it (string 0).
    virtual void GetTabTypeString(Str255 type) = 0;
    virtual void SetTabTypeString(ConstStr255Param type) = 0;

    // The marks read when the block is saved.
    virtual void MarkSourceChanged() = 0;         // the one editing the code sets
    virtual void MarkHierarchicalChanged() = 0;   // a hierarchical block's window changed
    virtual void MarkTypeChanged() = 0;           // saving rebuilds the library's type menu
    virtual void SetDirty() = 0;
};
