// model/blocks/DebuggerFrames.cpp
// The stack crawl's frames and the variable-location rules of a stopped frame. Places
// derived from a frame pointer or held in the stopped code's memory are checked against
// the arena before anything is read through them: a stale frame or damaged debug
// information gives "no value", never a stray read.
#include "model/blocks/DebuggerFrames.h"

#include <algorithm>
#include <cstring>

#include "blockcall/GlobalsRecord.h"
#include "framework/core/CFastStack.h"
#include "framework/core/CKorvanArray.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/BlockDebugging.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/DebuggerEntry.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/DebugInfo.h"
#include "model/worksheet/CWorkSht.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace {

// A function or 'STAT' record, from the position of its first-line word.
constexpr int32_t kRecordLast = 4, kRecordInclude = 8, kRecordName = 12, kRecordCount = 76, kRecordVars = 80;
// A record's position is that of its first-line word, 8 bytes into its chunk. The chunk's size,
// head included, is the second head word, so from position r it is read at r - 4.
constexpr int32_t kDebuggerFramesChunkHead = 8;

// Copies the word out, so `at` need not be aligned. It checks no bounds: the caller must know that
// four bytes lie there.
int32_t FrameWord(const uint8_t* p, int32_t at, bool swapped = false) {
    uint32_t v;
    std::memcpy(&v, p + at, 4);
    return static_cast<int32_t>(swapped ? __builtin_bswap32(v) : v);
}

// An empty master pointer means the resource is not in memory, so it is loaded here. If it is
// still empty afterwards the answer is null, which leaves callers a single test.
Handle FrameLoaded(Handle h) {
    if (h != nullptr && *h == nullptr) LoadResource(h);
    return h != nullptr && *h != nullptr ? h : nullptr;
}

int32_t StackWord(CFastStack* stack, int32_t index) {   // index from 0 at the bottom
    // TopOfStack is asked with 1 for the top item, so the index is turned round: with 8 items,
    // index 0 asks for 8 and index 7 for 1.
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(stack->TopOfStack(stack->GetNumItems() - index)));
}

// The arena address held in a 32-bit word, when `bytes` from it lie in the arena.
const uint8_t* ArenaPlace(uint32_t address, int32_t bytes) {
    const auto* p = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
    // A negative count is refused before the cast, which would turn it into a huge unsigned size.
    return address != 0 && bytes >= 0 && arena::Contains(p, static_cast<size_t>(bytes)) ? p : nullptr;
}

// The place of `bytes` bytes at `offset` into the block's variable area, within it.
const uint8_t* InVariableArea(CBlock* block, int32_t offset, int32_t bytes) {
    Handle h = block != nullptr ? block->DataHandle(0) : nullptr;
    // The size is subtracted rather than added to the offset, so a large offset cannot overflow
    // the test. In an area of 100 bytes, 8 bytes fit up to offset 92.
    if (h == nullptr || *h == nullptr || offset < 0 || bytes < 0 || offset > GetHandleSize(h) - bytes) return nullptr;
    return reinterpret_cast<const uint8_t*>(*h) + offset;
}

uint8_t Storage(const uint8_t* loc) { return loc[varloc::kClass]; }
int32_t Offset(const uint8_t* loc) { return FrameWord(loc, varloc::kOffset); }
// Offsets from the frame pointer of 0 and up are the caller's arguments, negative ones the
// function's own locals. An array among the arguments is reached through a descriptor, not stored
// in the frame.
bool IsParameterArray(const uint8_t* loc) {
    return Storage(loc) == varloc::kLocal && Offset(loc) >= 0 && loc[varloc::kDimensions] >= 1;
}

