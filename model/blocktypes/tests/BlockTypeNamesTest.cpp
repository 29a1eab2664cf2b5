// model/blocktypes/tests/BlockTypeNamesTest.cpp
// The sorted table of block-type names: order, case, long names, a full table, and the
// names a library's block types enter when the library is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/CList.h"
#include "model/blocktypes/BlockTypeNames.h"
#include "model/libraries/CLibrary.h"
#include "model/blocktypes/tests/ModelTestSupport.h"

namespace {

using namespace modeltest;

class BlockTypeTable : public testing::Test {
protected:
    void SetUp() override { ClearBlockTypeNames(); }
    void TearDown() override { ClearBlockTypeNames(); }
    static std::vector<std::string> Table() {
        std::vector<std::string> names;
        for (int i = 0; i < kBlockTypeSlots && BlockTypeNames[i][0] != 0; ++i)
            names.push_back(ToString(BlockTypeNames[i]));
        return names;
    }
};

TEST_F(BlockTypeTable, NamesStandSortedOnceEach) {
    for (const char* name : {"Mixed", "Discrete", "Continuous", "mixed", "", "Discrete", "Beta"})
        AddBlockTypeString(PStr(name));
    EXPECT_EQ(Table(), (std::vector<std::string>{"Beta", "Continuous", "Discrete", "Mixed"}));

    const std::string longName(40, 'x');
    AddBlockTypeString(PStr(longName.c_str()));
    struct Case {
        std::string name;
        int16_t index;
    };
    const Case cases[] = {
        {"Beta", 0}, {"CONTINUOUS", 1}, {"discrete", 2}, {"Mixed", 3},
        {std::string(31, 'x'), 4},   // kept as its first 31 characters
        {longName, 4},
        {"Mix", -1}, {"Mixed ", -1}, {"Other", -1}, {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetBlockTypeIndex(PStr(c.name.c_str())), c.index);
    }
}

TEST_F(BlockTypeTable, AFullTableDropsNewNames) {
    for (int i = kBlockTypeSlots; i >= 1; --i) AddBlockTypeString(PStr(("T" + std::to_string(1000 + i)).c_str()));
    std::vector<std::string> table = Table();
    ASSERT_EQ(table.size(), size_t(kBlockTypeSlots));
    EXPECT_EQ(table.front(), "T1001");
    EXPECT_EQ(table.back(), "T1175");
    AddBlockTypeString(PStr("A0"));   // would sort first
    EXPECT_EQ(GetBlockTypeIndex(PStr("A0")), -1);
    EXPECT_EQ(Table(), table);
    EXPECT_EQ(GetBlockTypeIndex(PStr("T1175")), kBlockTypeSlots - 1);
}

TEST_F(BlockTypeTable, ReadingALibraryEntersItsTypeNames) {
    ScratchLibrary lib;
    auto add = [&](const char* name, std::vector<std::string> strings) {
        lib.Add('PARM', name, MakePARM(2800, {}, 0, strings));
        lib.Add('MSTA', name, MakeMSTA({{5, 1, "Value"}}));
        lib.Add('DITL', name, MakeDITL({"Value"}));
    };
    add("Tank", {"Holding"});
    add("Plot", {"*Plotters"});   // '*': not grouped in menus, but a type all the same
    add("Plain", {});             // no type string
    add("Queue", {"holding"});
    lib.Reopen();
    auto* library = new CLibrary;
    library->ILibrary(PStr("Types.lik"), lib.refNum());
    ASSERT_TRUE(library->ReadLibrary());
    EXPECT_EQ(library->blockList->GetNumItems(), 4);
    // Blocks are read in name order: Queue's spelling comes before Tank's.
    EXPECT_EQ(Table(), (std::vector<std::string>{"holding", "Plotters"}));
    library->Dispose();
}

}  // namespace
