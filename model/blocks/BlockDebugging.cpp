// model/blocks/BlockDebugging.cpp
// The block's answers to the source-level debugger: variable locations found in the
// block type's debug information, its connectors, the language's predefined globals and
// its dialog items; and breakpoints with an earliest time and a condition on two
// operands.
#include "model/blocks/BlockDebugging.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "blockcall/GlobalDefs.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/NoValue.h"
#include "framework/core/Failure.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/CBreakPointList.h"
#include "model/blocks/DebuggerFrames.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/DebugInfo.h"
#include "model/blocktypes/NameCompare.h"
#include "model/blocktypes/VocabTables.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/ModelDocuments.h"
#include "shell/TextToNumber.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/utilities/IntlUtilities.h"

namespace {

constexpr int32_t kChunkHead = 8;
constexpr int32_t kScopeHead = 88;   // tag, size, first and last line, file, name, count
constexpr int32_t kScopeFirst = 8, kScopeLast = 12, kScopeFile = 16, kScopeCount = 84;
constexpr int32_t kVarLocDims = 8, kVarLocDimCount = 5;

Handle Loaded(Handle h) {
    if (h != nullptr && *h == nullptr) LoadResource(h);
    return h != nullptr && *h != nullptr ? h : nullptr;
}

int32_t Word(const uint8_t* p, int32_t at, bool swapped = false) {
    uint32_t v;
    std::memcpy(&v, p + at, 4);
    return static_cast<int32_t>(swapped ? __builtin_bswap32(v) : v);
}
void PutWord(uint8_t* p, int32_t at, int32_t v) { std::memcpy(p + at, &v, 4); }

// A new record of `size` bytes holding `bytes`; fails when there is no memory.
Ptr NewRecord(const uint8_t* bytes, int32_t size) {
    Ptr p = NewPtrClear(size);
    FailNIL(p);
    if (bytes != nullptr) std::memcpy(p, bytes, static_cast<size_t>(size));
    return p;
}

// A record built here for a name that the debug information does not hold.
Ptr BuiltRecord(ConstStr255Param name, uint8_t type, uint8_t storage, uint8_t connector, int32_t offset) {
    const int32_t size = name[0] + varloc::kFixedSize;
    Ptr p = NewRecord(nullptr, size);
    auto* r = reinterpret_cast<uint8_t*>(p);
    PutWord(r, varloc::kSize, size);
    r[varloc::kType] = type;
    r[varloc::kClass] = storage;
    r[varloc::kConnector] = connector;
    PutWord(r, varloc::kOffset, offset);
    std::memcpy(r + varloc::kName, name, name[0] + 1u);
    return p;
}

// The record named `name` among the `count` records from `at` in a scope chunk ending
// at `end`, copied (into this machine's byte order); null when none matches. A record
// that does not fit ends the search.
Ptr FindInScope(const uint8_t* p, int32_t at, int32_t end, int32_t count, bool swapped, ConstStr255Param name) {
    for (int32_t i = 0; i < count; ++i) {
        if (at > end - varloc::kName - 1) return nullptr;
        const int32_t size = Word(p, at, swapped);
        if (size < varloc::kName + 1 || size > end - at || p[at + varloc::kName] > size - varloc::kName - 1)
            return nullptr;
        if (EqualNamesNoMarks(p + at + varloc::kName, name)) {
            Ptr copy = NewRecord(p + at, size);
            if (swapped) {
                auto* r = reinterpret_cast<uint8_t*>(copy);
                PutWord(r, varloc::kSize, size);
                for (int32_t k = 0; k < kVarLocDimCount; ++k)
                    PutWord(r, kVarLocDims + 4 * k, Word(r, kVarLocDims + 4 * k, true));
                PutWord(r, varloc::kOffset, Word(r, varloc::kOffset, true));
            }
            return copy;
        }
        at += size;
    }
    return nullptr;
}

// Steps 1 and 2: the locals of the function that holds the line, then the statics.
Ptr FromDebugInfo(Handle dbug, ConstStr255Param name, int32_t line, int32_t fileNumber) {
    int32_t statics, firstFunction, include;
    const bool swapped = CalcDBUGOffsets(dbug, &statics, &firstFunction, &include) != 0;
    if (firstFunction == 0) return nullptr;
    const auto* p = reinterpret_cast<const uint8_t*>(*dbug);
    for (int32_t at = firstFunction; at <= include - kScopeHead;) {
        const int32_t size = Word(p, at + 4, swapped);
        if (size < kScopeHead || size > include - at) break;
        if (line >= Word(p, at + kScopeFirst, swapped) && line <= Word(p, at + kScopeLast, swapped) &&
            Word(p, at + kScopeFile, swapped) == fileNumber) {
            if (Ptr found = FindInScope(p, at + kScopeHead, at + size, Word(p, at + kScopeCount, swapped), swapped, name))
                return found;
            break;
        }
        at += size;
    }
    // The 'STAT' chunk: `statics` is just past its tag and size.
    const int32_t stat = statics - kChunkHead;
    const int32_t size = Word(p, stat + 4, swapped);
    if (size < kScopeHead || size > firstFunction - stat) return nullptr;
    return FindInScope(p, stat + kScopeHead, stat + size, Word(p, stat + kScopeCount, swapped), swapped, name);
}

uint8_t ItemType(int16_t kind) {
    switch (kind) {
    case kMstaCheckBox: case kMstaRadio: case kMstaSwitch: case kMstaPopup: case kMstaEmbedded:
        return varloc::kShort;
    case kMstaNumber: return varloc::kReal;
    case kMstaText: return varloc::kText255;
    case kMstaMeter: case kMstaSlider: return varloc::kMeterValues;
    case kMstaStatic: return varloc::kStaticText;
    case kMstaDataTable: case kMstaTextTable: return varloc::kTable;
    default: return varloc::kOther;
    }
}

bool IsText(uint8_t type) { return type == varloc::kText255 || type == varloc::kText15 || type == varloc::kText31; }

// A numeric operand as a real; 0 without a place. Types without a numeric value here
// (meter values, tables, static text) read as NoValue.
double ReadNumber(CBlock* block, const uint8_t* loc, int32_t frameBase) {
    const uint8_t type = loc[varloc::kType];
    if (loc[varloc::kClass] != varloc::kConnectorValue && type != varloc::kShort && type != varloc::kLong &&
        type != varloc::kReal)
        return DOUBLENANU;
    double v = 0;
    return ReadScalarReal(block, loc, frameBase, &v) ? v : 0;
}

bool BlockDebuggingHolds(uint8_t compare, int order) {
    switch (compare) {
    case breakpoint::kLess: return order < 0;
    case breakpoint::kLessEqual: return order <= 0;
    case breakpoint::kEqual: return order == 0;
    case breakpoint::kNotEqual: return order != 0;
    case breakpoint::kGreaterEqual: return order >= 0;
    case breakpoint::kGreater: return order > 0;
    default: return false;
    }
}

// Frees a location record when the evaluation is done.
struct OwnedLoc {
    explicit OwnedLoc(Ptr p) : p(p) {}
    ~OwnedLoc() {
        if (p != nullptr) DisposePtr(p);
    }
    OwnedLoc(const OwnedLoc&) = delete;
    OwnedLoc& operator=(const OwnedLoc&) = delete;
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(p); }
    Ptr p;
};

}  // namespace

