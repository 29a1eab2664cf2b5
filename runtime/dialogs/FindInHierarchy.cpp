// runtime/dialogs/FindInHierarchy.cpp
#include "runtime/dialogs/FindInHierarchy.h"

#include <climits>
#include <cstring>
#include <vector>

#include "framework/core/CKorvanArray.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "blockcall/ErrorContext.h"
#include "runtime/dialogs/DialogVariables.h"
#include "runtime/messages/BlockNumbers.h"
#include "shell/PStringOps.h"

namespace {

// Picks the one library block that fits a name, label or item value and lies nearest to the
// calling block. FindInHierarchy first gathers the matching blocks with the number of the
// hierarchical block around each, then walks outward from the caller's level. When no level on
// that path holds a candidate, all candidates are lifted one level and the walk starts again,
// which reaches blocks nested in neighbouring hierarchical blocks. Two or more candidates at the
// first level that has any end the search with -1.
constexpr int32_t kTopLevel = -1;
constexpr int32_t kGone = INT32_MIN;   // lifted past the top: matches no level
constexpr int16_t kCompared = 15;

// `number` is the answer and stays fixed, while `level` starts as the enclosing hierarchical
// block's number (-1 at the top) and changes as the candidate is lifted.
struct Candidate {
    int32_t number;
    int32_t level;
};

// Names, labels and item values all pass through here, so they share one length limit and one
// treatment of case.
bool Same(ConstStr255Param a, ConstStr255Param b) { return myCompare(a, b, kCompared, false); }

int32_t EnclosingOf(CWorkShtObj* obj) { return runtime::EnclosingHBlockNumber(obj); }

// The level around level `level`.
int32_t Outer(int32_t level) { return level == kTopLevel ? kGone : EnclosingOf(runtime::BlockObject(level)); }

// From `start` outward: the one candidate of the first level that has any; -1 for two or
// more there; -3 when no level has one.
constexpr int32_t kNoneFound = -3;
// For a caller inside block 7, which lies in block 3 at the top, the levels are 7, 3 and -1. Two
// candidates at 7 answer -1 even if a single one stands at 3.
int32_t FindInHierarchyWalk(const std::vector<Candidate>& candidates, int32_t start) {
    for (int32_t level = start;;) {
        int32_t found = 0, number = -1;
        for (const Candidate& c : candidates)
            if (c.level == level) {
                ++found;
                number = c.number;
            }
        if (found == 1) return number;
        if (found > 1) return -1;
        if (level == kTopLevel) return kNoneFound;
        level = EnclosingOf(runtime::BlockObject(level));
    }
}

}  // namespace

int32_t FindInHierarchy(unsigned char* name, unsigned char* label, unsigned char* itemValue, int32_t mode) {
    if (mode < 0 || mode > 2) return -2;
    if (name == nullptr || label == nullptr || itemValue == nullptr || gActiveModelWorkSht == nullptr ||
        gActiveModelWorkSht->globalBlocks == nullptr)
        return -1;

    // The item name before the first colon, the value after it.
    Str255 item = {0}, value = {0};
    // The length byte bounds the search. "Rate:5" has length 6 and a split of 4, so the item is
    // "Rate" and the value has 6 - 4 - 1 = 1 character, "5". Later colons stay in the value; with
    // no colon the whole text is the item name and the value is empty.
    const unsigned char* colon = static_cast<const unsigned char*>(std::memchr(itemValue + 1, ':', itemValue[0]));
    const int32_t split = colon != nullptr ? static_cast<int32_t>(colon - itemValue - 1) : itemValue[0];
    item[0] = static_cast<unsigned char>(split);
    std::memcpy(item + 1, itemValue + 1, item[0]);
    if (colon != nullptr) {
        value[0] = static_cast<unsigned char>(itemValue[0] - split - 1);
        std::memcpy(value + 1, colon + 1, value[0]);
    }

    std::vector<Candidate> candidates;
    CKorvanArray* list = gActiveModelWorkSht->globalBlocks;
    // The list counts from 1 and block numbers from 0, hence the i - 1 below.
    for (int32_t i = 1; i <= list->GetNumItems() && candidates.size() < size_t{kMaxHierarchyCandidates}; ++i) {
        auto* obj = static_cast<CWorkShtObj*>(list->NthItem(i));
        if (obj == nullptr || obj->objKind != kObjLibraryBlock) continue;
        Str255 text;
        // An empty name matches every library block, and so does an empty label further down; in
        // mode 0 with both empty, all library blocks become candidates up to the limit.
        if (name[0] != 0) {
            obj->GetName(text);
            if (!Same(text, name)) continue;
        }
        if ((mode == 0 || mode == 2) && label[0] != 0) {
            obj->GetLabel(text);
            if (!Same(text, label)) continue;
        }
        if (mode == 1 || mode == 2) {
            GetDialogVariable(text, i - 1, item, 0, 0);
            if (!Same(text, value)) continue;
        }
        candidates.push_back({i - 1, EnclosingOf(obj)});
    }
    if (candidates.empty()) return -1;

    CBlock* caller = CurrentBlock();
    const int32_t start = caller != nullptr ? EnclosingOf(caller) : kTopLevel;
    // Say the caller lies in block 7 and the candidate in block 9, itself inside 7: the first walk
    // finds nothing at 7 or further out, the lift changes the candidate's level from 9 to 7, and
    // the second walk finds it. Every walk ends by looking at the top level, so a candidate lifted
    // that far is met.
    for (;;) {
        const int32_t found = FindInHierarchyWalk(candidates, start);
        if (found != kNoneFound) return found;
        bool lifted = false;
        for (Candidate& c : candidates) {
            if (c.level == kGone) continue;
            c.level = Outer(c.level);
            lifted = lifted || c.level != kGone;
        }
        if (!lifted) {
            const int32_t last = FindInHierarchyWalk(candidates, start);
            return last == kNoneFound ? -1 : last;
        }
    }
}
