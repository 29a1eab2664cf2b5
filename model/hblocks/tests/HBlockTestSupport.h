// model/hblocks/tests/HBlockTestSupport.h
#pragma once
// What the hierarchical block tests share: nested blocks built by hand, a file's bytes,
// and a model whose block types come from a library file the model reader opens again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blockcall/GlobalsRecord.h"
#include "framework/core/tests/TestSupport.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "model/hblocks/CHBlock.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/tests/LibraryTestSupport.h"
#include "model/worksheet/CWorkSht.h"

namespace blocktest_hb {

// A hierarchical block of type `holder` on `outer` whose contents hold a connector text for
// its one connector, wired to connector 0 of a `gain` block and to the connector of the
// next of `deeper` more levels inside, so one value runs through every level.
CHBlock* Nest(CVocab* holder, CVocab* gainType, CWorkSht* outer, Point where, int deeper, CBlock** innermost,
              uint8_t con = 1);
std::vector<uint8_t> FileBytes(const std::string& path);

class HBlockFileFixture : public libtest::LibraryFixture {
protected:
    void SetUp() override {
        InitGlobals();
        LibraryFixture::SetUp();
        using modeltest::MakeDITL, modeltest::MakeMSTA, modeltest::MakeMSTT, modeltest::MakePARM;
        MakeFile("Blocks.lik", {{'PARM', 1024, "Gain", MakePARM(2800, {{0, 15}, {1, 15}})},
                                {'MSTA', 1024, "Gain", MakeMSTA({})},
                                {'MSTT', 1024, "Gain", MakeMSTT(0, 0, {})},
                                {'DITL', 1024, "Gain", MakeDITL({})},
                                {'PARM', 1025, "Holder", MakePARM(2800, {{0, 15}}, parm::kHierarchical)},
                                {'MSTA', 1025, "Holder", MakeMSTA({})},
                                {'DITL', 1025, "Holder", MakeDITL({})}});
        library_ = Open("Blocks.lik");
        ASSERT_NE(library_, nullptr);
        ASSERT_TRUE(library_->FindModName(coretest::PStr("Gain"), &gain_, -1));
        ASSERT_TRUE(library_->FindModName(coretest::PStr("Holder"), &holder_, parm::kHierarchical));
        InstallHBlocks();
        ws_ = new CWorkSht;
        ws_->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        __ForgetObject(ws_);
        LibraryFixture::TearDown();
    }
    CLibrary* library_ = nullptr;
    CVocab* gain_ = nullptr;
    CVocab* holder_ = nullptr;
    CWorkSht* ws_ = nullptr;
};

}  // namespace blocktest_hb
