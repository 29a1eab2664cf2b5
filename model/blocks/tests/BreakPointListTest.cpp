// model/blocks/tests/BreakPointListTest.cpp
// The model's breakpoint list: conditions as text, the breakpoints of deleted blocks kept
// by the delete task and brought back, and the cached operand places forgotten.
#include "model/blocks/CBreakPointList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/blocks/BlockDebugging.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "model/worksheet/ModelDocuments.h"
#include "model/worksheet/RecordFile.h"
#include "shell/TextToNumber.h"
#include "testsupport/ProgramResources.h"

namespace {

using namespace blocktest;

// Answers every request with the same list, ignoring both arguments, so whichever document is
// asked about, the lookup ends at the list the test filled.
struct BreakPointListOneModel : ModelDocuments {
    CBreakPointList* BreakpointsOf(CObject*, Boolean) override { return list.get(); }
    std::shared_ptr<CBreakPointList> list = NewModelBreakpoints();
};

// Writes a Pascal string into the record: a length byte at `at`, then the characters with no
// terminator, so "Tank" becomes 4, T, a, n, k. The length has one byte, so a name may have at most
// 255 characters, and the caller must pick a field with room for it.
void PutName(Handle h, int32_t at, const std::string& name) {
    (*h)[at] = static_cast<char>(name.size());
    std::memcpy(*h + at + 1, name.data(), name.size());
}

std::string Text(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// Base classes are constructed in the order listed, so ProgramResourcesFirst is set up before
// BlockFixture.
class BreakPointList : public testsupport::ProgramResourcesFirst, public BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        SetModelDocuments(model_);
    }
    void TearDown() override {
        ResetModelDocuments();
        // Cleared before the base fixture is torn down, so the global does not outlive the
        // worksheet a test pointed it at.
        gActiveModelWorkSht = nullptr;
        BlockFixture::TearDown();
    }
    BreakPointListOneModel model_;
};

TEST_F(BreakPointList, ConditionsAsText) {
    struct Case {
        const char* left;
        uint8_t op;
        bool constant;
        const char* right;
        double threshold;
        const char* text;
    };
    // Stands for no earliest time: the cases that use it expect no CurrentTime clause in their
    // text.
    const double none = DOUBLENANU;
    const Case cases[] = {
        {"", 0, false, "", none, ""},   // a new breakpoint
        {"x", breakpoint::kGreaterEqual, true, "3", 10, "x >= 3 && CurrentTime >= 10"},
        {"", 0, false, "", 2.5, "CurrentTime >= 2.5"},
        {"q", breakpoint::kLeftHasNoValue, true, "7", none, "NoValue(q)"},
        {"level", breakpoint::kLess, false, "limit", none, "level < limit"},
        {"name", breakpoint::kNotEqual, true, "Tank", none, "name != Tank"},
    };
    CBreakPointList* list = model_.list.get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Handle h = list->AppendBreakpoint(1, 5, 0);
        PutName(h, breakpoint::kLeft, c.left);
        (*h)[breakpoint::kCompare] = static_cast<char>(c.op);
        (*h)[breakpoint::kRightKind] = c.constant ? breakpoint::kRightIsLiteral : 1;
        // The right side has two separate fields, and the kind byte set above says which one
        // counts, so the text must go into the matching one.
        PutName(h, c.constant ? breakpoint::kRightLiteral : breakpoint::kRightVariable, c.right);
        std::memcpy(*h + breakpoint::kEarliest, &c.threshold, 8);
        Str255 text;
        list->GetExpressionString(h, text);
        EXPECT_EQ(Text(text), c.text);
    }
}

TEST_F(BreakPointList, DeletedBlocksTakeTheirBreakpointsAndUndoBringsThemBack) {
    AddType({.name = "Calc"});
    Read();
    CBlock* kept = Place("Calc");
    CBlock* deleted = Place("Calc");
    // Breakpoints are told apart by the block's index, so two blocks sharing one would make the
    // checks below meaningless.
    ASSERT_NE(kept->globalIndex, deleted->globalIndex);
    // The task is never handed the model's list, so it depends on global state set beforehand:
    // this worksheet and the documents installed in SetUp.
    gActiveModelWorkSht = ws_;
    CBreakPointList* list = model_.list.get();
    // The two blocks' records alternate, so the checks also show that each group keeps its own
    // order when split.
    list->AppendBreakpoint(deleted->globalIndex, 10, 0);
    list->AppendBreakpoint(kept->globalIndex, 11, 0);
    list->AppendBreakpoint(deleted->globalIndex, 12, 1);
    list->AppendBreakpoint(kept->globalIndex, 13, 0);
    auto lines = [](CBreakPointList* l) {
        std::vector<int32_t> v;
        // Records are numbered from 1, and the line number is the 32-bit value at byte 4.
        for (int32_t i = 1; i <= l->Count(); ++i) v.push_back(stored::Get32(reinterpret_cast<uint8_t*>(*l->Record(i)), 4));
        return v;
    };

    CBreakPointList* task = new CBreakPointList;
    task->IBreakPointList();
    task->TaskDeleteBreakPoints(deleted);
    EXPECT_EQ(lines(task), (std::vector<int32_t>{10, 12}));
    EXPECT_EQ(lines(list), (std::vector<int32_t>{11, 13}));
    EXPECT_EQ(kept->LineIsBreakPoint(11, 0, false, 0), 1);
    // The answer is a code rather than a yes or no: 0 here with the record gone, 4 for the same
    // line once it is back.
    EXPECT_EQ(deleted->LineIsBreakPoint(12, 1, false, 0), 0);
    task->TaskReplaceBreakPoints();
    EXPECT_EQ(task->Count(), 0);
    EXPECT_EQ(lines(list), (std::vector<int32_t>{11, 13, 10, 12}));   // at the end, in their order
    EXPECT_EQ(deleted->LineIsBreakPoint(12, 1, false, 0), 4);
    task->DisposeItems();
    task->Dispose();
}

TEST_F(BreakPointList, ResetForgetsTheCachedPlaces) {
    CBreakPointList* list = model_.list.get();
    for (int32_t line : {3, 4}) {
        Handle h = list->AppendBreakpoint(1, line, 0);
        // Non-zero markers, so the zeros expected later can only come from the reset.
        stored::Put32(reinterpret_cast<uint8_t*>(*h), 212, 0x1000);
        stored::Put32(reinterpret_cast<uint8_t*>(*h), 216, 0x2000);
    }
    list->ResetAllBreakPoints();
    for (int32_t i = 1; i <= 2; ++i) {
        EXPECT_EQ(stored::Get32(reinterpret_cast<uint8_t*>(*list->Record(i)), 212), 0);
        EXPECT_EQ(stored::Get32(reinterpret_cast<uint8_t*>(*list->Record(i)), 216), 0);
    }
}

}  // namespace
