// fuzz/fuzz_vorl.cpp
// Compiles the input as a block type's Vorl source against the program's prototypes. Code
// that compiles is run for every message its handler table holds, in the block-code
// machine, on a zeroed block: every system function is left unbound (calling one is a
// run-time error that ends the call), and a loop ends after a bounded number of passes.
// Neither the compiler nor the machine may crash on any source. Every call runs twice, on
// the same block and globals: interpreted, and translated to host code; the two must leave
// the same result, block, globals, x87 state and run-time error (a difference aborts).
// Code may read stack memory it never wrote (a local read before it is set), which the
// run before left: a difference is looked at again with both runs on a cleared stack.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "devtools/compiler/Prototypes.h"
#include "devtools/driver/Compile.h"
#include "devtools/driver/IncludeFiles.h"
#include "blockcall/Trampoline.h"
#include "machine/HostCall.h"
#include "machine/Machine.h"
#include "blockcall/GlobalsRecord.h"
#include "shell/ResourceSwap.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace {

constexpr int kAbortSlot = 64;
constexpr int16_t kCountdown = 1000;
constexpr int kMostPolls = 50;   // loop passes a call may make: kMostPolls * kCountdown

int gPolls = 0;

// The abort poll of every loop: reloads the countdown, and ends a call that loops on.
void Poll() {
    globals.abortCountdown = kCountdown;
    if (++gPolls > kMostPolls) machine::Machine::Get().Abandon(0, "looped too long");
}

void Start() {
    InstallResourceSwap();
    if (OpenResFileAtPath(std::string(KORVAN_BUILD_DIR) + "/app/Korvan.RSR", 1) > 0)
        vorl::gPrototypeTable = vorl::LoadPrototypeTable();
    InitGlobals();
    SetSlotTarget(kAbortSlot, machine::RegisterHostCall(machine::Native<&Poll>, "fuzz poll"));
    machine::SetErrorReporter([](int16_t, const char*) {});
    // Include files are looked for in a folder of their own, empty.
    const auto folder = std::filesystem::temp_directory_path() / "fuzz_vorl_includes";
    std::filesystem::create_directories(folder);
    vorl::gExtensionsFolder = folder.string();
}

struct Outcome {
    int32_t eax = 0;
    int16_t error = 0;
    std::string text;
    int depth = 0;
    uint16_t status = 0;
    std::vector<char> context, record;
    bool operator==(const Outcome&) const = default;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (Start(), true);
    (void)started;
    if (size > 1 << 16) return 0;
    vorl::BlockSource source;
    source.text = data;
    source.size = static_cast<int32_t>(size);
    source.connectors = {"In", "Out"};
    vorl::CompiledBlock block;
    vorl::CompileErrorReport error;
    if (Compile(source, block, &error) == 0 && block.code != nullptr) {
        Ptr context = NewPtrClear(block.dataSize + 64);
        if (context != nullptr) {
            HLock(block.code);
            machine::Machine& m = machine::Machine::Get();
            const size_t bytes = static_cast<size_t>(block.dataSize) + 64;
            char* const record = reinterpret_cast<char*>(&globals);
            const machine::StackArea stack = machine::Stack();
            for (int32_t message = 0; message < block.messageCount; ++message) {
                const std::vector<char> context0(context, context + bytes), globals0(record, record + sizeof globals);
                Outcome runs[2];
                for (int k = 0; k < 4; ++k) {
                    if (k == 2 && runs[0] == runs[1]) break;
                    if (k >= 2) std::memset(reinterpret_cast<void*>(uintptr_t{stack.low}), 0, stack.high - stack.low + 16);
                    std::memcpy(context, context0.data(), bytes);
                    std::memcpy(record, globals0.data(), sizeof globals);
                    m.SetTranslating(k % 2 == 1);
                    gPolls = 0;
                    globals.abortCountdown = kCountdown;
                    m.ClearError();
                    const int32_t eax = CallBlockCode(arena::AddressOf(*block.code), static_cast<int16_t>(message),
                                                      arena::AddressOf(context), GlobalsAddress());
                    runs[k % 2] = {eax, m.ErrorNumber(), m.ErrorText(), m.Depth(), m.StatusWord(),
                                   std::vector<char>(context, context + bytes),
                                   std::vector<char>(record, record + sizeof globals)};
                }
                if (!(runs[0] == runs[1])) {
                    std::fprintf(stderr, "fuzz_vorl: message %d runs differently translated (%s / %s)\n", message,
                                 runs[0].text.c_str(), runs[1].text.c_str());
                    std::abort();
                }
            }
            DisposePtr(context);
        }
    }
    block.Dispose();
    return 0;
}
