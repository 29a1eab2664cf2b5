#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "toolbox/utilities/DateTime.h"
#include "toolbox/utilities/FixedMath.h"
#include "toolbox/utilities/Gestalt.h"
#include "toolbox/utilities/IntlUtilities.h"
#include "toolbox/utilities/NumberStrings.h"
#include "toolbox/utilities/Traps.h"
#include "testsupport/PascalStrings.h"

namespace {

using P = testsupport::PName;
using testsupport::Text;

}  // namespace

TEST(IntlUtilities, EqualIgnoresCaseButNotAccents) {
    struct Case { const char* a; const char* b; int16_t result; };
    const Case cases[] = {
        {"Holding Tank", "holding TANK", 0},
        {"Tank", "Tanks", 1},
        {"\x8E" "t\x8E", "\x83T\x83", 0},     // accented letters fold case too
        {"\x8E" "t\x8E", "ete", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(IUEqualString(P(c.a).s, P(c.b).s), c.result);
    }
}

TEST(IntlUtilities, CompareOrdersPlainLettersFirst) {
    struct Case { const char* a; const char* b; int16_t order; };
    const Case cases[] = {
        {"apple", "Banana", -1},      // case does not decide the order of different words
        {"Zebra", "apple", 1},
        {"\x8E" "clair", "ezra", -1}, // an accented e sorts with e
        {"abc", "ABC", 1},            // equal but for case: a stable order
        {"abc", "abc", 0},
        {"ab", "abc", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(IUCompPString(P(c.a).s, P(c.b).s, nullptr), c.order);
        EXPECT_EQ(IUCompPString(P(c.b).s, P(c.a).s, nullptr), -c.order);
    }
}

TEST(IntlUtilities, CaseChangesAccentedLetters) {
    char text[] = "regserver \x8E\x8A\x96 1.5";
    UppercaseText(text, static_cast<int16_t>(std::strlen(text)), smSystemScript);
    EXPECT_STREQ(text, "REGSERVER \x83\x80\x84 1.5");
    LowercaseText(text, static_cast<int16_t>(std::strlen(text)), smSystemScript);
    EXPECT_STREQ(text, "regserver \x8E\x8A\x96 1.5");
}

TEST(NumberStrings, BothWays) {
    struct Case { int32_t n; const char* text; };
    const Case cases[] = {{0, "0"}, {-42, "-42"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Str255 s;
        NumToString(c.n, s);
        EXPECT_EQ(Text(s), c.text);
        int32_t back = 1;
        StringToNum(s, &back);
        EXPECT_EQ(back, c.n);
    }
    int32_t n = 0;
    StringToNum(P("+12").s, &n);
    EXPECT_EQ(n, 12);
    StringToNum(P("1a").s, &n);        // every character counts as a digit
    EXPECT_EQ(n, 10 + ('a' - '0'));
    StringToNum(P("").s, &n);
    EXPECT_EQ(n, 0);
}

// Text a person wrote as a whole number, and only that: no blanks, no other characters, a
// number too large for any 32-bit field held where a range check sees it.
TEST(NumberStrings, WholeNumberTextTakesOnlyASignAndDigits) {
    const struct {
        const char* text;
        bool taken;
        int64_t value;
    } cases[] = {
            {"0", true, 0},           {"+7", true, 7},        {"-2147483648", true, -2147483648LL},
            {"2147483647", true, 2147483647LL},               {"99999999999999", true, int64_t{1} << 32},
            {"-99999999999999", true, -(int64_t{1} << 32)},   {"", false, 0},
            {"-", false, 0},          {"+", false, 0},        {"2 ", false, 0},
            {" 2", false, 0},         {"1a", false, 0},       {"1.5", false, 0},
            {"1e3", false, 0},        {"--1", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int64_t value = 12345;
        EXPECT_EQ(WholeNumberText(c.text, &value), c.taken);
        if (c.taken) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(DateTime, CalendarAroundTheEndsOfTheCount) {
    struct Case { uint32_t secs; DateTimeRec d; };
    const Case cases[] = {
        {0, {1904, 1, 1, 0, 0, 0, 6}},                   // a Friday
        {86400u * 59, {1904, 2, 29, 0, 0, 0, 2}},        // leap day
        {2082844800u, {1970, 1, 1, 0, 0, 0, 5}},
        {3786912000u, {2024, 1, 1, 0, 0, 0, 2}},
        {kMaxDateTime, {2040, 2, 6, 6, 28, 15, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secs);
        DateTimeRec d{};
        SecondsToDate(c.secs, &d);
        EXPECT_EQ(d.year, c.d.year);
        EXPECT_EQ(d.month, c.d.month);
        EXPECT_EQ(d.day, c.d.day);
        EXPECT_EQ(d.hour, c.d.hour);
        EXPECT_EQ(d.minute, c.d.minute);
        EXPECT_EQ(d.second, c.d.second);
        EXPECT_EQ(d.dayOfWeek, c.d.dayOfWeek);
        uint32_t back = 1;
        DateToSeconds(&d, &back);
        EXPECT_EQ(back, c.secs);
    }
}

TEST(DateTime, DateStringsReadBackThrough2040AndBeyond) {
    // Short date strings parsed back to a date give the same seconds, every 97 days from
    // 2035 to 2100; the 32-bit forms hold up to 6 February 2040, the long forms past it.
    DateTimeRec start{2035, 1, 1, 13, 45, 30, 0};
    LongDateTime s0 = 0;
    LongDateToSeconds(&start, &s0);
    for (LongDateTime s = s0; s < s0 + 65LL * 365 * 86400; s += 97LL * 86400) {
        Str255 date, time;
        IULDateString(&s, shortDate, date, nullptr);
        IULTimeString(&s, kTrue, time, nullptr);
        int m = 0, d = 0, y = 0, hh = 0, mm = 0, ss = 0;
        char half[3] = {};
        ASSERT_EQ(std::sscanf(Text(date).c_str(), "%d/%d/%d", &m, &d, &y), 3);
        ASSERT_EQ(std::sscanf(Text(time).c_str(), "%d:%d:%d %2s", &hh, &mm, &ss, half), 4);
        DateTimeRec back{static_cast<int16_t>(y), static_cast<int16_t>(m), static_cast<int16_t>(d),
                         static_cast<int16_t>(hh % 12 + (half[0] == 'P' ? 12 : 0)), static_cast<int16_t>(mm),
                         static_cast<int16_t>(ss), 0};
        LongDateTime again = 0;
        LongDateToSeconds(&back, &again);
        ASSERT_EQ(again, s) << Text(date) << " " << Text(time);
        if (s <= kMaxDateTime) {
            Str255 shortForm;
            IUDateString(static_cast<uint32_t>(s), shortDate, shortForm);
            EXPECT_EQ(Text(shortForm), Text(date));
        }
    }
    // A 32-bit count cannot reach 2041; it stays at its end instead of wrapping to 1904.
    DateTimeRec later{2041, 3, 1, 0, 0, 0, 0};
    uint32_t secs = 0;
    DateToSeconds(&later, &secs);
    EXPECT_EQ(secs, kMaxDateTime);
}

TEST(DateTime, TextForms) {
    const uint32_t secs = 4260101130u;   // 2038-12-29 (a Wednesday) 17:25:30
    struct Case { DateForm form; const char* text; };
    const Case cases[] = {{shortDate, "12/29/2038"}, {longDate, "Wednesday, December 29, 2038"},
                          {abbrevDate, "Wed, Dec 29, 2038"}};
    for (const Case& c : cases) {
        Str255 s;
        IUDateString(secs, c.form, s);
        EXPECT_EQ(Text(s), c.text);
    }
    Str255 t;
    IUTimeString(secs, kFalse, t);
    EXPECT_EQ(Text(t), "5:25 PM");
    IUTimeString(secs - 17 * 3600, kTrue, t);
    EXPECT_EQ(Text(t), "12:25:30 AM");
}

TEST(DateTime, ClockIsNow) {
    uint32_t secs = 0;
    GetDateTime(&secs);
    DateTimeRec d{};
    SecondsToDate(secs, &d);
    EXPECT_GE(d.year, 2024);
}

TEST(SystemAnswers, GestaltSelectors) {
    struct Case { OSType selector; OSErr err; int32_t bit0; };
    const Case cases[] = {
        {'evnt', noErr, 1},                       // Apple events are here
        {'alis', noErr, 1},                       // alias files are resolved
        {'edtn', gestaltUndefSelectorErr, 0},     // no edition or help manager
        {'help', gestaltUndefSelectorErr, 0},
        {'scr#', noErr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        int32_t response = 0;
        EXPECT_EQ(Gestalt(c.selector, &response), c.err);
        EXPECT_EQ(response & 1, c.bit0);
    }
}

TEST(SystemAnswers, SysEnvironsVersions) {
    SysEnvRec world{};
    EXPECT_EQ(SysEnvirons(0, &world), envBadVers);
    EXPECT_EQ(SysEnvirons(1, &world), noErr);
    EXPECT_GE(world.machineType, 0);          // so WaitNextEvent counts as there
    EXPECT_TRUE(world.hasColorQD);
    EXPECT_EQ(SysEnvirons(3, &world), envVersTooBig);
    EXPECT_EQ(world.environsVersion, 2);
}

// The capability test a program makes on this table: a trap is there when its address
// differs from the unimplemented trap's.
static bool TrapAvailable(uint16_t trap) {
    const TrapType type = (trap & 0x0800) ? ToolTrap : OSTrap;
    if (type == ToolTrap) {
        const uint16_t number = trap & 0x07FF;
        const uint16_t size =
            GetToolboxTrapAddress(0xA86E) == GetToolboxTrapAddress(0xAA6E) ? 0x200 : 0x400;
        if (number >= size) return false;
    }
    return NGetTrapAddress(trap, type) != GetToolboxTrapAddress(kUnimplementedTrap);
}

TEST(SystemAnswers, TrapTable) {
    struct Case { uint16_t trap; bool available; };
    const Case cases[] = {
        {0xA1AD, true},    // Gestalt
        {0xA860, true},    // WaitNextEvent
        {0xA8B5, true},    // ScriptUtil
        {0xA89F, false},   // the unimplemented trap itself
        {0xAA6E, false},   // the upper half of the Toolbox table is empty
        {0xA1FF, false},   // an OS trap nobody implements
        {0xAC00, false},   // past the Toolbox table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trap);
        EXPECT_EQ(TrapAvailable(c.trap), c.available);
    }
    EXPECT_NE(GetToolboxTrapAddress(0xA86E), GetToolboxTrapAddress(0xAA6E));   // a 0x400-entry table
    EXPECT_EQ(GetTrapAddress(0xA1AD), GetOSTrapAddress(0xAD));
}

TEST(FixedMath, MultipliesDividesAndRoundsAsSixteenSixteen) {
    struct Case { Fixed a, b, product; };
    const Case products[] = {
        {0x00010000, 0x00010000, 0x00010000},    // 1 x 1
        {0x00018000, 0x00020000, 0x00030000},    // 1.5 x 2
        {-0x00018000, 0x00020000, -0x00030000},
        {0x00000001, 0x00008000, 0x00000001},    // half of the smallest step rounds up
        {0x7FFF0000, 0x00040000, kFixedMax},     // pinned
        {-0x7FFF0000, 0x00040000, kFixedMin},
    };
    for (const Case& c : products) EXPECT_EQ(FixMul(c.a, c.b), c.product) << c.a << " x " << c.b;
    EXPECT_EQ(FixRatio(1, 2), 0x8000);
    EXPECT_EQ(FixRatio(-3, 4), -0xC000);
    EXPECT_EQ(FixRatio(5, 0), kFixedMax);
    EXPECT_EQ(FixRatio(-5, 0), kFixedMin);
    EXPECT_EQ(FixRound(0x00018000), 2);      // halves away from zero
    EXPECT_EQ(FixRound(-0x00018000), -2);
    EXPECT_EQ(FixRound(0x00017FFF), 1);
    EXPECT_EQ(FixRound(kFixedMax), 32767);
}

TEST(ScriptManager, OneRomanScriptOfSingleBytes) {
    const unsigned char text[] = "Abc";
    EXPECT_EQ(CharByte(text, 1), smSingleByte);
    EXPECT_EQ(GetScriptManagerVariable(smSysScript), smRoman);
    EXPECT_EQ(GetScriptManagerVariable(smEnabled), 1);
    EXPECT_EQ(GetScriptManagerVariable(smDoubleByte), 0);
    EXPECT_EQ(IUMagIDString("Name", "nAME", 4, 4), 0);
    EXPECT_EQ(IUMagIDString("Name", "Names", 4, 5), 1);
    EXPECT_EQ(IUMagIDString("caf\x8E", "cafe", 4, 4), 1);   // accents count
}
