/*
 * Runs tables of string pairs through EqualString and RelString under different case and accent
 * settings. The tables are written in UTF-8, and each string is converted to a Mac Roman
 * length-prefixed one just before the call. The rows fix the ranking of the rules: letters decide
 * first, then length, then accents, then case.
 */
#include "toolbox/text/TextUtils.h"

#include <gtest/gtest.h>

#include "toolbox/text/MacRoman.h"

namespace {
// Holds a converted string for one call. As a temporary it lives until the end of the full
// expression, so its s stays valid while the compared function runs.
struct P {
    Str255 s;
    explicit P(const char* utf8) { Utf8ToPString(utf8, s); }
};
}  // namespace

TEST(TextUtils, EqualStringBySensitivity) {
    struct Case { const char* a; const char* b; bool caseSens, diacSens, equal; };
    const Case cases[] = {
        {"Chicago", "chicago", false, true, true},
        {"Chicago", "chicago", true, true, false},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", false, true, true},   // accented letters fold case
        {"\xC3\xA9t\xC3\xA9", "ete", false, true, false},                 // diacritics significant
        {"\xC3\xA9t\xC3\xA9", "ETE", false, false, true},                 // diacritics ignored
        {"abc", "abcd", false, false, false},
        {"", "", true, true, true},
    };
    for (const Case& c : cases) {
        // Names the pair in a failure message, since the rows share one expectation.
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(EqualString(P(c.a).s, P(c.b).s, c.caseSens, c.diacSens), c.equal);
    }
}

TEST(TextUtils, RelStringOrders) {
    struct Case { const char* a; const char* b; bool caseSens, diacSens; int order; };
    const Case cases[] = {
        {"abc", "abd", true, true, -1},
        {"abd", "ABC", false, true, 1},
        {"ab", "abc", true, true, -1},                      // a prefix sorts first
        {"ABC", "abc", false, true, 0},
        {"a", "B", true, true, -1},                         // letters before case
        {"ABC", "abc", true, true, -1},                     // then capitals first
        {"\xC3\xA9", "f", true, true, -1},                   // e acute sorts before f
        {"\xC3\xA9", "e", true, true, 1},                    // and after plain e
        {"\xC3\xA9", "e", true, false, 0},                   // unless accents are ignored
        {"\xC3\xA9" "a", "eb", true, true, -1},              // letters decide before accents
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(RelString(P(c.a).s, P(c.b).s, c.caseSens, c.diacSens), c.order);
    }
}
