// testsupport/Failures.h
#pragma once
// What a piece of work raised, for tests over framework code; with the length-prefixed
// names of PascalStrings.h.
#include <cstdint>
#include <functional>

#include "framework/core/Failure.h"
#include "testsupport/PascalStrings.h"

namespace testsupport {

// The failure number a piece of work raised, 0 when it raised none; its message number
// too when asked. The failure goes no further.
inline int16_t FailureOf(const std::function<void()>& work, int32_t* message = nullptr) {
    int16_t error = 0;
    TRY {
        work();
    } CATCH {
        error = gLastError;
        if (message != nullptr) *message = gLastMessage;
        NO_PROPAGATE;
    } ENDTRY
    return error;
}

}  // namespace testsupport
