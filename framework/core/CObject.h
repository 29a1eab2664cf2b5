// framework/core/CObject.h
#pragma once
// The root of every framework and program class: zero-filled allocation from the low
// arena, two-phase creation, Dispose, byte-copy, and the class-information records
// that carry class identity (no language run-time type information is used).
#include "toolbox/MacTypes.h"
#include "toolbox/quickdraw/QDTypes.h"

// One record per class, chained to its base class's record up to CObject's.
struct __StatClassStruct {
    const __StatClassStruct* base;   // null for CObject
    const char* name;                // zero-terminated class name
};

// True when `wanted` is `start` or one of its bases; a null start gives false.
bool __stat_Member(const __StatClassStruct* start, const __StatClassStruct* wanted);

// Declares a class's record and its KorvanGetClassInfo override; put it first in the
// class body. DEFINE_CLASS_INFO(CFoo, CBase) in the .cpp defines the record.
#define DECLARE_CLASS_INFO(cls)                                                   \
public:                                                                           \
    static const __StatClassStruct class##cls;                                    \
    const __StatClassStruct* KorvanGetClassInfo() const override { return &class##cls; }

#define DEFINE_CLASS_INFO(cls, base) \
    const __StatClassStruct cls::class##cls = {&base::class##base, #cls};

// True when `obj` is not null and of class `cls` or one of its subclasses.
#define member(obj, cls) ((obj) != nullptr && __stat_Member((obj)->KorvanGetClassInfo(), &cls::class##cls))

// Objects are made with `new CFoo` (never `new CFoo()`, which would zero the object a
// second time and clear objectSize) and then initialised with the class's initialiser
// (IFoo). They are freed only through Dispose.
class CObject {
public:
    static const __StatClassStruct classCObject;

    static void* operator new(size_t size);
    static void operator delete(void* p);

    virtual const __StatClassStruct* KorvanGetClassInfo() const;
    virtual void Dispose();
    virtual CObject* Copy();
    virtual Boolean Lock(Boolean lock);
    virtual void SubclassResponsibility();
    virtual void GetClassNameTCL(Str255 className);

    uint32_t objectSize;   // the block's size as allocated; written by operator new

protected:
    CObject() {}            // sets no field: the zero fill of operator new stands
    virtual ~CObject() {}   // only CObject::Dispose deletes
};

// The __Forget family: clear the variable first, then release what it held, so that a
// re-entrant path reaching the same variable during the release finds it null.
template <class T>
inline void __ForgetObject(T*& obj) {
    if (obj != nullptr) {
        CObject* o = obj;
        obj = nullptr;
        o->Dispose();
    }
}

void __ForgetHandle(Handle& h);
void __ForgetPtr(Ptr& p);
// Releases only resources of files numbered above 1; the variable is cleared in any case.
void __ForgetResource(Handle& h);
void __ForgetRgn(RgnHandle& rgn);
void __ForgetPicture(PicHandle& pict);
void __ForgetPoly(PolyHandle& poly);

// Typed handles and pointers (StringHandle, CursHandle ...) go through the same calls.
template <class T>
inline void __ForgetHandle(T**& h) {
    Handle plain = reinterpret_cast<Handle>(h);
    h = nullptr;
    __ForgetHandle(plain);
}
template <class T>
inline void __ForgetResource(T**& h) {
    Handle plain = reinterpret_cast<Handle>(h);
    h = nullptr;
    __ForgetResource(plain);
}
template <class T>
inline void __ForgetPtr(T*& p) {
    Ptr plain = reinterpret_cast<Ptr>(p);
    p = nullptr;
    __ForgetPtr(plain);
}