Ptr CBlock::GetVarLocFromName(ConstStr255Param name, int32_t line, int32_t fileNumber) {
    if (name == nullptr || name[0] == 0 || itsVocab == nullptr) return nullptr;
    if (Handle dbug = Loaded(itsVocab->Res(kVocabDBUG)))
        if (Ptr found = FromDebugInfo(dbug, name, line, fileNumber)) return found;

    // The block's connectors by name.
    if (Handle list = Loaded(itsVocab->Res(kVocabCLST))) {
        const auto* p = reinterpret_cast<const uint8_t*>(*list);
        const int32_t size = GetHandleSize(list);
        for (int32_t at = 0, i = 0; at < size; ++i) {
            const int32_t length = p[at];
            if (length == 0 || at + 1 + length > size) break;
            if (i < numCons && EqualNamesNoMarks(p + at, name))
                return BuiltRecord(name, varloc::kReal, varloc::kConnectorValue, static_cast<uint8_t>(i), 0);
            at += length + 2;
        }
    }

    // The language's predefined globals.
    for (const globalStruct* g = globalDefs; g->name != nullptr; ++g) {
        Str255 global;
        global[0] = static_cast<unsigned char>(std::min<size_t>(std::strlen(g->name), 255));
        std::memcpy(global + 1, g->name, global[0]);
        if (EqualNamesNoMarks(global, name)) {
            const auto offset = static_cast<int32_t>(reinterpret_cast<const uint8_t*>(g->field) -
                                                     reinterpret_cast<const uint8_t*>(&globals));
            return BuiltRecord(name, static_cast<uint8_t>(g->type), varloc::kGlobal, 0, offset);
        }
    }

    // The block's dialog items by message name; data offsets count from the start of
    // data handle 0, its header included.
    if (Handle msta = Loaded(itsVocab->Res(kVocabMSTA))) {
        Handle data = DataHandle(0);
        int32_t offset = data != nullptr && *data != nullptr && GetHandleSize(data) >= 4 ? Word(reinterpret_cast<uint8_t*>(*data), 0) : 0;
        const int16_t kind = GetMstaNameOffset(msta, name, nullptr, &offset, nullptr, nullptr);
        if (kind >= 0) return BuiltRecord(name, ItemType(kind), varloc::kDialogItem, 0, offset);
    }
    return nullptr;
}

