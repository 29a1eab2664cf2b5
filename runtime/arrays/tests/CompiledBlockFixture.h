// runtime/arrays/tests/CompiledBlockFixture.h
#pragma once
// A placed block whose data handle 0 stands for the data area of a compiled block, so that
// the run-time library finds the block (and its dynamic arrays) from the running code;
// block code compiles against the program's own prototype table.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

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
    void Attach(vorl::test::RunBlock& code) { block_ = AttachEach({&code}).front(); }
    // The same for several compiled blocks at once, each a block of a type of its own;
    // answers the blocks in the order of `codes`.
    std::vector<CBlock*> AttachEach(std::initializer_list<vorl::test::RunBlock*> codes) {
        // The scratch library was made before the program's resource file was opened, so
        // searches from it would not reach the program's strings; in the program that
        // file lies below every library.
        const int16_t current = CurResFile();
        std::vector<std::string> names;
        for (vorl::test::RunBlock* code : codes) {
            blocktest::BlockTypeDescription type;
            type.name = names.empty() ? "Compiled" : "Compiled" + std::to_string(names.size() + 1);
            type.variables = code->block.numDataHandles;
            AddType(type);
            names.push_back(type.name);
        }
        Read();
        std::vector<CBlock*> placed;
        size_t i = 0;
        for (vorl::test::RunBlock* code : codes) {
            CBlock* b = Place(names[i++]);
            uint32_t* table = reinterpret_cast<uint32_t*>(*b->dataHandles);
            Ptr master = NewPtr(sizeof(Ptr));
            *reinterpret_cast<Ptr*>(master) = code->data;
            attached_.push_back({b, table[0], master});
            table[0] = arena::AddressOf(master);
            const uint32_t self = arena::AddressOf(b);
            std::memcpy(code->data + kData0Block, &self, 4);
            placed.push_back(b);
        }
        UseResFile(current);
        return placed;
    }
    void TearDown() override {
        for (const Attached& a : attached_) {
            reinterpret_cast<uint32_t*>(*a.block->dataHandles)[0] = a.saved0;
            DisposePtr(a.master);
        }
        prototypes_.Close();
        BlockFixture::TearDown();
    }
    CBlock* block_ = nullptr;
    struct Attached {
        CBlock* block;
        uint32_t saved0;   // the block's own handle 0, put back before it goes
        Ptr master;
    };
    std::vector<Attached> attached_;
    vorl::test::ProgramPrototypes prototypes_;
};

}  // namespace runtimetest
