// model/blocks/BlockDebugging.cpp
// The block's answers to the source-level debugger: variable locations found in the
// block type's debug information, its connectors, the language's predefined globals and
// its dialog items; and breakpoints with an earliest time and a condition on two
// operands.
#include "model/blocks/BlockDebugging.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <unordered_map>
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

// A variable location record, found or built here, in this machine's byte order.
using VarLoc = std::vector<uint8_t>;

// A record built here for a name that the debug information does not hold.
void BuildRecord(VarLoc& out, ConstStr255Param name, uint8_t type, uint8_t storage, uint8_t connector, int32_t offset) {
    const int32_t size = name[0] + varloc::kFixedSize;
    out.assign(static_cast<size_t>(size), 0);
    uint8_t* r = out.data();
    PutWord(r, varloc::kSize, size);
    r[varloc::kType] = type;
    r[varloc::kClass] = storage;
    r[varloc::kConnector] = connector;
    PutWord(r, varloc::kOffset, offset);
    std::memcpy(r + varloc::kName, name, name[0] + 1u);
}

// The record named `name` among the `count` records from `at` in a scope chunk ending
// at `end`, copied into `out`; false when none matches. A record that does not fit ends
// the search.
bool FindInScope(const uint8_t* p, int32_t at, int32_t end, int32_t count, bool swapped, ConstStr255Param name,
                 VarLoc& out) {
    for (int32_t i = 0; i < count; ++i) {
        if (at > end - varloc::kName - 1) return false;
        const int32_t size = Word(p, at, swapped);
        if (size < varloc::kName + 1 || size > end - at || p[at + varloc::kName] > size - varloc::kName - 1)
            return false;
        if (EqualNamesNoMarks(p + at + varloc::kName, name)) {
            out.assign(p + at, p + at + size);
            if (swapped) {
                uint8_t* r = out.data();
                PutWord(r, varloc::kSize, size);
                for (int32_t k = 0; k < kVarLocDimCount; ++k)
                    PutWord(r, kVarLocDims + 4 * k, Word(r, kVarLocDims + 4 * k, true));
                PutWord(r, varloc::kOffset, Word(r, varloc::kOffset, true));
            }
            return true;
        }
        at += size;
    }
    return false;
}

// Steps 1 and 2: the locals of the function that holds the line, then the statics.
bool FromDebugInfo(Handle dbug, ConstStr255Param name, int32_t line, int32_t fileNumber, VarLoc& out) {
    int32_t statics, firstFunction, include;
    const bool swapped = CalcDBUGOffsets(dbug, &statics, &firstFunction, &include) != 0;
    if (firstFunction == 0) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(*dbug);
    for (int32_t at = firstFunction; at <= include - kScopeHead;) {
        const int32_t size = Word(p, at + 4, swapped);
        if (size < kScopeHead || size > include - at) break;
        if (line >= Word(p, at + kScopeFirst, swapped) && line <= Word(p, at + kScopeLast, swapped) &&
            Word(p, at + kScopeFile, swapped) == fileNumber) {
            if (FindInScope(p, at + kScopeHead, at + size, Word(p, at + kScopeCount, swapped), swapped, name, out))
                return true;
            break;
        }
        at += size;
    }
    // The 'STAT' chunk: `statics` is just past its tag and size.
    const int32_t stat = statics - kChunkHead;
    const int32_t size = Word(p, stat + 4, swapped);
    if (size < kScopeHead || size > firstFunction - stat) return false;
    return FindInScope(p, stat + kScopeHead, stat + size, Word(p, stat + kScopeCount, swapped), swapped, name, out);
}

