// framework/core/COLEObject.cpp
#include "framework/core/COLEObject.h"

// Gives every embedding hook a harmless answer, so callers can use the hooks on an object without
// first asking whether it embeds anything. GetDispID answers -1 rather than 0, which leaves 0
// usable as an id.
DEFINE_CLASS_INFO(COLEObject, CObject)

int32_t COLEObject::EmbedActivate(int32_t) { return 0; }
int32_t COLEObject::GetDispID(ConstStr255Param) { return -1; }
void COLEObject::GetDispatchName(int32_t, Str255) {}
int32_t COLEObject::UpdateRect(Rect) { return 0; }
void COLEObject::SelectWkObj(Boolean, Boolean) {}
void COLEObject::UnselectWkObj(Boolean) {}
Boolean COLEObject::CantActivateNow() { return false; }
void COLEObject::ActivateDoc(Boolean) {}
void COLEObject::ActivateFrame(Boolean) {}
void COLEObject::ToggleDesignMode() {}
int32_t COLEObject::GetItsEmbedAsALong() { return 0; }
