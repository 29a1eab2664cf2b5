// framework/windows/DragObjects.cpp
#include "framework/windows/DragObjects.h"

#include <string>

// Implements the reference counting of drag objects, which delete themselves at the last release,
// and the numbering of named formats, kept in one list for the whole run.
uint16_t CF_STYL = 0;

namespace {

// Registered formats are numbered from here on, past the standard ones.
constexpr uint16_t kFirstRegisteredFormat = 0xC000;

std::vector<std::string>& RegisteredNames() {
    static std::vector<std::string> names;
    return names;
}

}  // namespace

void ReleaseStgMedium(STGMEDIUM* medium) {
    if (medium == nullptr) return;
    medium->tymed = 0;
    medium->block.clear();
    medium->block.shrink_to_fit();
}

uint16_t RegisterClipboardFormat(const char* name) {
    std::vector<std::string>& names = RegisteredNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<uint16_t>(kFirstRegisteredFormat + i);
    names.emplace_back(name);
    // The second distinct name gets 0xC000 + 1 = 0xC001. Names are never removed, so a number
    // keeps its meaning.
    return static_cast<uint16_t>(kFirstRegisteredFormat + names.size() - 1);
}

void RegisterStyleFormat() {
    if (CF_STYL == 0) CF_STYL = RegisterClipboardFormat("MACSTYL");
}

HRESULT DragUnknown::QueryInterface(DragInterface wanted, void** out) {
    if (wanted == DragInterface::kUnknown || wanted == OwnInterface()) {
        *out = this;
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

uint32_t DragUnknown::Release() {
    // The object is gone after the delete, so the zero is returned as a constant, not read from
    // refCount.
    if (--refCount == 0) {
        delete this;
        return 0;
    }
    return refCount;
}
