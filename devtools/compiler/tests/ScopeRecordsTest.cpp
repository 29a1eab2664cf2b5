// devtools/compiler/tests/ScopeRecordsTest.cpp
#include "devtools/compiler/ScopeRecords.h"
#include "devtools/compiler/tests/CompilerTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vorl::test {
namespace {

// Reads the chunks of debugData back.
struct VarLocRead {
    std::string name;
    uint8_t type, handle, kind, dims;
    std::vector<uint32_t> words;
    int32_t address;
};
// One chunk: the lines it covers, its name and its variables. Chunks of static variables have -1
// for both lines.
struct ScopeRead {
    std::string tag;
    int32_t first, last, include;
    std::string name;
    std::vector<VarLocRead> vars;
};

// The lowest byte comes first: 01 02 00 00 is 513. The top byte is cast before the shift because a
// value of 128 or more would not fit in an int once moved up by 24 bits.
uint32_t Get32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

std::vector<ScopeRead> ReadScopes(const std::vector<uint8_t>& d) {
    std::vector<ScopeRead> out;
    size_t at = 0;
    // Goes on only while a whole header of 88 bytes is left; a shorter rest is caught by the check
    // of at after the loop.
    while (at + 88 <= d.size()) {
        ScopeRead s;
        const uint32_t tag = Get32(d, at);
        // The tag is a number with its first letter in the highest byte, so in the data the
        // letters lie in reverse order.
        s.tag = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag)};
        const uint32_t length = Get32(d, at + 4);
        s.first = static_cast<int32_t>(Get32(d, at + 8));
        s.last = static_cast<int32_t>(Get32(d, at + 12));
        s.include = static_cast<int32_t>(Get32(d, at + 16));
        s.name.assign(reinterpret_cast<const char*>(&d[at + 21]), d[at + 20]);
        const uint32_t count = Get32(d, at + 84);
        size_t v = at + 88;
        for (uint32_t i = 0; i < count; ++i) {
            VarLocRead r;
            r.type = d[v + 4];
            r.handle = d[v + 5];
            r.kind = d[v + 6];
            r.dims = d[v + 7];
            for (int w = 0; w < 5; ++w) r.words.push_back(Get32(d, v + 8 + 4 * w));
            r.address = static_cast<int32_t>(Get32(d, v + 28));
            r.name.assign(reinterpret_cast<const char*>(&d[v + 33]), d[v + 32]);
            // The fixed part and the length byte take 33 bytes, and the record is filled up to an
            // even size: "Alpha" needs 33 + 5 = 38 exactly, "zeta" needs 37 and gets 38.
            EXPECT_EQ(Get32(d, v), (r.name.size() & ~size_t{1}) + 34) << r.name;
            s.vars.push_back(r);
            // Follows the length stored in the record, as a reader of the data would.
            v += Get32(d, v);
        }
        EXPECT_EQ(v - at, length) << "the chunk length covers its records";
        out.push_back(s);
        at += length;
    }
    EXPECT_EQ(at, d.size());
    return out;
}

TEST(ScopeRecords, StaticAndLocalRecords) {
    WithMessages messages;
    debuggingVorl = true;
    // Runs when the handler's one assignment is reduced and marks two globals as used, so that
    // they must turn up in the handler's chunk beside its own variables.
    SetSemanticAction(ASSIGN, [](SemRec* node) {
        findsym("zeta")->used = 1;
        findsym("GLOBAL0")->used = 1;
        return node;
    });
    bool ok = Compile("REAL zeta; INTEGER Alpha[3][4]; REAL dyn[];\r"
                      "ON simulate\r{ REAL z; STRING y;\r x = 1;\r}\r");
    // The action and the flag are put back before the ASSERT, which would leave the test at once
    // on a failed compile.
    SetSemanticAction(ASSIGN, nullptr);
    debuggingVorl = false;
    ASSERT_TRUE(ok) << gCompileError.number;
    std::vector<ScopeRead> scopes = ReadScopes(debugData);
    ASSERT_EQ(scopes.size(), 2u);

    const ScopeRead& stat = scopes[0];
    EXPECT_EQ(stat.tag, "STAT");
    EXPECT_EQ(stat.first, -1);
    EXPECT_EQ(stat.last, -1);
    EXPECT_EQ(stat.name, "");
    ASSERT_EQ(stat.vars.size(), 3u);
    EXPECT_EQ(stat.vars[0].name, "Alpha");   // sorted without regard to case
    EXPECT_EQ(stat.vars[0].kind, 2);
    EXPECT_EQ(stat.vars[0].dims, 2);
    EXPECT_EQ(stat.vars[0].words, (std::vector<uint32_t>{4, 3, 0, 0, 0}));   // innermost first
    // zeta at 28 takes 8 bytes and Alpha follows at 36. The open array dyn is reached through a
    // handle and lies at 20, below both, although it is declared last.
    EXPECT_EQ(stat.vars[0].address, 8 + 28);
    EXPECT_EQ(stat.vars[1].name, "dyn");
    EXPECT_EQ(stat.vars[1].handle, 1);
    EXPECT_EQ(stat.vars[1].address, 20);
    EXPECT_EQ(stat.vars[2].name, "zeta");
    EXPECT_EQ(stat.vars[2].address, 28);

    const ScopeRead& locl = scopes[1];
    EXPECT_EQ(locl.tag, "LOCL");
    EXPECT_EQ(locl.first, 2);
    EXPECT_EQ(locl.last, 5);
    EXPECT_EQ(locl.name, "SIMULATE");
    std::vector<std::string> names;
    for (const VarLocRead& v : locl.vars) names.push_back(v.name + ":" + std::to_string(v.kind));
    // Kind 1 marks the handler's own variables, 2 the static one and 4 the predefined global. All
    // are sorted together by name, and zeta is listed here as well as in the static chunk.
    EXPECT_EQ(names, (std::vector<std::string>{"GLOBAL0:4", "y:1", "z:1", "zeta:2"}));
    // Locals lie below 0 in the order of declaration: z takes 8 bytes and ends up at -8, and y
    // takes 256 more, which gives -264.
    EXPECT_EQ(locl.vars[1].address, -264);
    EXPECT_EQ(locl.vars[2].address, -8);
    EXPECT_EQ(findsym("zeta")->used, 0) << "the used marks are cleared";
}

TEST(ScopeRecords, NamesCompareWithoutCaseOrMarks) {
    Symbol a{}, b{};
    struct Case { const char* x; const char* y; bool before; };
    // The result is true only if the first name comes strictly before, so names that differ in
    // case alone give false, as a sort needs. The last literal is split because the a would
    // otherwise be read as one more hex digit.
    const Case cases[] = {{"abc", "ABD", true}, {"ABD", "abc", false}, {"ab", "abc", true},
                          {"abc", "ABC", false}, {"\x8E" "a", "eb", true}};   // é sorts as e
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        std::strcpy(a.name, c.x);
        std::strcpy(b.name, c.y);
        EXPECT_EQ(compareVarNames(&a, &b), c.before);
    }
}

}  // namespace
}  // namespace vorl::test