// The language's predefined global of that name; null for none. Looked up by the name
// as EqualNamesNoMarks compares it, so that a condition weighed at every pass of a line
// does not go through all of them.
const globalStruct* PredefinedGlobalNamed(ConstStr255Param name) {
    const auto folded = [](const unsigned char* p, size_t n) {
        std::string key(n, '\0');
        for (size_t i = 0; i < n; ++i) key[i] = static_cast<char>(BaseLetter(p[i]));
        return key;
    };
    static const std::unordered_map<std::string, const globalStruct*> byName = [&] {
        std::unordered_map<std::string, const globalStruct*> map;
        for (const globalStruct* g = globalDefs; g->name != nullptr; ++g) {
            const size_t n = std::min<size_t>(std::strlen(g->name), 255);
            map.emplace(folded(reinterpret_cast<const unsigned char*>(g->name), n), g);
        }
        return map;
    }();
    const auto found = byName.find(folded(name + 1, name[0]));
    return found != byName.end() ? found->second : nullptr;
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

enum class Located { kYes, kNo, kUnknown };

// Where data handle 0's dialog items begin: its first word, the header's size.
int32_t DialogDataStart(CBlock& block) {
    Handle data = block.DataHandle(0);
    return data != nullptr && *data != nullptr && GetHandleSize(data) >= 4 ? Word(reinterpret_cast<uint8_t*>(*data), 0) : 0;
}

// Where `name` lives as seen from `line` of file `fileNumber`: the block type's debug
// information, its connectors, the predefined globals, its dialog items, in `steps` (1 to
// 4) of which it took as many as it needed. A resource that is not in memory is loaded
// where `mayLoad`; else the search gives up there (kUnknown).
Located SearchVariable(CBlock& block, ConstStr255Param name, int32_t line, int32_t fileNumber, VarLoc& out,
                       bool mayLoad, int& steps) {
    bool unknown = false;
    const auto resource = [&](VocabRes which) -> Handle {
        Handle h = block.itsVocab->Res(which);
        if (h == nullptr) return nullptr;
        if (*h == nullptr && !mayLoad) {
            unknown = true;
            return nullptr;
        }
        return Loaded(h);
    };
    steps = 1;
    if (Handle dbug = resource(kVocabDBUG))
        if (FromDebugInfo(dbug, name, line, fileNumber, out)) return Located::kYes;
    if (unknown) return Located::kUnknown;   // a local or static there would hide what follows

    // The block's connectors by name.
    steps = 2;
    if (Handle list = resource(kVocabCLST)) {
        const auto* p = reinterpret_cast<const uint8_t*>(*list);
        const int32_t size = GetHandleSize(list);
        for (int32_t at = 0, i = 0; at < size; ++i) {
            const int32_t length = p[at];
            if (length == 0 || at + 1 + length > size) break;
            if (i < block.numCons && EqualNamesNoMarks(p + at, name)) {
                BuildRecord(out, name, varloc::kReal, varloc::kConnectorValue, static_cast<uint8_t>(i), 0);
                return Located::kYes;
            }
            at += length + 2;
        }
    }
    if (unknown) return Located::kUnknown;

    // The language's predefined globals.
    steps = 3;
    if (const globalStruct* g = PredefinedGlobalNamed(name)) {
        const auto offset = static_cast<int32_t>(reinterpret_cast<const uint8_t*>(g->field) -
                                                 reinterpret_cast<const uint8_t*>(&globals));
        BuildRecord(out, name, static_cast<uint8_t>(g->type), varloc::kGlobal, 0, offset);
        return Located::kYes;
    }

    // The block's dialog items by message name; data offsets count from the start of
    // data handle 0, its header included.
    steps = 4;
    if (Handle msta = resource(kVocabMSTA)) {
        int32_t offset = DialogDataStart(block);
        const int16_t kind = GetMstaNameOffset(msta, name, nullptr, &offset, nullptr, nullptr);
        if (kind >= 0) {
            BuildRecord(out, name, ItemType(kind), varloc::kDialogItem, 0, offset);
            return Located::kYes;
        }
    }
    return unknown ? Located::kUnknown : Located::kNo;
}

// A resource as a search read it: none, or a copy of its bytes.
struct ReadBytes {
    bool present = false;
    std::vector<uint8_t> bytes;

    void Keep(Handle h) {
        present = h != nullptr && *h != nullptr;
        bytes.clear();
        if (present) bytes.assign(reinterpret_cast<const uint8_t*>(*h), reinterpret_cast<const uint8_t*>(*h) + GetHandleSize(h));
    }
    // Whether `h` reads as it did; one out of memory does not, whatever it holds.
    bool Same(Handle h) const {
        if (h == nullptr || !present) return h == nullptr && !present;
        return *h != nullptr && static_cast<size_t>(GetHandleSize(h)) == bytes.size() &&
               std::memcmp(*h, bytes.data(), bytes.size()) == 0;
    }
};

// What SearchVariable found for a name, with everything its steps read. A condition is
// weighed at every pass of its line, and the search reads the same bytes each time: where
// they are all the same, so is its answer.
struct Found {
    Str255 name;
    int32_t line = 0, fileNumber = 0;
    int steps = 0;           // 0: none kept here
    ReadBytes dbug, clst, msta;
    int32_t numCons = 0, dialogData = 0;
    Located located = Located::kNo;
    VarLoc record;

    bool Answers(CBlock& block, ConstStr255Param n, int32_t l, int32_t f) const {
        const CVocab& v = *block.itsVocab;
        return steps > 0 && line == l && fileNumber == f && std::memcmp(name, n, n[0] + 1u) == 0 &&
               dbug.Same(v.Res(kVocabDBUG)) &&
               (steps < 2 || (numCons == block.numCons && clst.Same(v.Res(kVocabCLST)))) &&
               (steps < 4 || (dialogData == DialogDataStart(block) && msta.Same(v.Res(kVocabMSTA))));
    }
    void Keep(CBlock& block, ConstStr255Param n, int32_t l, int32_t f, int s, Located answer, const VarLoc& r) {
        const CVocab& v = *block.itsVocab;
        std::memcpy(name, n, n[0] + 1u);
        line = l;
        fileNumber = f;
        steps = s;
        dbug.Keep(v.Res(kVocabDBUG));
        clst.Keep(s >= 2 ? v.Res(kVocabCLST) : nullptr);
        msta.Keep(s >= 4 ? v.Res(kVocabMSTA) : nullptr);
        numCons = block.numCons;
        dialogData = s >= 4 ? DialogDataStart(block) : 0;
        located = answer;
        if (answer == Located::kYes) record = r;
        else record.clear();
    }
};

// SearchVariable, answered from what the last searches found where it can be.
Located LocateVariable(CBlock& block, ConstStr255Param name, int32_t line, int32_t fileNumber, VarLoc& out,
                       bool mayLoad) {
    if (name == nullptr || name[0] == 0 || block.itsVocab == nullptr) return Located::kNo;
    static thread_local std::array<Found, 8> kept;
    static thread_local size_t next = 0;
    for (const Found& f : kept) {
        if (f.Answers(block, name, line, fileNumber)) {
            out = f.record;
            return f.located;
        }
    }
    int steps = 0;
    const Located located = SearchVariable(block, name, line, fileNumber, out, mayLoad, steps);
    if (located != Located::kUnknown) {
        kept[next].Keep(block, name, line, fileNumber, steps, located, out);
        next = (next + 1) % kept.size();
    }
    return located;
}

// A literal operand (up to 63 characters) as a number. The last one read is kept: a
// condition is weighed at every pass of its line.
double LiteralNumber(const uint8_t* literal) {
    static thread_local Str255 last = {0};
    static thread_local double value = DOUBLENANU;   // what the empty text reads as
    const uint8_t length = std::min<uint8_t>(literal[0], 63);
    if (last[0] != length || std::memcmp(last + 1, literal + 1, length) != 0) {
        Str255 text;   // str2numKor writes into its text
        text[0] = length;
        std::memcpy(text + 1, literal + 1, length);
        last[0] = length;
        std::memcpy(last + 1, literal + 1, length);
        value = str2numKor(text);
    }
    return value;
}

// What a breakpoint says of code at its line now.
enum class Weight { kStop, kGoOn, kUnknown };

// Weighs the enabled breakpoint `bp` on `line` of `block`'s code, with the frame at
// `frameBase`: its earliest time, then its condition on two operands. An operand that
// cannot be found stops the code; one that cannot be found without loading a resource,
// where `mayLoad` is false, leaves the answer unknown.
Weight WeighBreakPoint(CBlock& block, const uint8_t* bp, int32_t line, int32_t fileNumber, int32_t frameBase,
                       bool mayLoad) {
    double earliest;
    std::memcpy(&earliest, bp + breakpoint::kEarliest, 8);
    if (!isNan(earliest) && globals.CURRENTTIME < earliest) return Weight::kGoOn;

    const uint8_t compare = bp[breakpoint::kCompare];
    if (compare == breakpoint::kNoCondition) return Weight::kStop;

    // The operands are located at each test, LocateVariable answering from an earlier
    // search only where all it read is unchanged. The records' room is kept from one test
    // to the next.
    static thread_local VarLoc left, right;
    switch (LocateVariable(block, bp + breakpoint::kLeft, line, fileNumber, left, mayLoad)) {
    case Located::kYes: break;
    case Located::kNo: return Weight::kStop;
    case Located::kUnknown: return Weight::kUnknown;
    }
    const bool literal = bp[breakpoint::kRightKind] == breakpoint::kRightIsLiteral;
    bool rightFound = false;
    if (!literal) {
        const Located r = LocateVariable(block, bp + breakpoint::kRightVariable, line, fileNumber, right, mayLoad);
        if (r == Located::kUnknown) return Weight::kUnknown;
        rightFound = r == Located::kYes;
    }

    bool holds;
    if (IsText(left[varloc::kType])) {
        Str255 a, b = {0};
        ReadScalarText(&block, left.data(), frameBase, a);
        if (literal) {
            const uint8_t* text = bp + breakpoint::kRightLiteral;
            b[0] = std::min<uint8_t>(text[0], 63);
            std::memcpy(b + 1, text + 1, b[0]);
        } else if (rightFound) {
            ReadScalarText(&block, right.data(), frameBase, b);
        }
        holds = compare == breakpoint::kLeftHasNoValue ? a[0] == 0 : BlockDebuggingHolds(compare, IUCompPString(a, b, nullptr));
    } else {
        const double a = ReadNumber(&block, left.data(), frameBase);
        double b = 0;
        if (literal) {
            b = LiteralNumber(bp + breakpoint::kRightLiteral);
        } else if (rightFound) {
            b = ReadNumber(&block, right.data(), frameBase);
        }
        if (compare == breakpoint::kLeftHasNoValue)
            holds = isNan(a) != 0;
        else if (isNan(a) || isNan(b))
            holds = compare == breakpoint::kNotEqual;
        else
            holds = BlockDebuggingHolds(compare, a < b ? -1 : a > b ? 1 : 0);
    }
    return holds ? Weight::kStop : Weight::kGoOn;
}

}  // namespace

