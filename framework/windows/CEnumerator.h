// framework/windows/CEnumerator.h
#pragma once
// A generic enumerator over a fixed array of equal-sized elements, answering for the
// enumeration interface it is made for: the text data object hands one out over its
// formats. It keeps its own copy of the elements, and its owner without a reference.
#include <cstdint>
#include <memory>

#include "framework/windows/DragObjects.h"

class CEnumerator {
public:
    CEnumerator(void* owner, const void* elements, uint32_t count, uint32_t size, DragInterface iid);

    // The enumerator itself (with a new reference) for the unknown interface or its own.
    HRESULT QueryInterface(DragInterface wanted, void** out);
    uint32_t AddRef() { return ++refCount_; }
    // At 0 the enumerator frees its copy and itself.
    uint32_t Release();

    // Copies up to `wanted` elements into `out`: S_OK when all of them came.
    HRESULT Next(uint32_t wanted, void* out, uint32_t* fetched);
    HRESULT Skip(uint32_t n);
    HRESULT Reset();
    // A new enumerator over the same elements at the same position.
    HRESULT Clone(CEnumerator** out);

private:
    ~CEnumerator() = default;

    uint32_t refCount_ = 1;
    void* owner_;
    uint32_t position_ = 0;
    uint32_t count_;
    std::unique_ptr<uint8_t[]> elements_;   // none when the copy could not be made
    DragInterface iid_;
    uint32_t size_;
};
