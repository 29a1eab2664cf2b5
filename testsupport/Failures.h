// testsupport/Failures.h
#pragma once
// Small helpers of tests over framework code: what a piece of work raised, and
// length-prefixed names made from and read into std::string.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "framework/core/Failure.h"

namespace testsupport {

// The failure number a piece of work raised, 0 when it raised none.
inline int16_t FailureOf(const std::function<void()>& work) {
    int16_t error = 0;
    TRY {
        work();
    } CATCH {
        error = gLastError;
        NO_PROPAGATE;
    } ENDTRY
    return error;
}

// A Str255 holding `text` (at most 255 characters).
struct PName {
    Str255 s;
    explicit PName(const std::string& text) {
        s[0] = static_cast<uint8_t>(std::min<size_t>(text.size(), 255));
        std::memcpy(s + 1, text.data(), s[0]);
    }
};

inline std::string Text(ConstStr255Param s) {
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

}  // namespace testsupport