Ptr CBlock::GetVarLocFromName(ConstStr255Param name, int32_t line, int32_t fileNumber) {
    VarLoc found;
    if (LocateVariable(*this, name, line, fileNumber, found, true) != Located::kYes) return nullptr;
    Ptr p = NewPtrClear(static_cast<int32_t>(found.size()));
    FailNIL(p);
    std::memcpy(p, found.data(), found.size());
    return p;
}

// The first breakpoint on this block's line in its model's list, and its number in `n`;
// null for none.
const uint8_t* CBlock::BreakPointOn(int32_t line, int32_t fileNumber, int32_t& n) const {
    CWorkSht* top = itsWorkSht != nullptr ? itsWorkSht->TopWorkSht() : nullptr;
    CObject* doc = top != nullptr ? reinterpret_cast<CObject*>(top->modelDoc) : nullptr;
    CBreakPointList* list = TheModelDocuments().BreakpointsOf(doc, false);
    if (list == nullptr) return nullptr;
    for (int32_t i = 1; i <= list->Count(); ++i) {
        const auto* r = reinterpret_cast<const uint8_t*>(*list->Record(i));
        if (Word(r, breakpoint::kBlock) == globalIndex && Word(r, breakpoint::kLine) == line &&
            Word(r, breakpoint::kFile) == fileNumber) {
            n = i;
            return r;
        }
    }
    return nullptr;
}

int32_t CBlock::LineIsBreakPoint(int32_t line, int32_t fileNumber, Boolean evaluate, int32_t frameBase) {
    int32_t n = 0;
    const uint8_t* bp = BreakPointOn(line, fileNumber, n);
    if (bp == nullptr) return 0;
    if (bp[breakpoint::kEnabled] == 0) return -n;
    if (!evaluate) return n;
    return WeighBreakPoint(*this, bp, line, fileNumber, frameBase, true) == Weight::kGoOn ? 0 : n;
}

bool CBlock::BreakPointLetsPass(int32_t line, int32_t fileNumber, int32_t frameBase) noexcept {
    try {
        int32_t n = 0;
        const uint8_t* bp = BreakPointOn(line, fileNumber, n);
        return bp == nullptr || bp[breakpoint::kEnabled] == 0 ||
               WeighBreakPoint(*this, bp, line, fileNumber, frameBase, false) == Weight::kGoOn;
    } catch (...) {
        return false;   // the whole way weighs it again, and meets the failure there
    }
}