int32_t CBlock::LineIsBreakPoint(int32_t line, int32_t fileNumber, Boolean evaluate, int32_t frameBase) {
    CWorkSht* top = itsWorkSht != nullptr ? itsWorkSht->TopWorkSht() : nullptr;
    CObject* doc = top != nullptr ? reinterpret_cast<CObject*>(top->modelDoc) : nullptr;
    CBreakPointList* list = TheModelDocuments().BreakpointsOf(doc, false);
    if (list == nullptr) return 0;

    // The first breakpoint on this block's line.
    const uint8_t* bp = nullptr;
    int32_t n = 0;
    for (int32_t i = 1; i <= list->Count(); ++i) {
        const auto* r = reinterpret_cast<const uint8_t*>(*list->Record(i));
        if (Word(r, breakpoint::kBlock) == globalIndex && Word(r, breakpoint::kLine) == line &&
            Word(r, breakpoint::kFile) == fileNumber) {
            bp = r;
            n = i;
            break;
        }
    }
    if (bp == nullptr) return 0;
    if (bp[breakpoint::kEnabled] == 0) return -n;
    if (!evaluate) return n;

    double earliest;
    std::memcpy(&earliest, bp + breakpoint::kEarliest, 8);
    if (!isNan(earliest) && globals.CURRENTTIME < earliest) return 0;

    if (bp[breakpoint::kCompare] == breakpoint::kNoCondition) return n;

    // The operands are located anew at each test: a stored location would outlive the
    // block's data it points into.
    OwnedLoc left(GetVarLocFromName(bp + breakpoint::kLeft, line, fileNumber));
    if (left.p == nullptr) return n;
    const bool literal = bp[breakpoint::kRightKind] == breakpoint::kRightIsLiteral;
    OwnedLoc right(literal ? nullptr : GetVarLocFromName(bp + breakpoint::kRightVariable, line, fileNumber));
    const uint8_t compare = bp[breakpoint::kCompare];

    bool holds;
    if (IsText(left.bytes()[varloc::kType])) {
        Str255 a, b = {0};
        ReadScalarText(this, left.bytes(), frameBase, a);
        if (literal) {
            const uint8_t* text = bp + breakpoint::kRightLiteral;
            b[0] = std::min<uint8_t>(text[0], 63);
            std::memcpy(b + 1, text + 1, b[0]);
        } else if (right.p != nullptr) {
            ReadScalarText(this, right.bytes(), frameBase, b);
        }
        holds = compare == breakpoint::kLeftHasNoValue ? a[0] == 0 : BlockDebuggingHolds(compare, IUCompPString(a, b, nullptr));
    } else {
        const double a = ReadNumber(this, left.bytes(), frameBase);
        double b = 0;
        if (literal) {
            Str255 text;
            const uint8_t* t = bp + breakpoint::kRightLiteral;
            text[0] = std::min<uint8_t>(t[0], 63);
            std::memcpy(text + 1, t + 1, text[0]);
            b = str2numKor(text);
        } else if (right.p != nullptr) {
            b = ReadNumber(this, right.bytes(), frameBase);
        }
        if (compare == breakpoint::kLeftHasNoValue)
            holds = isNan(a) != 0;
        else if (isNan(a) || isNan(b))
            holds = compare == breakpoint::kNotEqual;
        else
            holds = BlockDebuggingHolds(compare, a < b ? -1 : a > b ? 1 : 0);
    }
    return holds ? n : 0;
}
