// runtime/dllcalls/DLLCalls.h
#pragma once
// The DLL functions of block code (the program's DLL facility, shell/dll).
#include <cstdint>

namespace runtime {

// Enters the library's file name in the table when it is not there and loads it when it
// is not loaded: a non-zero number of the library, 0 when it could not be loaded (the
// error alert has said why).
int32_t DLLLoadLibrary(const unsigned char* name);
// The address through which block code calls the first registered library's export of
// that name (DLLLongCFunction and the others), 0 when no library has it.
int32_t DLLMakeProcInstance(const unsigned char* name);

}  // namespace runtime
