// runtime/dllcalls/DLLCalls.cpp
#include "runtime/dllcalls/DLLCalls.h"

#include "shell/dll/DLLs.h"

namespace runtime {

int32_t DLLLoadLibrary(const unsigned char* name) {
    if (name == nullptr) return 0;
    // Block code keeps 32 bits: the library's place in the table stands for its module.
    const int16_t entry = myLoadLibraryEntry(name);
    return entry < 0 ? 0 : entry + 1;
}

int32_t DLLMakeProcInstance(const unsigned char* name) {
    if (name == nullptr) return 0;
    return static_cast<int32_t>(myBlockCallAddress(name));
}

}  // namespace runtime
