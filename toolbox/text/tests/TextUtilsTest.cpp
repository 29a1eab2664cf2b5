#include "toolbox/text/TextUtils.h"

#include <gtest/gtest.h>

#include "toolbox/text/MacRoman.h"

namespace {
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
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(EqualString(P(c.a).s, P(c.b).s, c.caseSens, c.diacSens), c.equal);
    }
}

TEST(TextUtils, RelStringOrders) {
    EXPECT_EQ(RelString(P("abc").s, P("abd").s, true, true), -1);
    EXPECT_EQ(RelString(P("abd").s, P("ABC").s, false, true), 1);
    EXPECT_EQ(RelString(P("ab").s, P("abc").s, true, true), -1);   // a prefix sorts first
    EXPECT_EQ(RelString(P("ABC").s, P("abc").s, false, true), 0);
}
