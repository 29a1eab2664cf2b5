// blockcall/RuntimeErrors.cpp
#include "blockcall/RuntimeErrors.h"

#include <string>

#include "framework/core/Failure.h"
#include "machine/HostCall.h"
#include "machine/Machine.h"

namespace {

// Through the machine, so that the call of block code in progress ends once the function
// returns; the machine hands the error to the program's reporter.
void Raise(int16_t number, const std::string& text = "") { machine::Machine::Get().Abandon(number, text); }

}  // namespace

void undefined() { Raise(kErrUndefined); }
uint32_t UndefinedAddress() { return machine::RegisterHostCall(machine::Native<&undefined>, "undefined"); }
void dimError() { Raise(kErrIndex); }
void nilArray() { Raise(kErrNilArray); }

// The call ends even outside block code: the stack is spent either way.
void stackOver() {
    Raise(kErrStack);
    Failure(kSilentCancel, 1);
}
