// devtools/compiler/EquationCalls.cpp
#include "devtools/compiler/EquationCalls.h"

#include "blockcall/Trampoline.h"
#include "machine/Machine.h"

#include <cstring>
#include <span>
#include <vector>

namespace vorl {

namespace {

// Each double goes in two 4-byte slots, low word first.
void PushDouble(std::vector<uint32_t>& args, double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    args.push_back(static_cast<uint32_t>(bits));
    args.push_back(static_cast<uint32_t>(bits >> 32));
}

// Runs `function` with ESI the globals base and EDI the block-data base of the block code
// that is running (as callEveryOne kept them); answers ST0. The registers and the
// trampoline's cells are given back afterwards.
double RunWithBlockBases(uint32_t function, const std::vector<uint32_t>& args) {
    machine::Machine& m = machine::Machine::Get();
    SavedBlockCall saved;
    const uint32_t esi = m.R(machine::ESI), edi = m.R(machine::EDI), ebx = m.R(machine::EBX);
    const uint32_t esp = m.R(machine::ESP);
    // Called from a system function, the arguments go on the running code's stack;
    // otherwise on the machine's empty stack.
    const machine::StackArea stack = machine::Stack();
    if (esp <= stack.low || esp > stack.high) m.R(machine::ESP) = stack.high;
    for (size_t k = args.size(); k-- > 0;) m.Push(args[k]);
    m.R(machine::ESI) = myEveryRa3;
    m.R(machine::EDI) = myEveryRa4;
    const int depth = m.Depth();
    const bool returned = m.CallInPlace(function);
    double result = 0;
    if (returned && m.Depth() > depth) result = static_cast<double>(m.PopReal());
    m.R(machine::ESI) = esi;
    m.R(machine::EDI) = edi;
    m.R(machine::EBX) = ebx;
    m.R(machine::ESP) = esp;
    return result;
}

}  // namespace

bool IsEquationCode(uint32_t code) {
    machine::Machine& m = machine::Machine::Get();
    return code != 0 && m.Readable(code, 4) && m.Read32(code) == kEquationMarker;
}

double RunEquation(const double* x, int count, uint32_t code) {
    std::vector<uint32_t> args;
    for (int i = 0; i < count; ++i) PushDouble(args, x[i]);
    return RunWithBlockBases(code + 4, args);
}

void RunFreeStandingCode(uint32_t code) { RunWithBlockBases(code + 4, {}); }

double CallInstalledPlotFunc(uint32_t function, double x) {
    std::vector<uint32_t> args;
    PushDouble(args, x);
    return RunWithBlockBases(function, args);
}

int32_t InstallVBLTaskFunc() { return 0; }

}  // namespace vorl
