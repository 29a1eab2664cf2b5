// framework/controls/CMenuDefProc.h
#pragma once
// A menu definition procedure as an object: one operation for each message the Menu
// Manager sends to a menu definition. Made for a definition id, the object is bound to
// it, so that every menu using that id is drawn, sized, placed and tracked by the object
// until it is disposed.
#include "framework/core/CObject.h"
#include "toolbox/menus/Menus.h"

class CMenuDefProc : public CObject {
    DECLARE_CLASS_INFO(CMenuDefProc)
public:
    void IMenuDefProc(int16_t aMDEFid);
    void Dispose() override;

    virtual void DrawMenu(MenuHandle menu, Rect* menuRect);
    // Answers the item under `hitPt` (global) in `*whichItem`; 0 for none.
    virtual void ChooseItem(MenuHandle menu, Rect* menuRect, Point hitPt, int16_t* whichItem);
    virtual void SizeMenu(MenuHandle menu);
    virtual void PlacePopup(MenuHandle menu, Rect* menuRect, Point hitPt, int16_t* whichItem);

    int16_t mdefID;

    // The object bound to a definition id, or none.
    static CMenuDefProc* BoundTo(int16_t mdefID);
};
