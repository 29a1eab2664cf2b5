// framework/controls/CMenuDefProc.cpp
#include "framework/controls/CMenuDefProc.h"

#include <map>

// Routes Menu Manager messages to objects through a table keyed by definition id. IMenuDefProc
// enters the object and installs Forward for its id, Forward looks the object up again for each
// message, and Dispose undoes both. The default methods give a menu of no size in which nothing
// can be chosen.
DEFINE_CLASS_INFO(CMenuDefProc, CObject)

namespace {

std::map<int16_t, CMenuDefProc*>& Bound() {
    static std::map<int16_t, CMenuDefProc*> bound;
    return bound;
}

// The Menu Manager's entry for every bound id: the menu names its definition id, which
// names the object.
void Forward(int16_t message, MenuHandle menu, Rect* menuRect, Point hitPt, int16_t* whichItem) {
    if (menu == nullptr || *menu == nullptr) return;
    // The id sits in the upper 16 bits, so 0x00800000 gives 128.
    CMenuDefProc* def = CMenuDefProc::BoundTo(static_cast<int16_t>((*menu)->menuProc >> 16));
    if (def == nullptr) return;
    switch (message) {
    case mDrawMsg: def->DrawMenu(menu, menuRect); break;
    case mChooseMsg: def->ChooseItem(menu, menuRect, hitPt, whichItem); break;
    case mSizeMsg: def->SizeMenu(menu); break;
    case mPopUpMsg: def->PlacePopup(menu, menuRect, hitPt, whichItem); break;
    default: break;
    }
}

}  // namespace

CMenuDefProc* CMenuDefProc::BoundTo(int16_t id) {
    const auto it = Bound().find(id);
    return it != Bound().end() ? it->second : nullptr;
}

void CMenuDefProc::IMenuDefProc(int16_t aMDEFid) {
    mdefID = aMDEFid;
    // A later object made for the same id replaces the earlier one.
    Bound()[mdefID] = this;
    SetMenuDefinition(mdefID, Forward);
}

void CMenuDefProc::Dispose() {
    // An object that has been replaced must not remove its successor's binding.
    if (BoundTo(mdefID) == this) {
        Bound().erase(mdefID);
        SetMenuDefinition(mdefID, nullptr);
    }
    CObject::Dispose();
}

void CMenuDefProc::DrawMenu(MenuHandle, Rect*) {}

void CMenuDefProc::ChooseItem(MenuHandle, Rect*, Point, int16_t* whichItem) { *whichItem = 0; }

void CMenuDefProc::SizeMenu(MenuHandle menu) {
    (*menu)->menuWidth = 0;
    (*menu)->menuHeight = 0;
}

void CMenuDefProc::PlacePopup(MenuHandle, Rect*, Point, int16_t*) {}