// The array argument of a parameter array: {row size, byte size, address}.
struct ArrayArgument {
    int32_t rowSize = 0, byteSize = 0;
    uint32_t address = 0;
    bool valid = false;
};
// Reads the descriptor's last three words, at 8, 12 and 16 of its 20 bytes. `valid` says just that
// the descriptor could be read; the address in it is still unchecked, and ElementPlace passes it
// through ArenaPlace.
ArrayArgument ArgumentOf(const uint8_t* loc, int32_t frame) {
    ArrayArgument a;
    const uint8_t* slot = ArenaPlace(static_cast<uint32_t>(frame + Offset(loc)), 20);
    if (frame == 0 || slot == nullptr) return a;
    a.rowSize = FrameWord(slot, 8);
    a.byteSize = FrameWord(slot, 12);
    a.address = static_cast<uint32_t>(FrameWord(slot, 16));
    a.valid = true;
    return a;
}

// The pair {address, size} of dynamic array `n`; false when `n` names none.
bool DynamicPair(CBlock* block, int32_t n, uint32_t* address, int32_t* size) {
    // Numbers run from 1 to numVars - 1, and pair n lies 12 + 8n bytes into the variable area, so
    // pair 1 is at 20.
    if (block == nullptr || n <= 0 || n >= block->numVars) return false;
    const uint8_t* pair = InVariableArea(block, 12 + 8 * n, 8);
    if (pair == nullptr) return false;
    *address = static_cast<uint32_t>(FrameWord(pair, 0));
    *size = FrameWord(pair, 4);
    // A zero address means the array has no storage now. The outputs are already written then, so
    // they count only when the answer is true.
    return *address != 0;
}

}  // namespace

// Walks the function chunks for the one whose inclusive line range and include number both match,
// and returns its record position. 0 can mean "none" because a record follows its chunk's head.
// `name`, when given, needs room for 64 bytes and is left empty if nothing matches.
int32_t FindFuncFromLineNum(Handle dbug, int32_t line, int32_t include, StringPtr name) {
    if (name != nullptr) name[0] = 0;
    dbug = FrameLoaded(dbug);
    if (dbug == nullptr) return 0;
    int32_t statics, first, includes;
    const bool swapped = CalcDBUGOffsets(dbug, &statics, &first, &includes) != 0;
    if (first == 0) return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(*dbug);
    // The functions end where the includes begin; the handle's size is a second limit in case that
    // offset is damaged.
    const int32_t end = std::min(includes, static_cast<int32_t>(GetHandleSize(dbug)));
    // The smallest chunk is 8 + 80 = 88 bytes, so the fixed fields read below are within bounds
    // once this holds.
    for (int32_t at = first; at <= end - kDebuggerFramesChunkHead - kRecordVars;) {
        const int32_t size = FrameWord(p, at + 4, swapped);
        // The size leads to the next chunk, so a bad one ends the walk. A size of 0 would
        // otherwise repeat the same chunk for ever.
        if (size < kDebuggerFramesChunkHead + kRecordVars || size > end - at) break;
        const int32_t r = at + kDebuggerFramesChunkHead;
        if (line >= FrameWord(p, r, swapped) && line <= FrameWord(p, r + kRecordLast, swapped) &&
            FrameWord(p, r + kRecordInclude, swapped) == include) {
            if (name != nullptr) {
                // The name field runs from its length byte at 12 to the count at 76, which leaves
                // 63 characters.
                const uint8_t n = std::min<uint8_t>(p[r + kRecordName], 63);
                name[0] = n;
                std::memcpy(name + 1, p + r + kRecordName + 1, n);
            }
            return r;
        }
        at += size;
    }
    return 0;
}

