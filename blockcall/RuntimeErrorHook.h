// blockcall/RuntimeErrorHook.h
#pragma once
// The one way the run-time library's numeric, string and queue functions report a misuse
// by block code. The program's error reporter is plugged in here; it shows the message
// and, inside block code, leaves the block's call by a failure, so a function that raises
// an error never goes on with its work once the reporter is a real one. Tests install a
// handler that records the call and returns.
#include <cstdint>

namespace runtime {

// number > 0: the message is item `number` of string list 310, followed directly by
//             `context` when that is not null (for example a function's name);
// number = 0: `context` is the whole message text.
using RuntimeErrorHandler = void (*)(int32_t number, const char* context);

inline RuntimeErrorHandler gRuntimeErrorHandler = nullptr;

// Installs `handler` (null: errors are dropped) and answers the previous one.
inline RuntimeErrorHandler SetRuntimeErrorHandler(RuntimeErrorHandler handler) {
    RuntimeErrorHandler old = gRuntimeErrorHandler;
    gRuntimeErrorHandler = handler;
    return old;
}

inline void RaiseRuntimeError(int32_t number, const char* context = nullptr) {
    if (gRuntimeErrorHandler) gRuntimeErrorHandler(number, context);
}

}  // namespace runtime
