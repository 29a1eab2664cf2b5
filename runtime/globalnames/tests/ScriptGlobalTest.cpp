// runtime/globalnames/tests/ScriptGlobalTest.cpp
// Reading and writing the numbered user globals by name, with values as text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "blockcall/GlobalsRecord.h"
#include "runtime/globalnames/ScriptGlobal.h"
#include "toolbox/text/PascalStrings.h"

namespace {

// Checks scriptGlobal and strictScriptGlobal from both sides: a value placed in the record is read
// back by name, and a value written by name is looked up in its field. PText carries names and
// values as Pascal strings and is also the buffer that a read overwrites. The fixture's Read and
// Write wrap the lenient function, while the last test calls the strict one directly. Where
// nothing may change, the whole record is compared with a copy taken before.
struct PText {
    Str255 s;
    // Takes texts of at most 255 characters, since the length must fit the first byte; the
    // characters start at s[1].
    explicit PText(const std::string& t) {
        s[0] = static_cast<unsigned char>(t.size());
        std::memcpy(s + 1, t.data(), t.size());
    }
    std::string Text() const { return FromPascal(s); }
};

class ScriptGlobalTest : public testing::Test {
protected:
    // The record is one global shared by the tests, which write to it, so it is set up anew before
    // each of them.
    void SetUp() override { InitGlobals(); }
    // Reads `name` with `value` as the buffer's starting text.
    static std::string Read(const std::string& name, const std::string& value = "", int32_t* result = nullptr) {
        // One buffer serves both ways: its text goes in as the starting value and is what remains
        // when the call stores nothing there.
        PText v(value);
        const int32_t r = scriptGlobal(0, PText(name).s, v.s);
        if (result) *result = r;
        return v.Text();
    }
    static int32_t Write(const std::string& name, const std::string& value) {
        PText v(value);
        return scriptGlobal(1, PText(name).s, v.s);
    }
};

// Covers numbers past a family's first run, where the index starts again. SYSGLOBALINT25 passes
// two runs of 10, leaving 5, and so reads SYSGLOBALINT20_29[5].
TEST_F(ScriptGlobalTest, EachFamilyReachesItsPlaceInTheRecord) {
    globals.GLOBALINT0_9[3] = -42;
    globals.GLOBAL10_19[5] = 2.5;
    globals.SYSGLOBALINT20_29[5] = 77;
    globals.SYSGLOBAL10_19[9] = 0.125;
    globals.ZRDGLOBALINT0_8[8] = 9;
    // The leading octal escape is the Pascal length byte, so 4 bytes are copied for three
    // characters and the literal's closing zero is left out.
    std::memcpy(globals.ZRDGLOBALSTR0_6[6], "\3abc", 4);
    std::memcpy(globals.SYSGLOBALSTR0_9[0], "\2hi", 3);
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"GLOBALINT3", "-42"},    {"gLoBaLiNt3", "-42"},  {"GLOBAL15", "2.5"},
        {"SYSGLOBALINT25", "77"}, {"sysglobal19", "0.125"}, {"ZRDGLOBALINT8", "9"},
        {"ZRDGLOBALSTR6", "abc"}, {"SysGlobalStr0", "hi"},  {"GLOBAL0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t result = 0;
        EXPECT_EQ(Read(c.name, "", &result), c.text);
        EXPECT_EQ(result, 1);
    }
}

TEST_F(ScriptGlobalTest, WritesStoreTheConvertedValue) {
    EXPECT_EQ(Write("globalint9", "123"), 1);
    EXPECT_EQ(globals.GLOBALINT0_9[9], 123);
    EXPECT_EQ(Write("SYSGLOBALINT12", "-7"), 1);
    EXPECT_EQ(globals.SYSGLOBALINT10_19[2], -7);
    EXPECT_EQ(Write("GLOBAL19", "1.5e3"), 1);
    EXPECT_EQ(globals.GLOBAL10_19[9], 1500.0);
    EXPECT_EQ(Write("ZRDGLOBAL0", "0.1"), 1);
    // Copied out because ZRDGLOBAL0 starts at 0x266A, which is no multiple of 8, and EXPECT_EQ
    // would bind a reference to it.
    double zrd;
    std::memcpy(&zrd, &globals.ZRDGLOBAL0_6[0], 8);
    EXPECT_EQ(zrd, 0.1);
    EXPECT_EQ(Read("ZRDGLOBAL0"), "0.1");
    EXPECT_EQ(Write("GLOBALSTR9", "last"), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(globals.GLOBALSTR0_9[9] + 1), globals.GLOBALSTR0_9[9][0]), "last");
    EXPECT_EQ(uint32_t{globals.T1[0].target}, SlotTarget(1156));   // the table after it is intact (packed)
}

