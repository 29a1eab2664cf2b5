// runtime/RuntimeErrors.cpp
#include "runtime/RuntimeErrors.h"

#include "machine/Machine.h"

namespace {

void Raise(int16_t number) { machine::Machine::Get().Abandon(number, ""); }

}  // namespace

void undefined() { Raise(kErrUndefined); }
void stackOver() { Raise(kErrStack); }
void dimError() { Raise(kErrIndex); }
void nilArray() { Raise(kErrNilArray); }

// The composite message (array name, line, include file) needs the block type's item and
// variable names; until the reporter has them these raise the plain error number.
void dimError2(int32_t, int32_t, int32_t) { Raise(kErrIndex); }
void nilArray2(int32_t, int32_t, int32_t) { Raise(kErrNilArray); }
void dimErrorV5(int32_t, int32_t, int32_t) { Raise(kErrIndex); }
void nilArrayV5(int32_t, int32_t, int32_t) { Raise(kErrNilArray); }
