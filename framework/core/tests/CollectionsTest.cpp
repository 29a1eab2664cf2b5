// framework/core/tests/CollectionsTest.cpp
#include <gtest/gtest.h>

#include <vector>

#include "framework/core/CArray.h"
#include "framework/core/CFastStack.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/core/tests/CollectionTestSupport.h"
#include "framework/core/tests/TestSupport.h"
#include "testsupport/Failures.h"

namespace {

using coretest::Change;
using coretest::CItem;
using coretest::CRecorder;

// Tests the growing array, the object list, the array with stable indexes and the pointer stack.
// The fixture owns six tagged items and a recorder, which NewArray and NewList subscribe to what
// they make, so a test can check both the contents and the broadcasts. A test disposes of its own
// containers, and TearDown then frees the items and the recorder before the leak check. Item
// indexes count from 1. In the recorded changes reason 1 is an insertion, 2 a deletion, 3 a move
// with both indexes, and 4 one end of a swap.
class Collections : public coretest::ArenaLeakCheck {
protected:
    void SetUp() override {
        ArenaLeakCheck::SetUp();
        recorder_ = new CRecorder;
        recorder_->ICollaborator();
        for (int i = 0; i < 6; ++i) {
            item_[i] = new CItem;
            // Tags run from 'A' to 'F', so a list of items 0, 1 and 2 reads as "ABC".
            item_[i]->tag = 'A' + i;
        }
    }
    void TearDown() override {
        // Taken by reference so that the array element itself is passed on, not a copy of the
        // pointer.
        for (CItem*& item : item_) __ForgetObject(item);
        __ForgetObject(recorder_);
        ArenaLeakCheck::TearDown();
    }
    CArray* NewArray(int32_t elementSize) {
        CArray* a = new CArray;
        a->IArray(elementSize);
        // The array is still empty here, so every later insertion is recorded.
        recorder_->DependUpon(a);
        return a;
    }
    // The numbers are indexes into item_ and may repeat: {0, 1, 2, 1} holds B twice. The recorder
    // subscribes after the filling, so these appends are not recorded.
    CList* NewList(std::initializer_list<int> members) {
        CList* l = new CList;
        l->IList();
        for (int m : members) l->Append(item_[m]);
        recorder_->DependUpon(l);
        return l;
    }
    // The tags of the list's items, in order.
    static std::string Tags(CList* l) {
        std::string s;
        for (int32_t i = 1; i <= l->GetNumItems(); ++i) s += static_cast<char>(static_cast<CItem*>(l->NthItem(i))->tag);
        return s;
    }
    std::vector<int32_t> Values(CArray* a) {
        std::vector<int32_t> v;
        for (int32_t i = 1; i <= a->numItems; ++i) {
            int32_t x;
            // Each element is copied into one int32_t, so this helper suits only arrays made with
            // an element size of 4.
            a->GetArrayItem(&x, i);
            v.push_back(x);
        }
        return v;
    }
    CRecorder* recorder_ = nullptr;
    CItem* item_[6] = {};
};

TEST_F(Collections, InsertBeyondTheEndAppendsAndBroadcastsTheFinalIndex) {
    CArray* a = NewArray(4);
    int32_t x = 42;
    // Asks for index 5 of an empty array. The item lands at 1, and the broadcast must name 1, not
    // the index asked for.
    a->InsertAtIndex(&x, a->numItems + 5);
    EXPECT_EQ(Values(a), std::vector<int32_t>{42});
    ASSERT_EQ(recorder_->changes.size(), 1u);
    EXPECT_EQ(recorder_->changes[0], (Change{a, 1, 1, 0, false}));
    a->Dispose();
}

TEST_F(Collections, ArrayGrowsAndShrinksByBlocksKeepingTheTemporarySlot) {
    CArray* a = NewArray(4);
    EXPECT_EQ(GetHandleSize(a->items), 4);   // the temporary slot alone
    // The fourth insertion outgrows the first block of 3, so there are 6 slots, and with the
    // temporary one the handle holds 7 elements of 4 bytes.
    for (int32_t i = 1; i <= 4; ++i) a->InsertAtIndex(&i, i);
    EXPECT_EQ(a->slots, 6);                   // two blocks of 3
    EXPECT_EQ(GetHandleSize(a->items), 7 * 4);
    int32_t front = 0;
    a->InsertAtIndex(&front, 1);
    EXPECT_EQ(Values(a), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    // Index 3 holds the value 2, so {0, 1, 2, 3, 4} becomes {0, 1, 3, 4}; the next deletion takes
    // the 0 and leaves three items.
    a->DeleteItem(3);
    a->DeleteItem(1);
    EXPECT_EQ(a->slots, 6);                   // 3 + 3 is not below 6
    a->DeleteItem(1);
    EXPECT_EQ(a->slots, 3);                   // 2 + 3 < 6: one block goes
    EXPECT_EQ(GetHandleSize(a->items), 4 * 4);
    EXPECT_EQ(Values(a), (std::vector<int32_t>{3, 4}));
    a->Dispose();
}

TEST_F(Collections, MovesSwapsAndSearches) {
    CArray* a = NewArray(4);
    for (int32_t i = 1; i <= 5; ++i) a->InsertAtIndex(&i, i);
    recorder_->changes.clear();
    // The second index is the item's final position: the 1 ends up fourth, after 2, 3 and 4 have
    // each moved one place down.
    a->MoveItemToIndex(1, 4);
    EXPECT_EQ(Values(a), (std::vector<int32_t>{2, 3, 4, 1, 5}));
    a->MoveItemToIndex(5, 2);
    EXPECT_EQ(Values(a), (std::vector<int32_t>{2, 5, 3, 4, 1}));
    a->MoveItemToIndex(3, 3);   // nothing, no broadcast
    a->Swap(1, 5);
    EXPECT_EQ(Values(a), (std::vector<int32_t>{1, 5, 3, 4, 2}));
    // A move is one broadcast carrying both indexes, while a swap is two, one for each index. The
    // move from 3 to 3 is missing because it changed nothing.
    const std::vector<Change> expected = {
        {a, 3, 1, 4, false}, {a, 3, 5, 2, false}, {a, 4, 1, 0, false}, {a, 4, 5, 0, false}};
    EXPECT_EQ(recorder_->changes, expected);
    // The flag must be down again after moves and swaps, or the temporary slot would still count
    // as taken.
    EXPECT_FALSE(a->usingTemporary);

    // Zero means a match; the key comes first and the array's element second.
    auto equal = [](const void* key, const void* item) -> int32_t {
        return *static_cast<const int32_t*>(key) - *static_cast<const int32_t*>(item);
    };
    int32_t key = 4;
    // The contents are now 1, 5, 3, 4, 2, so the search has to work without sorted data. A missing
    // key gives -1, unlike FindIndex of a list, which gives 0.
    EXPECT_EQ(a->Search(&key, equal), 4);
    key = 9;
    EXPECT_EQ(a->Search(&key, equal), -1);
    EXPECT_EQ(HGetState(a->items) & kHandleLockedBit, 0);   // the state is restored
    a->Dispose();
}

TEST_F(Collections, LockedArrayIgnoresInsertAndDelete) {
    CArray* a = NewArray(4);
    int32_t x = 1;
    a->InsertAtIndex(&x, 1);
    // SetLockChanges returns the setting it replaces: false here, and true at the second call
    // below.
    EXPECT_FALSE(a->SetLockChanges(true));
    // Both calls are dropped silently, without raising a failure.
    a->InsertAtIndex(&x, 1);
    a->DeleteItem(1);
    EXPECT_EQ(a->numItems, 1);
    EXPECT_TRUE(a->SetLockChanges(false));
    a->Dispose();
}

TEST_F(Collections, FailedGrowthRaisesAndLeavesTheArrayUnchanged) {
    CArray* a = NewArray(1024);
    int32_t filler[256] = {7};
    // Three elements fill the first block exactly, so the next insertion has to enlarge the
    // handle.
    for (int i = 0; i < 3; ++i) a->InsertAtIndex(filler, 1);
    size_t budget = HeapBudget();
    // Leaves 512 bytes above what is in use, less than a single element of 1024, so the growth
    // cannot succeed.
    SetHeapBudget(arena::BytesInUse() + 512);
    const int16_t error = testsupport::FailureOf([&] { a->InsertAtIndex(filler, 1); });
    // The budget is shared by the whole program, so it is put back before anything is checked.
    SetHeapBudget(budget);
    EXPECT_EQ(error, memFullErr);
    EXPECT_EQ(a->numItems, 3);
    EXPECT_EQ(a->slots, 3);
    // Three slots and the temporary one, as before the attempt: neither the count nor the size may
    // change until the memory is there.
    EXPECT_EQ(GetHandleSize(a->items), 4 * 1024);
    a->Dispose();
}

TEST_F(Collections, CopyHasItsOwnHandleAndNoDependents) {
    CList* l = NewList({0, 1, 2});
    CList* copy = static_cast<CList*>(l->Copy());
    EXPECT_NE(copy->items, l->items);
    // The two fields name the same handle under different types, so a copy has to renew both;
    // otherwise one of them would still lead to the original's storage.
    EXPECT_EQ(reinterpret_cast<Handle>(copy->objects), copy->items);
    EXPECT_EQ(copy->dependents, nullptr);
    EXPECT_EQ(Tags(copy), "ABC");
    // Removing B from the copy must not reach the original, which still reads "ABC".
    copy->Remove(item_[1]);
    EXPECT_EQ(Tags(l), "ABC");
    EXPECT_EQ(copy->NthItem(2), item_[2]);   // the objects are shared
    copy->Dispose();
    l->Dispose();
}

TEST_F(Collections, ListInsertAfter) {
    struct Case {
        int reference;   // -1: an object not in the list
        const char* result;
    };
    // A missing reference does not send X to the end: it lands second, the same result as
    // inserting after A.
    const Case cases[] = {{1, "ABXC"}, {-1, "AXBC"}, {2, "ABCX"}, {0, "AXBC"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "after " << c.reference);
        CList* l = NewList({0, 1, 2});
        // Items are made anew for each test, so the changed tag does not carry over into others.
        item_[5]->tag = 'X';
        l->InsertAfter(item_[5], c.reference < 0 ? item_[4] : item_[c.reference]);
        EXPECT_EQ(Tags(l), c.result);
        l->Dispose();
    }
    CList* shortList = NewList({0});
    shortList->InsertAfter(item_[5], item_[4]);   // fewer than two items: the end
    EXPECT_EQ(Tags(shortList), "AX");
    shortList->Dispose();
}

TEST_F(Collections, ListReordering) {
    struct Case {
        const char* what;
        void (*op)(CList*, CObject*);
        int object;
        const char* result;
        bool broadcasts;
    };
    // Items 0 to 3 are in the list and item 5, tagged 'F', is not. A request that leaves the order
    // as it was must also stay quiet, so those rows expect no broadcast.
    const Case cases[] = {
        {"BringFront of the first", [](CList* l, CObject* o) { l->BringFront(o); }, 0, "ABCD", false},
        {"BringFront", [](CList* l, CObject* o) { l->BringFront(o); }, 2, "CABD", true},
        {"SendBack of the last", [](CList* l, CObject* o) { l->SendBack(o); }, 3, "ABCD", false},
        {"SendBack", [](CList* l, CObject* o) { l->SendBack(o); }, 1, "ACDB", true},
        {"MoveUp of the first", [](CList* l, CObject* o) { l->MoveUp(o); }, 0, "ABCD", false},
        {"MoveUp", [](CList* l, CObject* o) { l->MoveUp(o); }, 2, "ACBD", true},
        {"MoveDown of the last", [](CList* l, CObject* o) { l->MoveDown(o); }, 3, "ABCD", false},
        {"MoveDown", [](CList* l, CObject* o) { l->MoveDown(o); }, 0, "BACD", true},
        {"MoveToIndex of an absent object", [](CList* l, CObject* o) { l->MoveToIndex(o, 1); }, 5, "ABCD", false},
        {"MoveToIndex", [](CList* l, CObject* o) { l->MoveToIndex(o, 3); }, 0, "BCAD", true},
        {"Prepend", [](CList* l, CObject* o) { l->Prepend(o); }, 5, "FABCD", true},
        {"InsertAt", [](CList* l, CObject* o) { l->InsertAt(o, 2); }, 5, "AFBCD", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CList* l = NewList({0, 1, 2, 3});
        // One recorder serves all the cases, so changes left from an earlier one would make a
        // quiet operation look like a broadcast.
        recorder_->changes.clear();
        c.op(l, item_[c.object]);
        EXPECT_EQ(Tags(l), c.result);
        EXPECT_EQ(!recorder_->changes.empty(), c.broadcasts);
        l->Dispose();
    }
}

TEST_F(Collections, ListLookups) {
    // B stands at 2 and 4, so a search from the front and one from the back can be told apart.
    CList* l = NewList({0, 1, 2, 1});
    EXPECT_EQ(l->FirstItem(), item_[0]);
    EXPECT_EQ(l->LastItem(), item_[1]);
    // The valid indexes are 1 to 4; one step outside on either side gives null.
    EXPECT_EQ(l->NthItem(0), nullptr);
    EXPECT_EQ(l->NthItem(5), nullptr);
    EXPECT_EQ(l->FindIndex(item_[1]), 2);
    EXPECT_EQ(l->FindIndex(item_[4]), 0);
    // C is third in the list, so Offset counts from 0 where FindIndex counts from 1.
    EXPECT_EQ(l->Offset(item_[2]), 2);
    EXPECT_TRUE(l->Includes(item_[2]));
    EXPECT_FALSE(l->Includes(item_[3]));
    // Accepts every tag from 'B' up, so C matches as well. In A B C B the first match is the B at
    // 2 and the last is the B at 4, the same object both times.
    auto isC = [](CObject* o) -> Boolean { return static_cast<CItem*>(o)->tag >= 'B'; };
    EXPECT_EQ(l->FirstSuccess(isC), item_[1]);
    EXPECT_EQ(l->LastSuccess(isC), item_[1]);
    auto tagIs = [](CObject* o, void* p) -> Boolean { return static_cast<CItem*>(o)->tag == *static_cast<int*>(p); };
    int wanted = 'C';
    EXPECT_EQ(l->FirstSuccess1(tagIs, &wanted), item_[2]);
    EXPECT_EQ(l->LastSuccess1(tagIs, &wanted), item_[2]);
    wanted = 'Z';
    EXPECT_EQ(l->FindItem1(tagIs, &wanted), nullptr);
    EXPECT_EQ(l->LastSuccess1(tagIs, &wanted), nullptr);
    l->Remove(item_[1]);   // the first entry only
    EXPECT_EQ(Tags(l), "ACB");
    l->Remove(item_[4]);   // absent: nothing
    EXPECT_EQ(Tags(l), "ACB");
    l->Dispose();
}

// The walk callbacks of the locked-walk test: each tries to change the list it walks.
struct WalkState {
    CList* list;
    CObject* extra;
    int visits;
    Boolean lockedInside;
    bool fail;
};

TEST_F(Collections, WalkIgnoresAddAndRemoveAndRestoresTheLock) {
    for (bool fail : {false, true}) {
        for (Boolean lockedBefore : {Boolean(false), Boolean(true)}) {
            SCOPED_TRACE(testing::Message() << "fail " << fail << " locked before " << int(lockedBefore));
            CList* l = NewList({0, 1, 2});
            // Both starting values are tried because the walk must put back the earlier setting,
            // not simply clear the lock.
            l->lockChanges = lockedBefore;
            WalkState state{l, item_[5], 0, false, fail};
            bool failed = false;
            TRY {
                l->DoForEach1(
                    [](CObject* o, void* p) {
                        WalkState* s = static_cast<WalkState*>(p);
                        ++s->visits;
                        s->lockedInside = s->list->lockChanges;
                        // All three calls would alter the list if it were open. They must do
                        // nothing, so that the walk neither skips an item nor runs on over added
                        // ones.
                        s->list->Add(s->extra);
                        s->list->Remove(o);
                        s->list->Prepend(s->extra);
                        // Leaves the walk in the middle, on the second of three visits, to show
                        // that the lock is also restored when a callback fails.
                        if (s->fail && s->visits == 2) Failure(-50, 0);
                    },
                    &state);
            } CATCH {
                failed = true;
                NO_PROPAGATE;
            } ENDTRY
            EXPECT_EQ(failed, fail);
            EXPECT_EQ(state.visits, fail ? 2 : 3);
            EXPECT_TRUE(state.lockedInside);
            EXPECT_EQ(Tags(l), "ABC");
            EXPECT_EQ(l->lockChanges, lockedBefore);
            // The runs that began locked are still locked here, so the list is opened before it is
            // disposed of.
            l->lockChanges = false;
            l->Dispose();
        }
    }
}

TEST_F(Collections, EveryWalkVisitsInOrder) {
    CList* l = NewList({0, 1, 2});
    // Static because the walks take plain functions, which cannot capture a local. It keeps its
    // value between runs, hence the clear.
    static std::string seen;
    seen.clear();
    l->DoForEach([](CObject* o) { seen += static_cast<char>(static_cast<CItem*>(o)->tag); });
    int one = 1;
    l->DoForEach1([](CObject* o, void* p) { seen += static_cast<char>(static_cast<CItem*>(o)->tag + *static_cast<int*>(p)); }, &one);
    int two = 2;
    l->DoForEach2(
        [](CObject* o, void* p, void* q) {
            seen += static_cast<char>(static_cast<CItem*>(o)->tag + *static_cast<int*>(p) * *static_cast<int*>(q));
        },
        &one, &two);
    // ABC comes from the plain walk, BCD from adding 1, and CDE from adding 1 * 2.
    EXPECT_EQ(seen, "ABCBCDCDE");
    l->Dispose();
}

TEST_F(Collections, DisposeItemsDisposesEachAndBroadcasts) {
    CList* l = NewList({});
    for (int i = 0; i < 5; ++i) {
        CItem* owned = new CItem;
        l->Append(owned);
    }
    recorder_->changes.clear();
    l->DisposeItems();
    EXPECT_EQ(l->numItems, 0);
    EXPECT_EQ(l->slots, 3);   // shrunk to one block
    ASSERT_EQ(recorder_->changes.size(), 5u);
    // Five deletions are reported with the indexes 1 to 5 in rising order, the places the items
    // held before the call.
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(recorder_->changes[i], (Change{l, 2, i + 1, 0, false}));
    CItem* last = new CItem;
    l->Append(last);
    recorder_->CancelDependency(l);
    l->DisposeAll();   // the item and the list: the leak check sees both go
}

TEST_F(Collections, KorvanArrayKeepsIndexesStable) {
    CKorvanArray* k = new CKorvanArray;
    k->IKorvanArray();
    EXPECT_EQ(k->PutInArray(item_[0]), 1);
    EXPECT_EQ(k->PutInArray(item_[1]), 2);
    EXPECT_EQ(k->PutInArray(item_[2]), 3);
    // Leaves a hole instead of closing the gap: the count stays 3 and index 3 still means the same
    // item. The next PutInArray fills the hole at 2.
    k->Remove(item_[1]);
    EXPECT_EQ(k->GetNumItems(), 3);
    EXPECT_EQ(k->NthItem(2), nullptr);
    EXPECT_EQ(k->PutInArray(item_[3]), 2);
    EXPECT_EQ(k->GetNumItems(), 3);
    // No hole is left, so the item goes to the end.
    EXPECT_EQ(k->PutInArray(item_[4]), 4);

    k->RemoveAtIndex(1);
    k->RemoveAtIndex(3);
    EXPECT_EQ(k->FirstEmptySlot(), 1);   // the hint went back to the earlier freed slot
    k->RemoveAtIndex(0);                  // out of range: nothing
    k->RemoveAtIndex(9);
    EXPECT_EQ(k->GetNumItems(), 4);

    // Index 9 lies past the count of 4, so the count jumps to 9 and the slots between, 5 to 8,
    // have to read as null.
    k->PutInArrayIndex(item_[5], 9);
    EXPECT_EQ(k->GetNumItems(), 9);
    EXPECT_EQ(k->NthItem(9), item_[5]);
    for (int32_t i = 5; i <= 8; ++i) EXPECT_EQ(k->NthItem(i), nullptr);
    // The storage always has one slot more than slots says; the move below needs it.
    EXPECT_EQ(GetHandleSize(k->items), (k->slots + 1) * static_cast<Size>(sizeof(void*)));
    k->MoveItemToIndex(9, 2);   // uses the temporary slot after the last item
    EXPECT_EQ(k->NthItem(2), item_[5]);
    k->PutInArrayIndex(item_[0], 3);   // within the count: stored in place
    EXPECT_EQ(k->NthItem(3), item_[0]);
    EXPECT_EQ(k->GetNumItems(), 9);
    k->Dispose();
}

TEST_F(Collections, KorvanArrayDisposeItemsSkipsEmptySlots) {
    CKorvanArray* k = new CKorvanArray;
    k->IKorvanArray();
    for (int i = 0; i < 5; ++i) k->PutInArray(new CItem);
    // Fetched first, because clearing the slot loses the pointer without disposing of the object.
    // The test then has to free it itself.
    CObject* second = k->NthItem(2);
    k->RemoveAtIndex(2);
    second->Dispose();
    recorder_->DependUpon(k);
    recorder_->changes.clear();
    k->DisposeItems();
    // Unlike a CList, this array disposes of its items without a broadcast.
    EXPECT_TRUE(recorder_->changes.empty());
    EXPECT_EQ(k->GetNumItems(), 0);
    // The hint for no known empty slot; numbering then starts again at 1.
    EXPECT_EQ(k->emptyHint, -1);
    EXPECT_EQ(k->PutInArray(new CItem), 1);
    recorder_->CancelDependency(k);
    k->DisposeAll();
}

TEST_F(Collections, FastStack) {
    CFastStack* s = new CFastStack;
    s->IFastStack(2);
    // Room for two pointers and one more, the same extra slot as in the arrays.
    EXPECT_EQ(GetHandleSize(s->items), 3 * static_cast<Size>(sizeof(void*)));
    EXPECT_EQ(s->Pop(), nullptr);
    EXPECT_EQ(s->TopOfStack(1), nullptr);
    s->Push(item_[0]);
    // Counts down from the top, so 1 is the last item pushed, and a depth beyond the count gives
    // null.
    EXPECT_EQ(s->TopOfStack(1), item_[0]);
    EXPECT_EQ(s->TopOfStack(2), nullptr);
    s->Push(item_[1]);
    s->Push(item_[2]);   // grows by the capacity
    EXPECT_EQ(s->slots, 4);
    EXPECT_EQ(s->TopOfStack(1), item_[2]);
    EXPECT_EQ(s->TopOfStack(3), item_[0]);
    EXPECT_EQ(s->TopOfStack(4), nullptr);
    EXPECT_EQ(s->Pop(), item_[2]);
    // Raw access counts from 0, so [2] is the third entry, the one just popped.
    EXPECT_EQ((*s->objects)[2], nullptr);   // the popped slot is cleared
    EXPECT_EQ(s->Pop(), item_[1]);
    EXPECT_EQ(s->slots, 4);   // popping never shrinks
    s->numItems = 0;          // the owner cuts the stack back
    // Pop goes by the count alone: item_[0] was never popped, yet it is no longer reachable.
    EXPECT_EQ(s->Pop(), nullptr);
    s->Dispose();
}

}  // namespace
