// runtime/queues/DynArrayAccess.cpp
#include "runtime/queues/DynArrayAccess.h"

#include <string>

#include "blockcall/RuntimeErrorHook.h"

namespace runtime {

namespace {
DynArrayAccess sAccess{nullptr, nullptr};
}

void SetDynArrayAccess(const DynArrayAccess& access) { sAccess = access; }

DynArrayStorage FindDynArray(int16_t number, void* data) {
    if (number == 0 || !sAccess.find) return {nullptr, 0};
    return sAccess.find(number, data);
}

// Without the dynamic-array layer no storage can be had: reported as a failed allocation.
DynArrayStorage ResizeDynArray(int16_t number, uint32_t bytes, int32_t messageIndex) {
    if (sAccess.resize) return sAccess.resize(number, bytes, messageIndex);
    const std::string suffix = " (Dynamic array " + std::to_string(number) + ")";
    RaiseRuntimeError(messageIndex, suffix.c_str());
    return {nullptr, 0};
}

}  // namespace runtime
