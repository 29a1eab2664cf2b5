// model/blocks/CBreakPointList.cpp
#include "model/blocks/CBreakPointList.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "blockcall/NoValue.h"
#include "blockcall/NumberFormat.h"
#include "framework/core/Failure.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/BlockDebugging.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/DebuggerEntry.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/ModelDocuments.h"
#include "model/worksheet/RecordFile.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "shell/ErrorAlert.h"
#include "shell/TextToNumber.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/text/PascalStrings.h"

using namespace stored;

// Holds breakpoint records as handles in a list, each a fixed-size byte record keyed by block
// index, line and include number, and stores them in model files. Live lists register themselves
// when initialised, and their records are flattened into one shared index that the queries search.
// A change to a list only marks that index stale; the next query rebuilds it before answering.
// Records can be moved out of a model's list into another list for one block, and moved back
// later, with handle ownership travelling along.
DEFINE_CLASS_INFO(CBreakPointList, CList)

namespace {

constexpr int32_t kTagBRKP = 'BRKP';
constexpr int32_t kTagWKST = 'WKST';
constexpr int16_t kFieldByFieldVersion = 2802;
constexpr int32_t kNameField = 64;
constexpr int32_t kLeftLocation = 212, kRightLocation = 216, kBreakPointListReserved = 12, kShown = 220;
constexpr int32_t kMaxInclude = 200;   // include numbers stay below the "nothing shown" 201
constexpr const char* kDamagedText =
    "Some breakpoints of this model were damaged and have been left out; the rest of the model was read.";

// The pointer is good only until the handle's block moves or is resized, so take it again after
// anything that may allocate.
uint8_t* Bytes(Handle h) { return reinterpret_cast<uint8_t*>(*h); }

// The record starts zeroed, which callers rely on: a zero compare byte means no comparison and
// zero length bytes mean empty names. A failed allocation leaves through FailNIL, so callers get
// no null.
Handle NewRecordHandle() {
    Handle h = NewHandleClear(breakpoint::kMinimumSize);
    FailNIL(h);
    return h;
}

// Text beyond the 255 characters of a Pascal string is cut: with 250 already in `to`, a
// 10-character piece adds only its first 5.
void AppendText(Str255 to, const unsigned char* from, size_t n) {
    n = std::min<size_t>(n, 255u - to[0]);
    std::memcpy(to + 1 + to[0], from, n);
    to[0] = static_cast<unsigned char>(to[0] + n);
}
void AppendText(Str255 to, const char* text) {
    AppendText(to, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}
// A name field: its length byte is bounded by the field.
void AppendName(Str255 to, const uint8_t* field) {
    AppendText(to, field + 1, std::min<size_t>(field[0], kNameField - 1));
}

// The lists alive now, and the places of their records as of the last change of any of
// them: the statement hook of debugged code then reads a few words instead of finding
// its model's list.
struct IndexedBreakpoint {
    // The key is copied here but the record is reached through its handle. Changing a block, line
    // or include number in place therefore needs ListsChanged, while other fields are seen as they
    // stand.
    int32_t block, line, include;
    Handle record;
};
std::vector<CBreakPointList*> sLists;
std::vector<IndexedBreakpoint> sIndex;
bool sIndexCurrent = true;

// This only marks the index stale, so it may run just before the change itself, provided nothing
// queries the index in between.
void ListsChanged() {
    ++gBreakpointListChanges;
    BreakpointListsChanged();
    sIndexCurrent = false;
    gNoBreakpointRecords = false;   // until the index is made again
}

void RebuildIndex() {
    sIndex.clear();
    for (CBreakPointList* list : sLists)
        for (int32_t i = 1; i <= list->Count(); ++i) {
            // Empty slots are passed over, so the index holds only records that can be
            // dereferenced.
            Handle h = list->Record(i);
            if (h == nullptr || *h == nullptr) continue;
            const uint8_t* r = Bytes(h);
            sIndex.push_back({Get32(r, breakpoint::kBlock), Get32(r, breakpoint::kLine), Get32(r, breakpoint::kFile), h});
        }
    sIndexCurrent = true;
    gNoBreakpointRecords = sIndex.empty();
}

// Blocks inside nested worksheets share the list of the top worksheet's model. The result can be
// null, which callers check.
CBreakPointList* ListOfModel(CWorkSht* worksheet) {
    if (worksheet == nullptr) return nullptr;
    return TheModelDocuments().BreakpointsOf(reinterpret_cast<CObject*>(worksheet->TopWorkSht()->modelDoc), false);
}

}  // namespace

// Name length bytes must stay below 64 so that length and characters fit the field. A compare byte
// of 0 is accepted as no comparison, and include 200 passes where 201 does not.
bool BreakpointRecordIsSound(const uint8_t* r) {
    const uint8_t op = r[breakpoint::kCompare];
    return Get32(r, breakpoint::kBlock) > 0 && Get32(r, breakpoint::kLine) > 0 && Get32(r, breakpoint::kFile) >= 0 &&
           Get32(r, breakpoint::kFile) <= kMaxInclude && r[breakpoint::kEnabled] <= 1 &&
           (op == 0 || (op >= breakpoint::kLess && op <= breakpoint::kLeftHasNoValue)) &&
           r[breakpoint::kLeft] < kNameField && r[breakpoint::kRightVariable] < kNameField &&
           r[breakpoint::kRightLiteral] < kNameField;
}

void CBreakPointList::IBreakPointList() {
    IList();
    sLists.push_back(this);
    ListsChanged();
}

void CBreakPointList::Dispose() {
    // A disposed list must leave the register first, or the next rebuild would walk a dead object.
    std::erase(sLists, this);
    ListsChanged();
    CList::Dispose();
}

void CBreakPointList::InsertAtIndex(const void* itemPtr, int32_t index) {
    ListsChanged();
    CList::InsertAtIndex(itemPtr, index);
}

void CBreakPointList::DeleteItem(int32_t index) {
    ListsChanged();
    CList::DeleteItem(index);
}

void CBreakPointList::SetArrayItem(const void* itemPtr, int32_t index) {
    ListsChanged();
    CList::SetArrayItem(itemPtr, index);
}

// The enabled byte is read from the record at each query, so switching a breakpoint on or off
// needs no rebuild. A disabled match does not end the search, since another record may stand on
// the same line.
bool EnabledBreakpointIndexedAt(int32_t globalIndex, int32_t line, int32_t include) {
    if (!sIndexCurrent) RebuildIndex();
    for (const IndexedBreakpoint& b : sIndex)
        if (b.block == globalIndex && b.line == line && b.include == include && Bytes(b.record)[breakpoint::kEnabled] != 0)
            return true;
    return false;
}

// Disabled records count too, so false does not mean that one would stop the block.
bool NoBreakpointIndexedFor(int32_t globalIndex) {
    if (!sIndexCurrent) RebuildIndex();
    return std::none_of(sIndex.begin(), sIndex.end(), [&](const IndexedBreakpoint& b) { return b.block == globalIndex; });
}

uint64_t BreakpointLinesIndexedFor(int32_t globalIndex) {
    if (!sIndexCurrent) RebuildIndex();
    uint64_t lines = 0;
    for (const IndexedBreakpoint& b : sIndex)
        if (b.block == globalIndex) lines |= uint64_t{1} << (static_cast<uint32_t>(b.line) % 64);
    return lines;
}

// The items are handles and not objects, so they are freed with DisposeHandle. Each slot is
// cleared before its handle goes, and the slot array then shrinks back to one block.
void CBreakPointList::DisposeItems() {
    ListsChanged();
    for (int32_t i = 0; i < numItems; ++i) {
        Handle h = reinterpret_cast<Handle>(Slot(i));
        Slot(i) = nullptr;
        if (h != nullptr) DisposeHandle(h);
    }
    numItems = 0;
    if (slots > blockSize) Resize(blockSize);
}

// Positions are 1-based; 0 or one past the count gives null.
Handle CBreakPointList::Record(int32_t position) {
    return position >= 1 && position <= numItems ? reinterpret_cast<Handle>(Slot(position - 1)) : nullptr;
}

// The handle is stored under a cast to CObject*, so an item of this list must not be used as an
// object.
void CBreakPointList::AppendRecord(Handle record) { Append(reinterpret_cast<CObject*>(record)); }

Handle CBreakPointList::AppendBreakpoint(int32_t globalIndex, int32_t line, int32_t include) {
    Handle h = NewRecordHandle();
    uint8_t* r = Bytes(h);
    Put32(r, breakpoint::kBlock, globalIndex);
    Put32(r, breakpoint::kLine, line);
    Put32(r, breakpoint::kFile, include);
    r[breakpoint::kEnabled] = 1;
    r[kShown] = 1;
    // A NaN threshold means no time condition; zero would be taken as a real time and appear in
    // the expression text.
    const double none = DOUBLENANU;
    std::memcpy(r + breakpoint::kEarliest, &none, 8);
    AppendRecord(h);
    return h;
}

// The handle is fetched before the deletion, since later records then move down one position. The
// caller owns the result.
Handle CBreakPointList::TakeRecord(int32_t position) {
    Handle h = Record(position);
    if (h != nullptr) DeleteItem(position);
    return h;
}

void CBreakPointList::DeleteRecord(int32_t position) {
    if (Handle h = TakeRecord(position)) DisposeHandle(h);
}

void CBreakPointList::ReadBreakpoints(CKorvanFile* file) {
    if (ReadRecordTag(file) != kTagBRKP) {
        StepBackTag(file);
        return;
    }
    const bool swap = RecordSwapping(file);
    const int32_t length = ReadRecordLength(file);
    if (length < 4) FailDamagedRecord();
    int32_t count;
    file->ReadLong(&count);
    // The header's length covers the count and anything after it, not the breakpoint records,
    // which follow with lengths of their own.
    SkipRecordBytes(file, length - 4);
    // A negative count reads no records but still leads to the message at the end.
    bool damaged = count < 0;
    for (int32_t i = 0; i < count; ++i) {
        // A record that is not there (the count is wrong) ends the list; the model's next
        // record follows.
        if (RemainingBytes(file) < 4 + breakpoint::kMinimumSize) {
            damaged = true;
            break;
        }
        int32_t stored;
        file->ReadLong(&stored);
        uint8_t r[breakpoint::kMinimumSize] = {};
        bool damagedRecord = false;
        if (gReadVersionNum < kFieldByFieldVersion) {
            if (stored < 0 || stored > RemainingBytes(file)) {
                StepBackTag(file);
                damaged = true;
                break;
            }
            // A shorter stored record leaves the rest of `r` zero; a longer one has its excess
            // skipped, so the file stands at the next record either way.
            const int32_t taken = std::min(stored, breakpoint::kMinimumSize);
            file->ReadSome(r, taken);
            SkipRecordBytes(file, stored - taken);
            // This form is read as raw bytes, so its four leading numbers need swapping by hand;
            // the single-byte flags and names do not.
            if (swap)
                for (int32_t at : {0, 4, 8, 12}) ByteSwapLong(r + at);
            const double none = DOUBLENANU;
            std::memcpy(r + breakpoint::kEarliest, &none, 8);
        } else {
            // The worksheet's tag where a record should be: the count was too high.
            if (stored == kTagWKST) {
                StepBackTag(file);
                damaged = true;
                break;
            }
            // The length is not needed to read the fields; a wrong one marks the record.
            damagedRecord = stored != breakpoint::kMinimumSize;
            for (int32_t at : {0, 4, 8, kBreakPointListReserved}) {
                int32_t v;
                file->ReadLong(&v);
                Put32(r, at, v);
            }
            file->ReadSome(r + breakpoint::kEnabled, 4 + 3 * kNameField);
            SkipRecordBytes(file, 8);   // the cached locations mean nothing in a file
            file->ReadSome(r + kShown, 16);
            double threshold;
            file->ReadEXTENDED(&threshold);
            std::memcpy(r + breakpoint::kEarliest, &threshold, 8);
        }
        // Both reading paths end with no cached locations, including the older one that copied
        // them in with the raw bytes.
        Put32(r, kLeftLocation, 0);
        Put32(r, kRightLocation, 0);
        if (damagedRecord || !BreakpointRecordIsSound(r)) {
            damaged = true;
            // The file is already past this record, so dropping it does not disturb the ones after
            // it.
            continue;
        }
        Handle h = NewRecordHandle();
        std::memcpy(*h, r, breakpoint::kMinimumSize);
        AppendRecord(h);
    }
    if (damaged) {
        Str255 text;
        ToPascal(kDamagedText, text);
        error(0, text, false);
    }
}

void CBreakPointList::WriteBreakpoints(CKorvanFile* file) {
    int32_t count = numItems;
    PutInFile(file, kTagBRKP, 4, &count);
    for (int32_t i = 1; i <= numItems; ++i) {
        int32_t size = breakpoint::kMinimumSize;
        file->WriteLong(&size);
        file->WriteSome(*Record(i), breakpoint::kMinimumSize);
    }
}

// The index stays current, because the cached locations are no part of its key.
void CBreakPointList::ResetAllBreakPoints() {
    for (int32_t i = 1; i <= numItems; ++i) {
        uint8_t* r = Bytes(Record(i));
        Put32(r, kLeftLocation, 0);
        Put32(r, kRightLocation, 0);
    }
}

void CBreakPointList::GetExpressionString(Handle record, Str255 destination) {
    destination[0] = 0;
    if (record == nullptr || *record == nullptr) return;
    const uint8_t* r = Bytes(record);
    Str255 text = {0};
    AppendName(text, r + breakpoint::kLeft);
    const uint8_t op = r[breakpoint::kCompare];
    // The order must follow the compare codes from kLess to kGreater, since the code minus kLess
    // picks the entry.
    static const char* const kOperators[] = {" < ", " <= ", " == ", " != ", " >= ", " > "};
    if (op >= breakpoint::kLess && op <= breakpoint::kGreater) {
        AppendText(text, kOperators[op - breakpoint::kLess]);
    } else if (op == breakpoint::kLeftHasNoValue) {
        // The left name was already appended, so the text starts again to put it inside the
        // parentheses: x becomes NoValue(x).
        text[0] = 0;
        AppendText(text, "NoValue(");
        AppendName(text, r + breakpoint::kLeft);
        AppendText(text, ")");
    }
    if (op != breakpoint::kLeftHasNoValue)
        AppendName(text, r + (r[breakpoint::kRightKind] == breakpoint::kRightIsLiteral ? breakpoint::kRightLiteral
                                                                                     : breakpoint::kRightVariable));
    double threshold;
    std::memcpy(&threshold, r + breakpoint::kEarliest, 8);
    if (!isNan(threshold)) {
        // Without a comparison the time condition stands alone; otherwise it is joined on, as in
        // "x < 5 && CurrentTime >= " and the number.
        AppendText(text, op == 0 ? "CurrentTime >= " : " && CurrentTime >= ");
        Str255 number;
        myFormatter(threshold, 0, number, nullptr, 0, 10);
        if (number[0] == 0) {   // no port to measure digits in: the general form
            char general[kFtoaBufferSize];
            const int16_t n = ftoa(threshold, general, 10, kFtoaGeneral);
            AppendText(text, reinterpret_cast<const unsigned char*>(general), static_cast<size_t>(std::max<int16_t>(n, 0)));
        } else {
            AppendText(text, number + 1, number[0]);
        }
    }
    std::memcpy(destination, text, text[0] + 1u);
}

void CBreakPointList::TaskDeleteBreakPoints(CBlock* block) {
    if (block == nullptr) return;
    CBreakPointList* model = ListOfModel(block->itsWorkSht);
    // Were both lists the same, each record taken would be appended again at the end, and the loop
    // would not finish once it met a match.
    if (model == nullptr || model == this) return;
    // The position advances only past records that stay. After record 2 is taken, the former
    // record 3 is at position 2 and is examined next.
    for (int32_t i = 1; i <= model->Count();) {
        if (Get32(Bytes(model->Record(i)), breakpoint::kBlock) == block->globalIndex)
            AppendRecord(model->TakeRecord(i));
        else
            ++i;
    }
}

// Moves every record held here, whatever its block, to the end of the active model's list, taking
// from the front to keep their order. Without such a list the records stay here.
void CBreakPointList::TaskReplaceBreakPoints() {
    CBreakPointList* model = ListOfModel(gActiveModelWorkSht);
    if (model == nullptr || model == this) return;
    while (numItems > 0) model->AppendRecord(TakeRecord(1));
}

std::shared_ptr<CBreakPointList> NewModelBreakpoints() {
    auto* list = new CBreakPointList;
    list->IBreakPointList();
    // The last owner frees the record handles first, while the slots still hold them, and then
    // ends the list through Dispose, which also takes it out of the register.
    return std::shared_ptr<CBreakPointList>(list, [](CBreakPointList* l) {
        l->DisposeItems();
        l->Dispose();
    });
}
