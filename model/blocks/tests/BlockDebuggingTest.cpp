// model/blocks/tests/BlockDebuggingTest.cpp
// The debugger's questions to a block: where a named variable lives (debug information
// first, then connectors, predefined globals and dialog items), and whether a line's
// breakpoint stops now (its earliest time, its condition, its enabled flag).
#include "model/blocks/BlockDebugging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "blockcall/GlobalsRecord.h"
#include "blockcall/math/RealValues.h"
#include "model/blocks/CBreakPointList.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "model/worksheet/ModelDocuments.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"

namespace {

using namespace blocktest;
using Bytes = std::vector<uint8_t>;

void BlockDebuggingWord(Bytes& b, int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

// A location record as the compiler stores it.
Bytes Loc(const std::string& name, uint8_t type, uint8_t storage, int32_t offset) {
    Bytes r;
    BlockDebuggingWord(r, static_cast<int32_t>((name.size() & ~size_t{1}) + 34));
    r.push_back(type);
    r.push_back(0);
    r.push_back(storage);
    r.push_back(0);
    for (int i = 0; i < 5; ++i) BlockDebuggingWord(r, 0);
    BlockDebuggingWord(r, offset);
    r.push_back(static_cast<uint8_t>(name.size()));
    r.insert(r.end(), name.begin(), name.end());
    r.resize((name.size() & ~size_t{1}) + 34, 0);
    return r;
}

Bytes Scope(uint32_t tag, int32_t first, int32_t last, int32_t file, const std::vector<Bytes>& records) {
    Bytes c;
    BlockDebuggingWord(c, static_cast<int32_t>(tag));
    BlockDebuggingWord(c, 0);
    BlockDebuggingWord(c, first);
    BlockDebuggingWord(c, last);
    BlockDebuggingWord(c, file);
    c.resize(c.size() + 64, 0);
    BlockDebuggingWord(c, static_cast<int32_t>(records.size()));
    for (const Bytes& r : records) c.insert(c.end(), r.begin(), r.end());
    const int32_t size = static_cast<int32_t>(c.size());
    std::memcpy(c.data() + 4, &size, 4);
    return c;
}

// One breakpoint record of the model's list.
struct Breakpoint {
    int32_t block = 3, line = 12, file = 0;
    uint8_t enabled = 1, compare = breakpoint::kLess, rightKind = breakpoint::kRightIsLiteral;
    std::string left = "total", rightVariable, rightLiteral = "5";
    double earliest = runtime::NoValue();
};

Bytes List(const std::vector<Breakpoint>& bps) {
    Bytes b;
    BlockDebuggingWord(b, 'BRKP');
    BlockDebuggingWord(b, 4);
    BlockDebuggingWord(b, static_cast<int32_t>(bps.size()));
    for (const Breakpoint& p : bps) {
        BlockDebuggingWord(b, breakpoint::kMinimumSize);
        Bytes r(breakpoint::kMinimumSize, 0);
        std::memcpy(&r[breakpoint::kBlock], &p.block, 4);
        std::memcpy(&r[breakpoint::kLine], &p.line, 4);
        std::memcpy(&r[breakpoint::kFile], &p.file, 4);
        r[breakpoint::kEnabled] = p.enabled;
        r[breakpoint::kCompare] = p.compare;
        r[breakpoint::kRightKind] = p.rightKind;
        auto put = [&](int32_t at, const std::string& s) {
            r[at] = static_cast<uint8_t>(s.size());
            std::memcpy(&r[at + 1], s.data(), s.size());
        };
        put(breakpoint::kLeft, p.left);
        put(breakpoint::kRightVariable, p.rightVariable);
        put(breakpoint::kRightLiteral, p.rightLiteral);
        std::memcpy(&r[breakpoint::kEarliest], &p.earliest, 8);
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

struct Documents : ModelDocuments {
    CBreakPointList* BreakpointsOf(CObject*, Boolean) override { return list.get(); }
    // The list holds the records of a 'BRKP' chunk's bytes.
    void Fill(const Bytes& chunk) {
        list->DisposeItems();
        for (size_t at = breakpoint::kListHead + 4; at + breakpoint::kMinimumSize <= chunk.size();
             at += 4 + breakpoint::kMinimumSize) {
            Handle h = NewHandle(breakpoint::kMinimumSize);
            std::memcpy(*h, &chunk[at], breakpoint::kMinimumSize);
            list->AppendRecord(h);
        }
    }
    std::shared_ptr<CBreakPointList> list = NewModelBreakpoints();
};

class BlockDebugging : public BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        AddType({.name = "Probe", .cons = {{0, 15}, {1, 15}}, .items = {{5, 1, "level"}, {2, 2, "on"}}});
        // Debug information: lines 10-20 of the block's own source hold a function with
        // the local "tally"; the statics are "total" (over the number field) and "level".
        Bytes dbug;
        BlockDebuggingWord(dbug, 'LINE');
        BlockDebuggingWord(dbug, 24);
        dbug.resize(24, 0);
        const int32_t header = 12 + 8 * 1 + 4 * 2;   // one variable, two connectors
        const Bytes stat = Scope('STAT', -1, -1, 0, {Loc("total", 6, 2, header)});
        const Bytes locl = Scope('LOCL', 10, 20, 0, {Loc("tally", 3, 1, 8)});
        dbug.insert(dbug.end(), stat.begin(), stat.end());
        dbug.insert(dbug.end(), locl.begin(), locl.end());
        lib_.Add('DBUG', "Probe", dbug);
        lib_.Add('CLST', "Probe", Bytes{5, 'l', 'e', 'v', 'e', 'l', 0, 3, 'o', 'u', 't', 0});
        Read();
        block_ = Place("Probe");
        block_->globalIndex = 3;
        SetModelDocuments(documents_);
    }
    void TearDown() override {
        ResetModelDocuments();
        BlockFixture::TearDown();
    }
    void SetTotal(double v) {
        const int32_t header = 12 + 8 + 8;
        std::memcpy(*block_->DataHandle(0) + header, &v, 8);
    }
    // What LineIsBreakPoint says; evaluated, the short way's weighing must agree with it.
    int32_t Stops(const std::vector<Breakpoint>& list, int32_t line = 12, Boolean evaluate = true, int32_t frame = 0) {
        documents_.Fill(List(list));
        const int32_t stops = block_->LineIsBreakPoint(line, 0, evaluate, frame);
        if (evaluate) EXPECT_EQ(block_->BreakPointLetsPass(line, 0, frame), stops <= 0) << "weighed in place";
        return stops;
    }
    Documents documents_;
    CBlock* block_ = nullptr;
};

TEST_F(BlockDebugging, NamesAreFoundInTheirOrder) {
    ASSERT_NE(block_->itsVocab->Res(kVocabDBUG), nullptr);
    struct Case { std::string name; int32_t line; uint8_t type, storage, connector; int32_t offset, size; };
    const int32_t header = 12 + 8 + 8;
    const Case cases[] = {
        {"TALLY", 15, 3, varloc::kLocal, 0, 8, 38},            // the function's local, copied whole
        {"total", 15, 6, varloc::kStatic, 0, header, 38},
        {"level", 15, 6, varloc::kConnectorValue, 0, 0, 40},   // the connector before the item
        {"out", 15, 6, varloc::kConnectorValue, 1, 0, 38},
        {"currenttime", 15, 6, varloc::kGlobal, 0, 0xB8, 46},
        {"on", 15, 2, varloc::kDialogItem, 0, header + 8, 37},   // after the number field's 8 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Str255 name;
        name[0] = static_cast<unsigned char>(c.name.size());
        std::memcpy(name + 1, c.name.data(), c.name.size());
        Ptr loc = block_->GetVarLocFromName(name, c.line, 0);
        ASSERT_NE(loc, nullptr);
        const auto* r = reinterpret_cast<const uint8_t*>(loc);
        int32_t size, offset;
        std::memcpy(&size, r, 4);
        std::memcpy(&offset, r + varloc::kOffset, 4);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(r[varloc::kType], c.type);
        EXPECT_EQ(r[varloc::kClass], c.storage);
        EXPECT_EQ(r[varloc::kConnector], c.connector);
        EXPECT_EQ(offset, c.offset);
        DisposePtr(loc);
    }
    // The local is not seen from a line outside its function; an unknown name is none.
    EXPECT_EQ(block_->GetVarLocFromName(PStr("tally"), 30, 0), nullptr);
    EXPECT_EQ(block_->GetVarLocFromName(PStr("tally"), 15, 1), nullptr);
    EXPECT_EQ(block_->GetVarLocFromName(PStr("nothing"), 15, 0), nullptr);
}

// A condition's operands are looked for at every pass; a name is found again wherever
// what it was found in changes: the debug information, the connectors, the dialog data.
TEST_F(BlockDebugging, ANameIsFoundAgainWhenWhatItWasFoundInChanges) {
    const auto storage = [&](const char* name) -> int {
        Ptr loc = block_->GetVarLocFromName(PStr(name), 15, 0);
        if (loc == nullptr) return -1;
        const int storage = reinterpret_cast<const uint8_t*>(loc)[varloc::kClass];
        DisposePtr(loc);
        return storage;
    };
    const auto offset = [&](const char* name) {
        Ptr loc = block_->GetVarLocFromName(PStr(name), 15, 0);
        int32_t at = -1;
        if (loc != nullptr) std::memcpy(&at, loc + varloc::kOffset, 4);
        DisposePtr(loc);
        return at;
    };
    // The local renamed in place, its size the same.
    Handle dbug = block_->itsVocab->Res(kVocabDBUG);
    EXPECT_EQ(storage("tally"), varloc::kLocal);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(*dbug);
    uint8_t* name = std::search(bytes, bytes + GetHandleSize(dbug), std::begin("tally"), std::end("tally") - 1);
    ASSERT_NE(name, bytes + GetHandleSize(dbug));
    name[1] = 'o';
    EXPECT_EQ(storage("tally"), -1);
    EXPECT_EQ(storage("tolly"), varloc::kLocal);
    name[1] = 'a';
    EXPECT_EQ(storage("tally"), varloc::kLocal);

    // A connector no longer counted.
    EXPECT_EQ(storage("out"), varloc::kConnectorValue);
    const int16_t connectors = block_->numCons;
    block_->numCons = 1;
    EXPECT_EQ(storage("out"), -1);
    block_->numCons = connectors;
    EXPECT_EQ(storage("out"), varloc::kConnectorValue);

    // The dialog data moved by a longer header.
    Handle data = block_->DataHandle(0);
    int32_t header;
    std::memcpy(&header, *data, 4);
    const int32_t before = offset("on");
    const int32_t longer = header + 16;
    std::memcpy(*data, &longer, 4);
    EXPECT_EQ(offset("on"), before + 16);
    std::memcpy(*data, &header, 4);
    EXPECT_EQ(offset("on"), before);
}

TEST_F(BlockDebugging, BreakpointsStopByTimeConditionAndEnabledFlag) {
    Breakpoint other, bp;
    other.block = 4;   // another block's breakpoint on the same line is not this one's
    SetTotal(3);
    EXPECT_EQ(Stops({other, bp}), 2) << "3 < 5";
    EXPECT_EQ(Stops({bp}, 13), 0) << "no breakpoint on the line";
    SetTotal(7);
    EXPECT_EQ(Stops({bp}), 0);
    EXPECT_EQ(Stops({bp}, 12, false), 1) << "without evaluating, the breakpoint is reported";

    Breakpoint off = bp;
    off.enabled = 0;
    EXPECT_EQ(Stops({other, off}), -2) << "disabled: -n even when evaluated";

    SetTotal(runtime::NoValue());
    EXPECT_EQ(Stops({bp}), 0) << "NoValue is not less than anything";
    Breakpoint notEqual = bp;
    notEqual.compare = breakpoint::kNotEqual;
    EXPECT_EQ(Stops({notEqual}), 1);
    Breakpoint noValue = bp;
    noValue.compare = breakpoint::kLeftHasNoValue;
    EXPECT_EQ(Stops({noValue}), 1);

    Breakpoint later = bp;
    later.earliest = 10;
    SetTotal(3);
    globals.CURRENTTIME = 9.5;
    EXPECT_EQ(Stops({later}), 0) << "before its earliest time";
    globals.CURRENTTIME = 10;
    EXPECT_EQ(Stops({later}), 1);

    Breakpoint unknown = bp;
    unknown.left = "nothing";
    SetTotal(7);
    EXPECT_EQ(Stops({unknown}), 1) << "an operand that names nothing: the condition holds";
}

TEST_F(BlockDebugging, ABreakpointWithoutAnOperatorStopsWhateverItsOperands) {
    // What the condition dialog stores when a left variable is chosen and OK pressed:
    // operator 0 with a left operand, with or without a right one.
    struct Case { const char* what; std::string left, rightLiteral; uint8_t rightKind; double total; };
    const Case cases[] = {
        {"left only", "total", "", 0, 7},
        {"left and a constant that would not hold", "total", "5", breakpoint::kRightIsLiteral, 7},
        {"a text left operand", "on", "", 0, 7},
        {"left NoValue", "total", "", 0, runtime::NoValue()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Breakpoint bp;
        bp.compare = 0;
        bp.left = c.left;
        bp.rightLiteral = c.rightLiteral;
        bp.rightKind = c.rightKind;
        SetTotal(c.total);
        EXPECT_EQ(Stops({bp}), 1);
    }
    // The earliest time still applies to a breakpoint without an operator.
    Breakpoint later;
    later.compare = 0;
    later.earliest = 10;
    globals.CURRENTTIME = 9;
    EXPECT_EQ(Stops({later}), 0);
    globals.CURRENTTIME = 10;
    EXPECT_EQ(Stops({later}), 1);
}

TEST_F(BlockDebugging, OperandsAreReadFromTheFrameAndFromOtherVariables) {
    void* frame = arena::Allocate(32, true);
    const int32_t tally = 4;
    std::memcpy(static_cast<uint8_t*>(frame) + 8, &tally, 4);
    Breakpoint bp;
    bp.left = "tally";
    bp.compare = breakpoint::kEqual;
    bp.rightLiteral = "4,0";
    EXPECT_EQ(Stops({bp}, 12, true, static_cast<int32_t>(arena::AddressOf(frame))), 1);
    EXPECT_EQ(Stops({bp}, 12, true, 0), 0) << "without a frame a local reads 0";

    // A variable on the right: the static "total" against the local.
    bp.rightKind = 0;
    bp.rightVariable = "TOTAL";
    bp.compare = breakpoint::kGreater;
    SetTotal(2);
    EXPECT_EQ(Stops({bp}, 12, true, static_cast<int32_t>(arena::AddressOf(frame))), 1);
    SetTotal(6);
    EXPECT_EQ(Stops({bp}, 12, true, static_cast<int32_t>(arena::AddressOf(frame))), 0);
    arena::Free(frame);
}

TEST_F(BlockDebugging, ABreakpointIsWeighedInPlaceOnlyWithItsResourcesInMemory) {
    // total < 5 does not hold; CURRENTTIME > 1 does; the connector "out" > 100 does not.
    // Each name is looked for in the debug information first, so none is weighed in place
    // while that is out of memory.
    Breakpoint bp, global, connector;
    global.left = "CURRENTTIME";
    global.compare = breakpoint::kGreater;
    global.rightLiteral = "1";
    connector.left = "out";
    connector.compare = breakpoint::kGreater;
    connector.rightLiteral = "100";
    globals.CURRENTTIME = 2;
    SetTotal(7);
    Handle dbug = block_->itsVocab->Res(kVocabDBUG);
    ASSERT_NE(dbug, nullptr);
    for (const Breakpoint& b : {bp, global, connector}) {
        SCOPED_TRACE(b.left);
        documents_.Fill(List({b}));
        const bool passes = block_->LineIsBreakPoint(12, 0, true, 0) <= 0;   // loads what it reads
        EXPECT_EQ(passes, b.left != "CURRENTTIME");
        EXPECT_EQ(block_->BreakPointLetsPass(12, 0, 0), passes);
        EmptyHandle(dbug);
        EXPECT_FALSE(block_->BreakPointLetsPass(12, 0, 0)) << "not known without loading";
        EXPECT_EQ(*dbug, nullptr) << "the short way loads nothing";
        EXPECT_EQ(block_->LineIsBreakPoint(12, 0, true, 0) <= 0, passes) << "the whole way loads and weighs";
        EXPECT_NE(*dbug, nullptr);
    }
    // Without a breakpoint on the line, or with a disabled one, code passes whatever is loaded.
    EmptyHandle(dbug);
    Breakpoint off = bp;
    off.enabled = 0;
    documents_.Fill(List({off}));
    EXPECT_TRUE(block_->BreakPointLetsPass(12, 0, 0));
    EXPECT_TRUE(block_->BreakPointLetsPass(13, 0, 0));
}

}  // namespace
