// runtime/arrays/tests/CompiledBlockFixture.h
#pragma once
// A placed block whose data handle 0 stands for the data area of a compiled block, so that
// the run-time library finds the block (and its dynamic arrays) from the running code;
// block code compiles against the program's own prototype table.
#include <cstdint>
#include <cstring>

#include "devtools/driver/tests/ProgramPrototypes.h"
#include "toolbox/memory/Arena.h"
#include "devtools/driver/tests/RunBlock.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/tests/BlockTestSupport.h"

namespace runtimetest {

class CompiledBlockFixture : public blocktest::BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        BindJumpTables();   // the fixture's fresh globals record has empty jump tables
        ASSERT_TRUE(prototypes_.Open());
    }
    // Places a block of a type with `code`'s handle numbers and makes `code`'s data its
    // data area; once in a test.
    void Attach(vorl::test::RunBlock& code) {
        // The scratch library was made before the program's resource file was opened, so
        // searches from it would not reach the program's strings; in the program that
        // file lies below every library.
        const int16_t current = CurResFile();
        blocktest::BlockTypeDescription type;
        type.name = "Compiled";
        type.variables = code.block.numDataHandles;
        AddType(type);
        Read();
        block_ = Place(type.name);
        UseResFile(current);
        uint32_t* table = reinterpret_cast<uint32_t*>(*block_->dataHandles);
        saved0_ = table[0];
        master_ = NewPtr(sizeof(Ptr));
        *reinterpret_cast<Ptr*>(master_) = code.data;
        table[0] = arena::AddressOf(master_);
        const uint32_t self = arena::AddressOf(block_);
        std::memcpy(code.data + kData0Block, &self, 4);
    }
    void TearDown() override {
        if (block_) reinterpret_cast<uint32_t*>(*block_->dataHandles)[0] = saved0_;
        if (master_) DisposePtr(master_);
        prototypes_.Close();
        BlockFixture::TearDown();
    }
    CBlock* block_ = nullptr;
    uint32_t saved0_ = 0;
    Ptr master_ = nullptr;
    vorl::test::ProgramPrototypes prototypes_;
};

}  // namespace runtimetest
