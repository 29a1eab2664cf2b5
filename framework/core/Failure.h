// framework/core/Failure.h
#pragma once
// The failure mechanism: every error in the program is raised with Failure and travels
// to the innermost guarded block, whose clean-up repairs its own state and passes the
// failure on, stops it, or retries the block. Underneath, a failure is one C++
// exception (FailureUnwind) so that destructors run; nothing else throws.
//
//     CLibrary* lib = nullptr;          // what the clean-up reads gets its safe value
//     TRY {
//         lib = new CLibrary;
//         lib->ILibrary(location);
//     } CATCH {
//         __ForgetObject(lib);          // the failure goes on to the caller
//     } ENDTRY
//
// Inside the clean-up, NO_PROPAGATE stops the failure there (the function goes on
// after ENDTRY) and RETRY runs the block again from its start. A `return` inside the
// block is allowed (the record unlinks itself); `break`, `continue` and `goto` must not
// leave the block or the clean-up. RETRY belongs at the top level of the clean-up.
#include "toolbox/MacTypes.h"

class FailInfo;

// Failure handler records, innermost first.
class UException {
public:
    static FailInfo* sFirstHandler;
};

// The error number and message of the failure being handled. A message is
// list × 65536 + index: list 0 is 'STR#' 131, list n is 'STR#' 1024 + n; an index of 0
// or less means no message.
extern int16_t gLastError;
extern int32_t gLastMessage;
extern Boolean gDefaultPropagation;   // the propagate value of every new handler record

// Errors that are never reported.
constexpr int16_t kSilentCancel = 1;      // the user cancelled or the work was abandoned
constexpr int16_t kSilentAbort = 4321;    // the program's silent abort

[[noreturn]] void Failure(int16_t error, int32_t message);
void FailNIL(const void* p);
void FailNILRes(const void* resource);
void FailOSErr(int32_t error);   // raises only when the low 16 bits are not 0
void FailMemError();
void FailResError();
// In a clean-up before the failure goes on: sets the error, and the message only when
// none is set yet, so that the innermost message wins.
void SetFailInfo(int16_t error, int32_t message);

// The carrier of a failure; only guarded blocks catch it.
struct FailureUnwind {};

// A failure handler record, one per guarded block, in the guarding function's frame.
class FailInfo {
public:
    FailInfo* link = nullptr;       // the enclosing record
    Boolean propagate = true;       // cleared by NO_PROPAGATE to stop the failure here

    FailInfo() = default;
    FailInfo(const FailInfo&) = delete;
    FailInfo& operator=(const FailInfo&) = delete;
    ~FailInfo();

    // Entering the block (again, after a retry).
    void Enter();
    // The block ended normally.
    void Leave();
    // A failure arrived: the record comes off the chain before the clean-up runs.
    void Caught();
    // RETRY: the record goes back on the chain and the block runs again.
    void Retry();
    // After the clean-up: true to run the block again; otherwise passes the failure on
    // unless propagation was stopped.
    bool Finish();

private:
    bool installed_ = false;
    bool retrying_ = false;
};

#define TRY                                   \
    {                                         \
        FailInfo fail_info_;                  \
        bool fail_again_ = false;             \
        do {                                  \
            try {                             \
                fail_info_.Enter();

#define CATCH                                 \
                fail_info_.Leave();           \
                fail_again_ = false;          \
            } catch (const FailureUnwind&) {  \
                fail_info_.Caught();

#define ENDTRY                                \
                fail_again_ = fail_info_.Finish(); \
            }                                 \
        } while (fail_again_);                \
    }

#define NO_PROPAGATE (fail_info_.propagate = false)
#define RETRY                                 \
    {                                         \
        fail_info_.Retry();                   \
        fail_again_ = true;                   \
        continue;                             \
    }
