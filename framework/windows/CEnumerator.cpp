// framework/windows/CEnumerator.cpp
#include "framework/windows/CEnumerator.h"

#include <cstring>
#include <new>

// Hands out a private copy of the elements in order. position_ runs from 0 to count_ and never
// passes it: Next and Skip stop there, and Reset goes back to the start. An empty array still
// allocates one byte, so a null elements_ means only that the copy failed, and Next and Skip then
// answer S_FALSE.
CEnumerator::CEnumerator(void* owner, const void* elements, uint32_t count, uint32_t size, DragInterface iid)
    : owner_(owner), count_(count), iid_(iid), size_(size) {
    const size_t bytes = static_cast<size_t>(count) * size;
    elements_.reset(new (std::nothrow) uint8_t[bytes > 0 ? bytes : 1]);
    if (elements_ != nullptr && bytes > 0 && elements != nullptr) std::memcpy(elements_.get(), elements, bytes);
}

HRESULT CEnumerator::QueryInterface(DragInterface wanted, void** out) {
    if (wanted == DragInterface::kUnknown || wanted == iid_) {
        *out = this;
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

uint32_t CEnumerator::Release() {
    if (--refCount_ == 0) {
        delete this;
        return 0;
    }
    return refCount_;
}

HRESULT CEnumerator::Next(uint32_t wanted, void* out, uint32_t* fetched) {
    if (elements_ == nullptr || out == nullptr || position_ >= count_) {
        if (fetched != nullptr) *fetched = 0;
        return S_FALSE;
    }
    uint32_t copied = 0;
    auto* to = static_cast<uint8_t*>(out);
    // With 3 elements, position 2 and wanted 2, one element is copied, fetched is 1 and the answer
    // is S_FALSE.
    while (copied < wanted && position_ < count_) {
        std::memcpy(to + static_cast<size_t>(copied) * size_, elements_.get() + static_cast<size_t>(position_) * size_,
                    size_);
        ++copied;
        ++position_;
    }
    if (fetched != nullptr) *fetched = copied;
    return copied == wanted ? S_OK : S_FALSE;
}

HRESULT CEnumerator::Skip(uint32_t n) {
    if (elements_ == nullptr) return S_FALSE;
    // Compares with what is left instead of adding n to position_, a sum that could wrap for a
    // large n.
    if (count_ - position_ >= n) {
        position_ += n;
        return S_OK;
    }
    position_ = count_;
    return S_FALSE;
}

HRESULT CEnumerator::Reset() {
    position_ = 0;
    return S_OK;
}

HRESULT CEnumerator::Clone(CEnumerator** out) {
    // With no copy to clone from, a count of 0 keeps the new enumerator from handing out
    // uninitialised bytes.
    auto* copy = new (std::nothrow) CEnumerator(owner_, elements_.get(), elements_ != nullptr ? count_ : 0, size_, iid_);
    if (copy == nullptr) {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
    copy->position_ = position_;
    *out = copy;
    return S_OK;
}
