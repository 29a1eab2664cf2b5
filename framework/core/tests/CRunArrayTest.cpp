// framework/core/tests/CRunArrayTest.cpp
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/core/CRunArray.h"
#include "framework/core/tests/CollectionTestSupport.h"
#include "framework/core/tests/TestSupport.h"

namespace {

using Runs = std::vector<std::pair<int32_t, int32_t>>;   // {count, value}

// Checks the run array with a fixture that gives each test an empty one and releases it
// afterwards. Values are numbered from 1, the runs that hold them from 0. Tests put values in
// through Fill or InsertValue and compare Current, the list of {count, value} pairs, which proves
// not only the values but also that equal neighbours are held as one run.
class RunArrays : public coretest::ArenaLeakCheck {
protected:
    void SetUp() override {
        ArenaLeakCheck::SetUp();
        runs_ = new CRunArray;
        runs_->IRunArray();
    }
    void TearDown() override {
        // Released before the base TearDown, so the array is gone when the base class finishes the
        // test.
        __ForgetObject(runs_);
        ArenaLeakCheck::TearDown();
    }
    Runs Current() {
        Runs r;
        for (int32_t i = 0; i < runs_->numItems; ++i) r.push_back({runs_->Run(i).count, runs_->Run(i).value});
        return r;
    }
    void Fill(std::initializer_list<int32_t> values) {
        // Appends one value at a time, so equal neighbours become one run only if InsertValue
        // merges them.
        for (int32_t v : values) runs_->InsertValue(runs_->GetNumItems() + 1, v, 1);
    }
    CRunArray* runs_ = nullptr;
};

TEST_F(RunArrays, InsertAndSetMergeAndSplitRuns) {
    Fill({5, 5, 7});
    EXPECT_EQ(Current(), (Runs{{2, 5}, {1, 7}}));
    EXPECT_EQ(runs_->GetNumItems(), 3);
    // The second 5 leaves its run and joins the 7 after it; the next call empties the run of 5
    // altogether.
    runs_->SetValue(2, 7);
    EXPECT_EQ(Current(), (Runs{{1, 5}, {2, 7}}));
    runs_->SetValue(1, 7);
    EXPECT_EQ(Current(), (Runs{{3, 7}}));
    EXPECT_EQ(runs_->SumRange(1, 3), 21);
}

TEST_F(RunArrays, SetValueCases) {
    struct Case {
        const char* what;
        std::initializer_list<int32_t> values;
        int32_t index;
        int32_t value;
        Runs result;
    };
    const Case cases[] = {
        {"same value", {4, 4, 4}, 2, 4, {{3, 4}}},
        {"middle of a run splits it", {4, 4, 4}, 2, 9, {{1, 4}, {1, 9}, {1, 4}}},
        {"start of a run", {4, 4, 4}, 1, 9, {{1, 9}, {2, 4}}},
        {"end of a run", {4, 4, 4}, 3, 9, {{2, 4}, {1, 9}}},
        {"joins the previous run", {1, 2, 2}, 2, 1, {{2, 1}, {1, 2}}},
        {"joins the next run", {1, 1, 2}, 2, 2, {{1, 1}, {2, 2}}},
        {"single run replaced", {1, 2, 3}, 2, 5, {{1, 1}, {1, 5}, {1, 3}}},
        {"single run deleted merges the neighbours", {1, 2, 1}, 2, 1, {{3, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One array serves all cases, so each starts by emptying it.
        runs_->DeleteAll();
        Fill(c.values);
        runs_->SetValue(c.index, c.value);
        EXPECT_EQ(Current(), c.result);
        // SetValue may split, join or remove runs, but the number of values must not change.
        EXPECT_EQ(runs_->GetNumItems(), static_cast<int32_t>(c.values.size()));
        for (int32_t i = 1; i <= runs_->GetNumItems(); ++i) {
            // Every index but the changed one must read back as filled; the list counts from 0,
            // the array from 1.
            int32_t expected = i == c.index ? c.value : std::data(c.values)[i - 1];
            EXPECT_EQ(runs_->GetValue(i), expected) << "index " << i;
        }
    }
}

TEST_F(RunArrays, InsertInsideAndWithCounts) {
    Fill({3, 3, 3});
    runs_->InsertValue(2, 8, 2);   // inside: values 3, 8, 8, 3, 3
    EXPECT_EQ(Current(), (Runs{{1, 3}, {2, 8}, {2, 3}}));
    // There are 5 values, so index 6 is one past the end and appends: the last run grows from 2 to
    // 6.
    runs_->InsertValue(6, 3, 4);   // appended to the last run
    EXPECT_EQ(Current(), (Runs{{1, 3}, {2, 8}, {6, 3}}));
    runs_->InsertValue(1, 3, 1);   // same value inside a run
    EXPECT_EQ(Current(), (Runs{{2, 3}, {2, 8}, {6, 3}}));
    EXPECT_EQ(runs_->GetNumItems(), 10);

    // The values are 3, 3, 8, 8, then six 3s. After the first deletion the other 8 moves down to
    // index 3, hence the same index twice; the runs of 2 and 6 then merge into 8.
    runs_->DeleteValue(3);
    runs_->DeleteValue(3);   // the run of 8 goes; its neighbours merge
    EXPECT_EQ(Current(), (Runs{{8, 3}}));
    runs_->DeleteValue(0);   // outside: nothing
    EXPECT_EQ(runs_->GetNumItems(), 8);
}

TEST_F(RunArrays, FindSumWithOneRun) {
    Fill({10, 10, 10});
    ASSERT_EQ(Current(), (Runs{{3, 10}}));
    // Inside the run the answer follows sum / 10 + 1 in whole numbers: 9 gives 1, 10 gives 2, 29
    // gives 3. By that rule 30 would give 4, but it stays on the last value; 31 exceeds the total
    // and gives -1.
    const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {9, 1}, {10, 2}, {29, 3}, {30, 3}, {31, -1}};
    for (auto [sum, index] : cases) {
        SCOPED_TRACE(testing::Message() << "sum " << sum);
        EXPECT_EQ(runs_->FindSum(sum), index);
    }
}

TEST_F(RunArrays, FindSumAcrossRunsAndZeros) {
    // Inside a run a sum equal to a running total belongs to the next value (10 → 2
    // above); at the end of a run it stays with the run's last value (30 → 3).
    Fill({2, 2, 0, 5, 5});   // running sums 2, 4, 4, 9, 14
    // Sum 4 ends the run of 2s and stays at index 2, not at the zero that follows. Sum 5 is 1 into
    // the run of 5s, so index 4; sum 9 is a running total inside that run, so it goes on to index
    // 5.
    const std::pair<int32_t, int32_t> cases[] = {{4, 2}, {5, 4}, {9, 5}, {10, 5}, {14, 5}, {15, -1}};
    for (auto [sum, index] : cases) {
        SCOPED_TRACE(testing::Message() << "sum " << sum);
        EXPECT_EQ(runs_->FindSum(sum), index);
    }
    runs_->DeleteAll();
    Fill({0, 0, 3});   // a leading run of zeros answers its first index, never divides by 0
    EXPECT_EQ(runs_->FindSum(0), 1);
    // The two zeros add nothing, so 2 falls within the third value.
    EXPECT_EQ(runs_->FindSum(2), 3);
}

TEST_F(RunArrays, SumRangeClampsAndFindRunAnswersOutside) {
    Fill({1, 2, 2, 3});
    const struct {
        int32_t first, last, sum;
    } cases[] = {{1, 4, 8}, {-5, 2, 3}, {3, 99, 5}, {2, 3, 4}, {4, 1, 0}, {5, 9, 0}};
    // A range from -5 to 2 is cut to 1..2 and gives 1 + 2 = 3; 3 to 99 is cut to 3..4 and gives 2
    // + 3 = 5. Reversed ranges and those wholly past the end give 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        EXPECT_EQ(runs_->SumRange(c.first, c.last), c.sum);
    }
    int32_t run, start;
    runs_->FindRun(3, &run, &start);
    // Index 3 is the second 2. Its run is number 1 counted from 0, and that run starts at value 2
    // counted from 1.
    EXPECT_EQ(run, 1);
    EXPECT_EQ(start, 2);
    runs_->FindRun(5, &run, &start);
    // One past the last of the 4 values: both answers are -1.
    EXPECT_EQ(run, -1);
    EXPECT_EQ(start, -1);
}

TEST_F(RunArrays, BroadcastsCountsAndIndexes) {
    coretest::CRecorder* recorder = new coretest::CRecorder;
    recorder->ICollaborator();
    recorder->DependUpon(runs_);
    runs_->InsertValue(1, 4, 2);
    runs_->SetValue(2, 4);   // already equal: still broadcast
    runs_->DeleteValue(1);
    runs_->DeleteAll();
    std::vector<std::pair<int32_t, int32_t>> reasons;
    for (const coretest::Change& c : recorder->changes)
        if (c.reason >= 5) reasons.push_back({c.reason, c.info0});
    // Reason 5 carries the number of values after the change, reason 6 the index that was set.
    // Inserting two values gives {5, 2}, setting the second {6, 2}, deleting one {5, 1} and
    // emptying the array {5, 0}. Lower reasons are left out of the comparison.
    EXPECT_EQ(reasons, (std::vector<std::pair<int32_t, int32_t>>{{5, 2}, {6, 2}, {5, 1}, {5, 0}}));
    EXPECT_EQ(Current(), Runs{});
    recorder->Dispose();   // also takes itself out of the run array's dependents
    EXPECT_EQ(runs_->dependents, nullptr);
}

TEST_F(RunArrays, CopyKeepsItsOwnRuns) {
    Fill({1, 1, 2});
    CRunArray* copy = static_cast<CRunArray*>(runs_->Copy());
    // runs and items hold the same handle, so a copy that renewed only items would go on editing
    // the original's runs.
    EXPECT_EQ(reinterpret_cast<Handle>(copy->runs), copy->items);
    EXPECT_NE(copy->items, runs_->items);
    // The copy becomes 2, 1, 2 while the original must still read 1, 1, 2.
    copy->SetValue(1, 2);
    EXPECT_EQ(Current(), (Runs{{2, 1}, {1, 2}}));
    EXPECT_EQ(copy->GetValue(1), 2);
    copy->Dispose();
}

}  // namespace
