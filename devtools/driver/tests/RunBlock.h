// devtools/driver/tests/RunBlock.h
#pragma once
// Compiles a block type's source and runs its handlers in the block-code machine with the
// program's globals record and jump tables.
#include "devtools/driver/Compile.h"
#include "blockcall/Trampoline.h"
#include "machine/HostCall.h"
#include "machine/Machine.h"
#include "blockcall/GlobalsRecord.h"
#include "runtime/bindings/SlotBindings.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"

#include <cstring>
#include <string>

namespace vorl::test {

inline int gAbortPolls = 0;
inline void CountingAbort() {
    ++gAbortPolls;
    globals.abortCountdown = 1000;
}
inline int16_t gRuntimeError = 0;
inline std::string gRuntimeText;
inline void CaptureError(int16_t number, const char* text) {
    gRuntimeError = number;
    gRuntimeText = text ? text : "";
}

// A compiled block with its data.
class RunBlock {
public:
    explicit RunBlock(const std::string& source, std::vector<std::string> connectors = {}) {
        static bool started = false;
        if (!started) {
            InitGlobals();
            BindJumpTables();
            started = true;
        }
        SetSlotTarget(64, machine::RegisterHostCall(machine::Native<&CountingAbort>, "test myAbort"));
        machine::SetErrorReporter(CaptureError);
        gRuntimeError = 0;
        gRuntimeText.clear();
        BlockSource src;
        src.text = reinterpret_cast<const unsigned char*>(source.data());
        src.size = static_cast<int32_t>(source.size());
        src.connectors = std::move(connectors);
        errors = Compile(src, block, &error);
        globals.abortCountdown = 1000;   // after the compile, which reloads the countdown
        if (errors == 0) {
            data = NewPtrClear(block.dataSize + 64);
            HLock(block.code);
        }
    }
    ~RunBlock() {
        machine::SetErrorReporter(nullptr);
        block.Dispose();
        if (data) DisposePtr(data);
    }
    int32_t Send(int16_t message) {
        machine::Machine::Get().ClearError();
        return CallBlockCode(arena::AddressOf(*block.code), message, arena::AddressOf(data), GlobalsAddress());
    }
    template <typename T>
    T At(int32_t offset) const {
        T v;
        std::memcpy(&v, data + offset, sizeof v);
        return v;
    }
    std::string StringAt(int32_t offset) const {
        return std::string(data + offset + 1, static_cast<uint8_t>(data[offset]));
    }

    int16_t errors = 0;
    CompileErrorReport error;
    CompiledBlock block;
    Ptr data = nullptr;
};

// Static variables of a block without connectors, dynamic arrays or dialog items start
// after the 20-byte header.
constexpr int32_t kFirstStatic = 20;

}  // namespace vorl::test
