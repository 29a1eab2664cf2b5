// machine/tests/TestTrampoline.h
#pragma once
// Block code's system-call trampoline as the machine's tests have it, one for the whole test
// program as the program has one: it keeps the caller's ESI, EDI and return address, runs the
// function the field in EAX names in place and returns.
#include <cstdint>

#include "machine/HostCall.h"
#include "machine/Machine.h"

namespace machine_tests {

inline uint32_t gKeptEsi = 0, gKeptEdi = 0, gKeptRet = 0;

inline void TestTrampoline(machine::Machine& m) {
    gKeptEsi = m.R(machine::ESI);
    gKeptEdi = m.R(machine::EDI);
    gKeptRet = m.Pop();
    const uint32_t field = m.R(machine::EAX);
    if (!m.Readable(field, 4)) {
        m.Abandon(machine::kErrorNoNumber, "outside");
        return;
    }
    if (!m.CallInPlace(m.Read32(field))) return;
    m.SetNext(gKeptRet);
}

// The trampoline's host-call address, the machine told of it (once).
inline uint32_t BindTestTrampoline() {
    static const uint32_t address = [] {
        const uint32_t at = machine::RegisterHostCall(&TestTrampoline, "TestTrampoline", true);
        machine::SetTrampoline({&TestTrampoline, &gKeptEsi, &gKeptEdi, &gKeptRet});
        return at;
    }();
    return address;
}

}  // namespace machine_tests