// Returns copies in the machine's byte order, which stay good whatever later happens to the
// resource. The function's own variables come before the block's statics, so a search from the
// front meets the inner one first.
std::vector<std::vector<uint8_t>> FrameVariableRecords(Handle dbug, int32_t functionPosition) {
    std::vector<std::vector<uint8_t>> records;
    dbug = FrameLoaded(dbug);
    if (dbug == nullptr) return records;
    int32_t statics, first, includes;
    const bool swapped = CalcDBUGOffsets(dbug, &statics, &first, &includes) != 0;
    if (first == 0) return records;
    const auto* p = reinterpret_cast<const uint8_t*>(*dbug);
    const int32_t total = static_cast<int32_t>(GetHandleSize(dbug));
    auto scope = [&](int32_t r) {
        // Also turns away a position of 0, and guarantees the size word before the record and the
        // count within it.
        if (r < kDebuggerFramesChunkHead || r > total - kRecordVars) return;
        // The chunk's claimed size is held to what is left of the resource. A negative size
        // becomes 0, which puts `end` before the variables, so none are read.
        const int32_t end = r - kDebuggerFramesChunkHead + std::clamp(FrameWord(p, r - 4, swapped), 0, total - (r - kDebuggerFramesChunkHead));
        const int32_t count = FrameWord(p, r + kRecordCount, swapped);
        for (int32_t i = 0, at = r + kRecordVars; i < count && at <= end - varloc::kName - 1; ++i) {
            const int32_t size = FrameWord(p, at, swapped);
            // A record must hold at least its name's length byte, end within the chunk and contain
            // its whole name. The first that fails ends the scope, since its size is what would
            // lead to the next.
            if (size < varloc::kName + 1 || size > end - at || p[at + varloc::kName] > size - varloc::kName - 1) break;
            std::vector<uint8_t> copy(p + at, p + at + size);
            if (swapped)   // the size, the five lengths and the offset
                for (int32_t o : {0, 8, 12, 16, 20, 24, varloc::kOffset}) {
                    // With these words turned in the copy, Offset and ArrayShapeOf can read any
                    // returned record without knowing the resource's byte order.
                    const int32_t v = FrameWord(copy.data(), o, true);
                    std::memcpy(copy.data() + o, &v, 4);
                }
            records.push_back(std::move(copy));
            at += size;
        }
    };
    if (functionPosition != 0) scope(functionPosition);
    scope(statics);
    return records;
}

// Lists the frames from the bottom of the stack up, the outermost function first and the stopped
// one last.
std::vector<DebugFrame> DebuggerStackFrames(CWorkSht* ws) {
    std::vector<DebugFrame> frames;
    CFastStack* stack = ws != nullptr ? ws->blockCallStack : nullptr;
    if (stack == nullptr) return frames;
    // Words beyond the last whole record are left out.
    const int32_t words = stack->GetNumItems() - stack->GetNumItems() % kDebugRecordWords;
    for (int32_t at = 0; at < words; at += kDebugRecordWords) {
        const int32_t lineWord = StackWord(stack, at + 1);
        if (((lineWord & kDebugKindMask) >> kDebugKindShift) != kDebugFrameRecord) continue;
        DebugFrame f;
        f.globalIndex = StackWord(stack, at);
        const int32_t entryInclude = StackWord(stack, at + 2);
        f.frame = StackWord(stack, at + 3);
        // The line of the call this frame made on the way to the stop, else the stop's.
        const bool called = at + 5 < stack->GetNumItems();
        // The next record starts at `at` + 4, so its line word is at + 5 and its include number at
        // + 6. With 8 words, the frame at 0 takes word 5; a frame at 4 would need word 9 and so
        // takes the stop's own line.
        f.line = called ? StackWord(stack, at + 5) & kDebugLineMask : gDebuggerLastLineNum;
        f.include = called ? StackWord(stack, at + 6) : gDebuggerLastIncludeIndex;
        CKorvanArray* blocks = ws->globalBlocks;
        // Block numbers count from 1. A number out of range, or an item that is not a block,
        // leaves the frame in the list with a null block.
        CObject* o = blocks != nullptr && f.globalIndex >= 1 && f.globalIndex <= blocks->GetNumItems()
                         ? blocks->NthItem(f.globalIndex)
                         : nullptr;
        f.block = o != nullptr && member(o, CBlock) ? static_cast<CBlock*>(o) : nullptr;
        // The lookup pairs the frame's current line with the include number recorded at function
        // entry, not with `f.include`.
        if (f.block != nullptr && f.block->itsVocab != nullptr)
            f.functionPosition = FindFuncFromLineNum(f.block->itsVocab->Res(kVocabDBUG), f.line, entryInclude, f.function);
        frames.push_back(f);
    }
    return frames;
}

