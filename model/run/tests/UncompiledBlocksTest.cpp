// model/run/tests/UncompiledBlocksTest.cpp
// Which worksheets hold blocks that cannot run on this machine: types without code, code
// for another machine, at any depth of hierarchical blocks; control blocks never count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/blocks/tests/BlockTestSupport.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/run/SimOrder.h"
#include "shell/ByteOrder.h"

namespace {

using namespace blocktest;

class UncompiledBlocks : public BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        for (const char* name : {"Compiled", "NoCode", "OtherMachine", "BothMachines"}) {
            BlockTypeDescription s;
            s.name = name;
            s.items = {{5, 1, "V"}};
            if (std::string(name) != "NoCode") s.code = {0xC3};
            AddType(s);
        }
        Read();
        // Platform bits: 1 the 68k, 2 this machine, 4 the PowerPC.
        SetPlatforms("OtherMachine", 1 | 4);
        SetPlatforms("BothMachines", 1 | kMachineIntel);
    }
    void TearDown() override {
        if (inner_ != nullptr) {
            inner_->parentBlock = nullptr;
            inner_->Dispose();
        }
        BlockFixture::TearDown();
    }
    void SetPlatforms(const char* type, uint8_t bits) { (*Type(type)->blockHeader)[parm::kMachineFlags] = bits; }
    // A worksheet inside `h`, sharing the model's stores and global block array.
    CWorkSht* Inside(CBlock* h) {
        h->objKind = kObjHBlock;
        inner_ = new CWorkSht;
        inner_->IWorkSht(nullptr, nullptr, ws_->valueStore, ws_->nodeTrack, ws_->globalBlocks);
        inner_->parentBlock = reinterpret_cast<CHBlock*>(h);
        return inner_;
    }
    CBlock* PlaceIn(CWorkSht* ws, const std::string& type) {
        auto* b = new CBlock;
        b->IBlock(Type(type), ws, Point{0, 0});
        b->PutInBlockLists(false);
        return b;
    }
    CWorkSht* inner_ = nullptr;
};

TEST_F(UncompiledBlocks, OneLevel) {
    struct Case {
        std::vector<std::string> types;
        bool control;   // the last block is a control block
        bool expected;
    };
    const Case cases[] = {
        {{}, false, false},
        {{"Compiled"}, false, false},
        {{"Compiled", "BothMachines"}, false, false},
        {{"Compiled", "NoCode"}, false, true},
        {{"OtherMachine"}, false, true},
        {{"Compiled", "NoCode"}, true, false},   // a control block runs no code of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.types.size() << " blocks" << (c.control ? ", control last" : ""));
        __ForgetObject(ws_);
        ws_ = new CWorkSht;
        ws_->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
        CBlock* last = nullptr;
        for (const std::string& t : c.types) last = Place(t);
        if (c.control) last->objKind = kObjControl;
        EXPECT_EQ(AnyUncompiledBlocks(ws_), c.expected);
    }
}

TEST_F(UncompiledBlocks, NestedWorksheetsCountThroughTheirHierarchicalBlock) {
    Place("Compiled");
    CBlock* h = Place("NoCode");   // a hierarchical block's own type has no code to check
    CWorkSht* inside = Inside(h);
    PlaceIn(inside, "Compiled");
    EXPECT_FALSE(AnyUncompiledBlocks(ws_));
    PlaceIn(inside, "OtherMachine");
    EXPECT_TRUE(AnyUncompiledBlocks(inside));
    EXPECT_TRUE(AnyUncompiledBlocks(ws_));
}

}  // namespace
