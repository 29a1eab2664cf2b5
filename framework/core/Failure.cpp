// framework/core/Failure.cpp
#include "framework/core/Failure.h"

#include "framework/core/AppHooks.h"
#include "framework/core/ErrorAlert.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

// Raises failures as C++ exceptions while keeping a linked stack of handler records, innermost
// first, headed by sFirstHandler. Enter pushes a record; Leave, Caught or the destructor takes it
// off. Failure stores the error and message in globals and throws only if a record is on the
// stack; otherwise it reports and ends the program. Finish passes a caught failure on to the next
// record out, unless it is retried or propagation is off.
FailInfo* UException::sFirstHandler = nullptr;
int16_t gLastError = 0;
int32_t gLastMessage = 0;
Boolean gDefaultPropagation = true;

void Failure(int16_t error, int32_t message) {
    if (UException::sFirstHandler != nullptr) {
        gLastError = error;
        gLastMessage = message;
        throw FailureUnwind{};
    }
    // No handler: start-up before the event loop, or after it ended.
    ReportFailure(error, message);
    AppExit();
    EndProgram();
}

void FailNIL(const void* p) {
    if (p == nullptr) Failure(memFullErr, 0);
}

void FailNILRes(const void* resource) {
    if (resource == nullptr) {
        OSErr err = ResError();
        // A null resource can come with ResError still noErr, so resNotFound stands in to keep the
        // failure from carrying error 0.
        Failure(err != noErr ? err : static_cast<OSErr>(resNotFound), 0);
    }
}

void FailOSErr(int32_t error) {
    // Only the low 16 bits decide: 0x00010000 passes as no error.
    int16_t low = static_cast<int16_t>(error & 0xFFFF);
    if (low != 0) Failure(low, 0);
}

void FailMemError() {
    OSErr err = MemError();
    if (err != noErr) Failure(err, 0);
}

void FailResError() {
    OSErr err = ResError();
    if (err != noErr) Failure(err, 0);
}

void SetFailInfo(int16_t error, int32_t message) {
    gLastError = error;
    // The first nonzero message is kept, while the error number is replaced each time.
    if (gLastMessage == 0) gLastMessage = message;
}

FailInfo::~FailInfo() {
    // A `return` out of the block: take the record off the chain.
    if (installed_ && UException::sFirstHandler == this) UException::sFirstHandler = link;
}

void FailInfo::Enter() {
    if (retrying_) {
        retrying_ = false;   // the same record, already back on the chain
        return;
    }
    link = UException::sFirstHandler;
    // Copied on entry, so later changes to the default do not affect this record.
    propagate = gDefaultPropagation;
    UException::sFirstHandler = this;
    installed_ = true;
}

void FailInfo::Leave() {
    UException::sFirstHandler = link;
    installed_ = false;
}

void FailInfo::Caught() {
    // Popped before the failure is handled, so a new one raised meanwhile goes to the enclosing
    // record and not back to this one.
    UException::sFirstHandler = link;
    installed_ = false;
}

void FailInfo::Retry() {
    // link still names the enclosing record, so this one goes back on in its old place; the flag
    // tells the next Enter not to push it again, which would link it to itself.
    UException::sFirstHandler = this;
    installed_ = true;
    retrying_ = true;
}

bool FailInfo::Finish() {
    if (retrying_) return true;
    // This record is already off the chain, so the same error and message reach the enclosing
    // handler, or the final report when there is none.
    if (propagate) Failure(gLastError, gLastMessage);
    return false;
}