// Bytes of one element by type code, 0 for a code without a size. The string sizes 256, 16 and 32
// count the length byte.
int32_t ElementSize(uint8_t type) {
    static const int32_t kSizes[] = {0, 1, 2, 4, 4, 8, 8, 256, 16, 32};
    return type < std::size(kSizes) ? kSizes[type] : 0;
}

VariablePlace ScalarPlace(CBlock* block, const uint8_t* loc, int32_t frame) {
    VariablePlace place;
    if (block == nullptr || loc == nullptr) return place;
    const uint8_t type = loc[varloc::kType];
    // A type without a known size is checked as one byte, so its place can still be given.
    const int32_t bytes = std::max(ElementSize(type), 1);
    const int32_t offset = Offset(loc);
    switch (Storage(loc)) {
    case varloc::kLocal: {
        if (frame == 0) return place;
        const auto slot = static_cast<uint32_t>(frame + offset);
        const bool text = type == varloc::kText255 || type == varloc::kText15 || type == varloc::kText31;
        if (offset >= 0 && text) {   // strings are passed by address
            // Two steps, each checked: the four-byte slot must lie in the arena, and then the
            // whole string that its address names.
            const uint8_t* held = ArenaPlace(slot, 4);
            if (held != nullptr) place.address = ArenaPlace(static_cast<uint32_t>(FrameWord(held, 0)), bytes);
        } else {
            place.address = ArenaPlace(slot, bytes);
        }
        return place;
    }
    case varloc::kStatic:
    case varloc::kDialogItem:
        place.address = InVariableArea(block, offset, bytes);
        return place;
    case varloc::kGlobal:
        if (offset >= 0 && offset <= static_cast<int32_t>(sizeof(globals)) - bytes)
            place.address = reinterpret_cast<const uint8_t*>(&globals) + offset;
        return place;
    case varloc::kConnectorValue:
        // A connector's value is handed over by value and `address` stays null, so callers must
        // test `connector` before they take a null address as failure.
        place.connector = true;
        if (loc[varloc::kConnector] < block->numCons) place.connectorValue = block->GetIndexedConVal(loc[varloc::kConnector]);
        return place;
    default:
        return place;
    }
}

// Folds an array of up to five dimensions into rows and columns. An all-default shape means that
// none could be found.
ArrayShape ArrayShapeOf(CBlock* block, const uint8_t* loc, int32_t frame) {
    ArrayShape shape;
    if (block == nullptr || loc == nullptr || Storage(loc) == varloc::kConnectorValue) return shape;
    const int32_t dims = std::min<int32_t>(loc[varloc::kDimensions], 5);
    if (dims == 0) return shape;
    const int32_t element = ElementSize(loc[varloc::kType]);
    auto length = [&](int32_t k) { return FrameWord(loc, varloc::kLengths + 4 * k); };
    int32_t folded = 0;   // all the elements, rows times columns, when known from storage
    bool fromStorage = false;
    if (IsParameterArray(loc)) {
        const ArrayArgument a = ArgumentOf(loc, frame);
        if (!a.valid || a.rowSize <= 0) return shape;
        // The caller's descriptor gives the row count: 240 bytes in rows of 24 are 10 rows. The
        // columns come from the declared length.
        shape.rows = a.byteSize / a.rowSize;
        shape.columns = dims == 1 ? 1 : length(0);
        return shape;
    }
    if (loc[varloc::kDynamic] != 0) {
        uint32_t address;
        int32_t size;
        if (!DynamicPair(block, loc[varloc::kDynamic], &address, &size) || element <= 0) return shape;
        // The allocated size decides here, not the declared lengths: 800 bytes of 8-byte elements
        // are 100. One dimension makes that 100 rows, while 4 columns make 25.
        folded = size / element;
        fromStorage = true;
    }
    if (dims == 1) {
        shape.columns = 1;
        shape.rows = fromStorage ? folded : length(0);
        return shape;
    }
    // The first length is the columns and the rest multiply into rows: lengths 4, 5 and 6 give 4
    // columns and 30 rows.
    shape.columns = length(0);
    if (fromStorage) {
        shape.rows = shape.columns > 0 ? folded / shape.columns : 0;
    } else {
        int64_t rows = 1;
        for (int32_t k = 1; k < dims; ++k) rows *= length(k);
        shape.rows = static_cast<int32_t>(std::clamp<int64_t>(rows, 0, INT32_MAX));
    }
    return shape;
}

