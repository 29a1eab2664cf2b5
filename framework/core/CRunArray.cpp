// framework/core/CRunArray.cpp
#include "framework/core/CRunArray.h"

// Works on values by 1-based index: FindRun walks the counts from the front to the run that holds
// the index, and the edits then grow, shrink, split or merge runs around it. numValues has to
// equal the sum of all run counts. InsertRun and DeleteRun leave it alone, so their callers adjust
// it. InsertValue, DeleteValue and DeleteAll end by broadcasting the new count, and SetValue the
// index it was given.
DEFINE_CLASS_INFO(CRunArray, CArray)

void CRunArray::IRunArray() {
    IArray(sizeof(RunArrayItem));
    numValues = 0;
    runs = reinterpret_cast<RunArrayItem**>(items);
}

int32_t CRunArray::GetNumItems() {
    return numValues;
}

CObject* CRunArray::Copy() {
    CRunArray* copy = static_cast<CRunArray*>(CArray::Copy());
    // A byte-copied runs would still name this array's handle, so it is pointed at the copy's own
    // items.
    copy->runs = reinterpret_cast<RunArrayItem**>(copy->items);
    return copy;
}

void CRunArray::FindRun(int32_t index, int32_t* run, int32_t* start) {
    *run = -1;
    *start = -1;
    if (index < 1 || index > numValues) return;
    int32_t first = 1;
    for (int32_t r = 0; r < numItems; ++r) {
        if (index < first + Run(r).count) {
            *run = r;
            *start = first;
            return;
        }
        first += Run(r).count;
    }
}

void CRunArray::InsertRun(int32_t at, int32_t count, int32_t value) {
    RunArrayItem item{count, value};
    InsertAtIndex(&item, at);
}

void CRunArray::DeleteRun(int32_t at) {
    DeleteItem(at);
    // After the deletion, position `at` holds the run that followed, so Run(at - 2) and Run(at -
    // 1) are the two that now touch. Deleting the middle of {2,7} {1,9} {3,7} leaves {5,7}.
    if (at > 1 && at <= numItems && Run(at - 2).value == Run(at - 1).value) {
        Run(at - 2).count += Run(at - 1).count;
        DeleteItem(at);
    }
}

void CRunArray::InsertValue(int32_t index, int32_t value, int32_t count) {
    if (index >= 1 && index <= numValues) {
        int32_t r, s;
        FindRun(index, &r, &s);
        // Growing the run first makes room at index and shifts later values up by one; SetValue
        // then overwrites that one place. An index outside 1..numValues appends instead.
        ++Run(r).count;
        ++numValues;
        SetValue(index, value);
    } else {
        if (numItems > 0 && Run(numItems - 1).value == value)
            ++Run(numItems - 1).count;
        else
            InsertRun(numItems + 1, 1, value);
        ++numValues;
        index = numValues;
    }
    if (count > 1) {
        int32_t r, s;
        // Looked up again because SetValue may have split or merged runs. The remaining count - 1
        // copies join the run that now holds index; a count below 1 still inserts one value.
        FindRun(index, &r, &s);
        Run(r).count += count - 1;
        numValues += count - 1;
    }
    int32_t newCount = numValues;
    BroadcastChange(kRunArrayCountChanged, &newCount);
}

void CRunArray::SetValue(int32_t index, int32_t value) {
    int32_t r, s;
    FindRun(index, &r, &s);
    if (r < 0) return;
    int32_t e = s + Run(r).count - 1;
    if (Run(r).value != value) {
        // At the edge of a run whose neighbour already has the value, one place moves over to that
        // neighbour, so no equal runs end up side by side. A run of one is deleted instead of
        // being left with count 0.
        if (r > 0 && index == s && Run(r - 1).value == value) {
            ++Run(r - 1).count;
            if (Run(r).count == 1) DeleteRun(r + 1); else --Run(r).count;
        } else if (r < numItems - 1 && index == e && Run(r + 1).value == value) {
            ++Run(r + 1).count;
            if (Run(r).count == 1) DeleteRun(r + 1); else --Run(r).count;
        } else if (Run(r).count == 1) {
            Run(r).value = value;
        } else {
            // Saved before the inserts, which shift the runs. Setting index 3 of {5,7} to 9
            // inserts {2,7} before and {2,7} after, and the old run becomes {1,9}.
            int32_t oldValue = Run(r).value;
            int32_t at = r + 1;   // 1-based position of run r
            if (index > s) {
                InsertRun(at, index - s, oldValue);
                ++at;
            }
            if (index < e) InsertRun(at + 1, e - index, oldValue);
            Run(at - 1) = RunArrayItem{1, value};
        }
    }
    // Sent even when the value was already there; an index outside the array returned earlier
    // without a broadcast.
    BroadcastChange(kRunArrayValueSet, &index);
}

int32_t CRunArray::GetValue(int32_t index) {
    int32_t r, s;
    FindRun(index, &r, &s);
    // Outside the array the answer is 0, the same as for a stored 0.
    return r < 0 ? 0 : Run(r).value;
}

void CRunArray::DeleteValue(int32_t index) {
    int32_t r, s;
    FindRun(index, &r, &s);
    if (r < 0) return;
    if (Run(r).count == 1) DeleteRun(r + 1); else --Run(r).count;
    --numValues;
    int32_t newCount = numValues;
    BroadcastChange(kRunArrayCountChanged, &newCount);
}

void CRunArray::DeleteAll() {
    Resize(0);
    numItems = 0;
    numValues = 0;
    int32_t none = 0;
    BroadcastChange(kRunArrayCountChanged, &none);
}

int32_t CRunArray::SumRange(int32_t first, int32_t last) {
    if (first < 1) first = 1;
    if (last > numValues) last = numValues;
    if (last < first) return 0;
    int32_t sum = 0;
    int32_t runFirst = 1;
    for (int32_t r = 0; r < numItems && runFirst <= last; ++r) {
        int32_t runLast = runFirst + Run(r).count - 1;
        int32_t from = first > runFirst ? first : runFirst;
        int32_t to = last < runLast ? last : runLast;
        // Adds just the part of the run inside the range. For {3,10} {2,5} and range 2..4 that is
        // 2 * 10 + 1 * 5 = 25.
        if (to >= from) sum += (to - from + 1) * Run(r).value;
        runFirst = runLast + 1;
    }
    return sum;
}

int32_t CRunArray::FindSum(int32_t sum) {
    int32_t total = 0;
    int32_t next = 1;
    for (int32_t r = 0; r < numItems; ++r) {
        total += Run(r).count * Run(r).value;
        next += Run(r).count;
        if (sum <= total) {
            // A run of zeros adds nothing: the sum was reached at its first value.
            if (Run(r).value == 0) return next - Run(r).count;
            return next - (((total - sum - 1) / Run(r).value) + 1);
        }
    }
    return -1;
}
