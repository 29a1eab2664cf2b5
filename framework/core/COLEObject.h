// framework/core/COLEObject.h
#pragma once
// The embedding hooks between CObject and every collaborator. The defaults answer "no
// embedded object"; the classes that hold an embedded object override them.
#include "framework/core/CObject.h"

class COLEObject : public CObject {
    DECLARE_CLASS_INFO(COLEObject)
public:
    virtual int32_t EmbedActivate(int32_t verb);
    virtual int32_t GetDispID(ConstStr255Param name);                 // -1: no such name
    virtual void GetDispatchName(int32_t dispID, Str255 name);      // leaves name untouched
    virtual int32_t UpdateRect(Rect r);
    virtual void SelectWkObj(Boolean flag1, Boolean flag2);
    virtual void UnselectWkObj(Boolean flag);
    virtual Boolean CantActivateNow();                             // false: activation allowed
    virtual void ActivateDoc(Boolean activate);
    virtual void ActivateFrame(Boolean activate);
    virtual void ToggleDesignMode();
    virtual int32_t GetItsEmbedAsALong();                          // 0: none
};