TEST_F(ScriptGlobalTest, NumbersOutOfRangeMatchNothingButBelongToTheFamily) {
    // Comparing all bytes of the record also catches a stray write into a field that no
    // expectation names.
    static unsigned char before[sizeof(globRec)];
    std::memcpy(before, &globals, sizeof before);
    struct Case {
        const char* name;
        const char* value;
        const char* read;   // what a read leaves in the buffer
    };
    // These numbers lie just outside their families. A long or real read still converts the
    // buffer's own text, so "0012" becomes 12 and comes back as "12", while a string read leaves
    // the buffer alone.
    const Case cases[] = {
        {"ZRDGLOBALSTR7", "keep", "keep"},
        {"GLOBALINT10", "0012", "12"},
        {"SYSGLOBAL20", "2.50", "2.5"},
        {"GLOBAL-1", "7", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t result = 0;
        EXPECT_EQ(Read(c.name, c.value, &result), c.read);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Write(c.name, c.value), 1);
    }
    EXPECT_EQ(std::memcmp(before, &globals, sizeof before), 0);
}

TEST_F(ScriptGlobalTest, OtherNamesAreNotGlobals) {
    for (const char* name : {"CURRENTTIME", "MAXATTRIBS", "ZRDSTARTDATE", "GLOBE1", "x"}) {
        SCOPED_TRACE(name);
        // Starts at a value other than the expected 0, so the 0 must come from the call.
        int32_t result = -1;
        EXPECT_EQ(Read(name, "untouched", &result), "untouched");
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Write(name, "1"), 0);
    }
}

// Another program's names and texts are taken only whole: a name that merely starts like
// a family, a number beyond it or text that is no number of the global's kind changes nothing
// (the same names from block code keep their old reading, above).
TEST_F(ScriptGlobalTest, FromAnotherProgramOnlyWholeNamesAndNumbersAreTaken) {
    struct Case {
        const char* name;
        const char* value;
        int32_t result;
    };
    // Blanks around a number are dropped, but a string global keeps them. GLOBAL03 is number 3, as
    // leading zeros do not change the value.
    const Case taken[] = {
        {"GLOBALINT1", " 42\r\n", 1},   {"globalint2", "-2147483648", 1}, {"GLOBAL19", "1.5e3", 1},
        {"SYSGLOBALINT29", "+7", 1},     {"ZRDGLOBALSTR6", " as sent ", 1}, {"GLOBAL03", "3", 1},
    };
    for (const Case& c : taken) {
        SCOPED_TRACE(c.name);
        PText v(c.value);
        EXPECT_EQ(strictScriptGlobal(1, PText(c.name).s, v.s), c.result);
    }
    // Copies: the record is packed, and a reference to a field may be misaligned.
    EXPECT_EQ(int32_t{globals.GLOBALINT0_9[1]}, 42);
    EXPECT_EQ(int32_t{globals.GLOBALINT0_9[2]}, INT32_MIN);
    EXPECT_EQ(double{globals.GLOBAL10_19[9]}, 1500.0);
    EXPECT_EQ(int32_t{globals.SYSGLOBALINT20_29[9]}, 7);
    EXPECT_EQ(Read("ZRDGLOBALSTR6"), " as sent ");
    EXPECT_EQ(Read("GLOBAL3"), "3");

    // Taken after the accepted writes, so a refused "abc" for GLOBALINT1 must leave the 42 stored
    // above.
    static unsigned char before[sizeof(globRec)];
    std::memcpy(before, &globals, sizeof before);
    // Result 0 means the name failed, kNotANumber that the name was good but the text was not.
    // GLOBALI1 has too few letters for INT, so it is tried as a real global whose number "I1" is
    // not all digits.
    const Case refused[] = {
        {"", "1", 0},           {"G", "1", 0},           {"S", "1", 0},          {"GLOBALI1", "1", 0},
        {"GLOBAL20", "1", 0},   {"GLOBALINT10", "1", 0}, {"GLOBALfoo", "1", 0},  {"GLOBAL-1", "1", 0},
        {"GLOBAL1x", "1", 0},   {"GLOBALSTR", "1", 0},   {"GLOBAL99999999999", "1", 0},
        {"GLOBALINT1", "abc", kNotANumber},             {"GLOBALINT2", "99999999999999", kNotANumber},
        {"GLOBALINT3", "2147483648", kNotANumber},      {"GLOBALINT4", "1.5", kNotANumber},
        {"GLOBAL2", "hello", kNotANumber},              {"GLOBAL2", "", kNotANumber},
        {"SYSGLOBAL0", "1.5x", kNotANumber},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.value);
        PText v(c.value);
        EXPECT_EQ(strictScriptGlobal(1, PText(c.name).s, v.s), c.result);
        // A read is tried just for refused names; with a good name it would ignore the bad text
        // and answer 1.
        if (c.result == 0) {
            PText read("untouched");
            EXPECT_EQ(strictScriptGlobal(0, PText(c.name).s, read.s), 0);
            EXPECT_EQ(read.Text(), "untouched");
        }
    }
    EXPECT_EQ(std::memcmp(before, &globals, sizeof before), 0);
}

}  // namespace
