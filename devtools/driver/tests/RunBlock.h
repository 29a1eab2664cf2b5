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
#include <vector>

#include <gtest/gtest.h>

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

// When set, Send runs every handler both ways and compares (tests whose handlers change
// more than the block's data and the globals record leave it off).
inline bool gBothWays = false;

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
    // Runs the handler of `message`. With gBothWays: interpreted, then, with the block's
    // data, the globals record and the error capture put back, again translated to host
    // code; both runs must leave the same result, data, globals, x87 state and error.
    int32_t Send(int16_t message) {
        if (!gBothWays) return Once(message).eax;
        machine::Machine& m = machine::Machine::Get();
        const bool translating = m.Translating();
        const size_t bytes = static_cast<size_t>(block.dataSize) + 64;
        const std::vector<char> data0(data, data + bytes);
        const std::vector<char> globals0(reinterpret_cast<char*>(&globals), reinterpret_cast<char*>(&globals) + sizeof globals);
        const int polls0 = gAbortPolls;
        const int16_t error0 = gRuntimeError;
        const std::string text0 = gRuntimeText;
        m.SetTranslating(false);
        const Outcome interpreted = Once(message);
        std::memcpy(data, data0.data(), bytes);
        std::memcpy(&globals, globals0.data(), sizeof globals);
        gAbortPolls = polls0;
        gRuntimeError = error0;
        gRuntimeText = text0;
        m.SetTranslating(true);
        const Outcome translated = Once(message);
        m.SetTranslating(translating);
        EXPECT_EQ(translated.eax, interpreted.eax);
        EXPECT_EQ(translated.error, interpreted.error);
        EXPECT_EQ(translated.text, interpreted.text);
        EXPECT_EQ(translated.depth, interpreted.depth);
        EXPECT_EQ(translated.status, interpreted.status);
        EXPECT_EQ(translated.polls, interpreted.polls);
        EXPECT_TRUE(translated.data == interpreted.data) << "the block's data differ";
        EXPECT_TRUE(translated.globals == interpreted.globals) << "the globals record differs";
        return translated.eax;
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
    struct Outcome {
        int32_t eax;
        int16_t error;
        std::string text;
        int depth;
        uint16_t status;
        int polls;
        std::vector<char> data, globals;
    };
    Outcome Once(int16_t message) {
        machine::Machine& m = machine::Machine::Get();
        m.ClearError();
        const int32_t eax = CallBlockCode(arena::AddressOf(*block.code), message, arena::AddressOf(data), GlobalsAddress());
        const size_t bytes = static_cast<size_t>(block.dataSize) + 64;
        return {eax, gRuntimeError, gRuntimeText, m.Depth(), m.StatusWord(), gAbortPolls,
                std::vector<char>(data, data + bytes),
                std::vector<char>(reinterpret_cast<char*>(&globals), reinterpret_cast<char*>(&globals) + sizeof globals)};
    }
    CompiledBlock block;
    Ptr data = nullptr;
};

// Static variables of a block without connectors, dynamic arrays or dialog items start
// after the 20-byte header.
constexpr int32_t kFirstStatic = 20;

}  // namespace vorl::test
