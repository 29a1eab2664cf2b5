// blockcall/math/tests/ErrorRecorder.h
#pragma once
// Records the run-time errors a function raises, for the tests of the run-time library.
#include <string>
#include <vector>

#include "blockcall/RuntimeErrorHook.h"

namespace runtime::test {

struct RaisedError {
    int32_t number;
    std::string context;
    bool operator==(const RaisedError&) const = default;
};

class ErrorRecorder {
public:
    ErrorRecorder() : previous_(SetRuntimeErrorHandler(&Record)) { Errors().clear(); }
    ~ErrorRecorder() { SetRuntimeErrorHandler(previous_); }
    ErrorRecorder(const ErrorRecorder&) = delete;
    ErrorRecorder& operator=(const ErrorRecorder&) = delete;

    static std::vector<RaisedError>& Errors() {
        static std::vector<RaisedError> errors;
        return errors;
    }
    // The number of the only error raised since the last Clear, or -1.
    int32_t Only() const { return Errors().size() == 1 ? Errors()[0].number : -1; }
    bool None() const { return Errors().empty(); }
    void Clear() { Errors().clear(); }

private:
    static void Record(int32_t number, const char* context) {
        Errors().push_back({number, context ? context : ""});
    }
    RuntimeErrorHandler previous_;
};

}  // namespace runtime::test