// Row and column count from 0. The shape is worked out afresh at each call, so a dynamic array
// that changed size is judged by its present size.
const uint8_t* ElementPlace(CBlock* block, const uint8_t* loc, int32_t frame, int32_t row, int32_t column) {
    if (block == nullptr || loc == nullptr || row < 0 || column < 0) return nullptr;
    const ArrayShape shape = ArrayShapeOf(block, loc, frame);
    if (row >= shape.rows || column >= shape.columns) return nullptr;
    const int32_t element = ElementSize(loc[varloc::kType]);
    if (element <= 0) return nullptr;
    // Elements lie row by row: row 2, column 1 of 4 columns of 8 bytes is at (2 * 4 + 1) * 8 = 72.
    const int64_t at = (static_cast<int64_t>(row) * shape.columns + column) * element;
    // Keeps the end of the element within 32 bits, as the casts below need.
    if (at > INT32_MAX - element) return nullptr;
    // Tested before the storage class, because a dynamic array's elements lie at the address in
    // its pair and not at the record's offset.
    if (loc[varloc::kDynamic] != 0) {
        uint32_t address;
        int32_t size;
        if (!DynamicPair(block, loc[varloc::kDynamic], &address, &size) || at + element > size) return nullptr;
        return ArenaPlace(address + static_cast<uint32_t>(at), element);
    }
    const int32_t offset = Offset(loc);
    switch (Storage(loc)) {
    case varloc::kStatic:
    case varloc::kDialogItem:
        return InVariableArea(block, offset + static_cast<int32_t>(at), element);
    case varloc::kLocal:
        if (frame == 0) return nullptr;
        // A local array lies in the frame itself, so no descriptor is read.
        if (offset < 0) return ArenaPlace(static_cast<uint32_t>(frame + offset + at), element);
        {
            const ArrayArgument a = ArgumentOf(loc, frame);
            // The columns come from the debug information and the byte size from the caller. If
            // they disagree, an element inside the shape can still lie past the array's end.
            if (!a.valid || at + element > a.byteSize) return nullptr;
            return ArenaPlace(a.address + static_cast<uint32_t>(at), element);
        }
    default:
        return nullptr;
    }
}

// Widens a short, long or real to double. Other types and places that cannot be reached answer
// false and leave `value` as it was.
bool ReadScalarReal(CBlock* block, const uint8_t* loc, int32_t frame, double* value) {
    const VariablePlace place = ScalarPlace(block, loc, frame);
    if (place.connector) {
        *value = place.connectorValue;
        return true;
    }
    if (place.address == nullptr) return false;
    switch (loc[varloc::kType]) {
    case varloc::kShort: {
        int16_t v;
        std::memcpy(&v, place.address, 2);
        *value = v;
        return true;
    }
    case varloc::kLong:
        *value = FrameWord(place.address, 0);
        return true;
    case varloc::kReal:
        std::memcpy(value, place.address, 8);
        return true;
    default:
        return false;
    }
}

bool ReadScalarText(CBlock* block, const uint8_t* loc, int32_t frame, Str255 text) {
    text[0] = 0;
    const uint8_t type = loc != nullptr ? loc[varloc::kType] : 0;
    if (type != varloc::kText255 && type != varloc::kText15 && type != varloc::kText31) return false;
    const VariablePlace place = ScalarPlace(block, loc, frame);
    if (place.address == nullptr) return false;
    const int32_t capacity = ElementSize(type);
    // A damaged length byte is cut to what the type holds, 15 for a 16-byte string. ScalarPlace
    // checked that many bytes, so the copy stays within them.
    text[0] = static_cast<unsigned char>(std::min<int32_t>(place.address[0], capacity - 1));
    std::memcpy(text + 1, place.address + 1, text[0]);
    return true;
}
