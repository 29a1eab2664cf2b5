// flonet/exports/Signatures.cpp
// How block code calls each export: the result letter and one letter per argument
// (i a 32-bit integer, d a double, p the address of block code's data), which the
// program's DLL facility reads under the exported name "BlockCallSignatures".
#include "flonet/exports/Exports.h"

namespace {

struct BlockCallSignature {
    const char* name;
    const char* signature;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const BlockCallSignature BlockCallSignatures[] = {
    {"version", "d()"},
    {"FlonetObjects", "i(p)"},
    {"ExecSimInit5", "i(p)"},
    {"ExecTopology5", "i()"},
    {"ExecSimReady5", "i(p)"},
    {"Exec5", "i(p)"},
    {"EndExec5", "i()"},
    {"FluidSelect5", "i(p)"},
    {"LinkSimInit5", "i(p)"},
    {"PumpSimInit5", "i(p)"},
    {"LinkVSimInit5", "i(p)"},
    {"JetPumpSimInit5", "i(p)"},
    {"chemLinkSimInit5", "i(ppp)"},
    {"LinkSimStart5", "i(p)"},
    {"chemLinkSimStart5", "i(p)"},
    {"LinkVSimStart5", "i(p)"},
    {"PumpSimStart5", "i(p)"},
    {"JetPumpSimStart5", "i(p)"},
    {"Link5", "i(ppdddd)"},
    {"Pump5", "i(pp)"},
    {"LinkV5", "i(pp)"},
    {"JetPump5", "i(pp)"},
    {"chemLink5", "i(ppppp)"},
    {"LinkSimCheck5", "i()"},
    {"LinkSimEnd5", "i()"},
    {"LinkVSimCheck5", "i()"},
    {"LinkVSimEnd5", "i()"},
    {"PumpSimCheck5", "i()"},
    {"PumpSimEnd5", "i()"},
    {"chemLinkSimCheck5", "i()"},
    {"chemLinkSimEnd5", "i()"},
    {"JetPumpSimCheck5", "i(p)"},
    {"JetPumpSimEnd5", "i(p)"},
    {"InitSim_Shaft5", "i(p)"},
    {"Simulate_Shaft5", "i(p)"},
    {"NodeSimCheck5", "i(p)"},
    {"chemNodeSimCheck5", "i(p)"},
    {"NodeSimInit5", "i(pddp)"},
    {"chemNodeSimInit5", "i(pdpd)"},
    {"NodeSimStart5", "i(p)"},
    {"chemNodeSimStart5", "i(p)"},
    {"Node5", "i(pddp)"},
    {"chemNode5", "i(pdppdd)"},
    {"NodeSimEnd5", "i()"},
    {"chemNodeSimEnd5", "i()"},
    {"Transmitter5", "i(p)"},
    {"KineticTable5", "i(iipppppppp)"},
    {"polcoe5", "i(ppip)"},
    {nullptr, nullptr},
};
