// framework/core/CObject.cpp
#include "framework/core/CObject.h"

#include <cstring>

#include "framework/core/Failure.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

const __StatClassStruct CObject::classCObject = {nullptr, "CObject"};

bool __stat_Member(const __StatClassStruct* start, const __StatClassStruct* wanted) {
    for (const __StatClassStruct* c = start; c != nullptr; c = c->base) {
        if (c == wanted) return true;
    }
    return false;
}

// objectSize is the first field after the table reference: g++ lays a polymorphic
// root class out as {vptr, fields...}; CObjectTest checks the offset.
static constexpr size_t kObjectSizeOffset = sizeof(void*);

void* CObject::operator new(size_t size) {
    // Kept in the arena below 2 GiB: block code and stored records hold object
    // addresses as 32-bit words.
    void* block = arena::Allocate(size, true);
    if (block == nullptr) Failure(memFullErr, 0);
    uint32_t stored = static_cast<uint32_t>(size);
    std::memcpy(static_cast<char*>(block) + kObjectSizeOffset, &stored, sizeof stored);
    return block;
}

void CObject::operator delete(void* p) {
    if (p != nullptr) arena::Free(p);
}

const __StatClassStruct* CObject::KorvanGetClassInfo() const {
    return &classCObject;
}

void CObject::Dispose() {
    delete this;
}

CObject* CObject::Copy() {
    void* block = operator new(objectSize);
    BlockMove(static_cast<const void*>(this), block, static_cast<Size>(objectSize));
    return static_cast<CObject*>(block);
}

Boolean CObject::Lock(Boolean) {
    return true;   // objects never move
}

void CObject::SubclassResponsibility() {}

void CObject::GetClassNameTCL(Str255 className) {
    const char* name = KorvanGetClassInfo()->name;
    size_t len = std::strlen(name);
    if (len > 255) len = 255;
    className[0] = static_cast<unsigned char>(len);
    std::memcpy(className + 1, name, len);
}

namespace {

// Clears the variable first, then releases what it held.
template <class T, class Release>
void Forget(T& variable, Release release) {
    if (variable != nullptr) {
        T old = variable;
        variable = nullptr;
        release(old);
    }
}

}  // namespace

void __ForgetHandle(Handle& h) { Forget(h, DisposeHandle); }
void __ForgetPtr(Ptr& p) { Forget(p, DisposePtr); }
void __ForgetRgn(RgnHandle& rgn) { Forget(rgn, DisposeRgn); }
void __ForgetPicture(PicHandle& pict) { Forget(pict, KillPicture); }
void __ForgetPoly(PolyHandle& poly) { Forget(poly, KillPoly); }

void __ForgetResource(Handle& h) {
    // Resources of the program's own file stay loaded: others may share them.
    Forget(h, [](Handle old) {
        const int16_t home = HomeResFile(old);
        if (home > 1 && home != LMGetCurApRefNum()) ReleaseResource(old);
    });
}
