// model/blocktypes/tests/NameCompareTest.cpp
// Names compared as the user reads them: case and Mac Roman diacritical marks ignored.
#include "model/blocktypes/NameCompare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NameCompare, BaseLettersDropCaseAndMarksAndKeepEverythingElse) {
    struct Case { unsigned char in, out; };
    const Case cases[] = {
        {'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'Z', 'Z'}, {'0', '0'}, {'_', '_'}, {' ', ' '}, {0x7F, 0x7F},
        {0x80, 'A'}, {0x8E, 'E'}, {0x9F, 'U'},   // the accented letters from 0x80
        {0xCB, 'A'}, {0xE9, 'E'}, {0xF4, 'U'}, {0xBE, 'A'}, {0xAF, 'O'},   // the marked letters above
        {0xA0, 0xA0}, {0xD2, 0xD2}, {0xFF, 0xFF},   // signs without a letter stay as they are
    };
    for (const Case& c : cases) EXPECT_EQ(BaseLetter(c.in), c.out) << static_cast<int>(c.in);
}

TEST(NameCompare, NamesEqualIgnoringCaseAndMarks) {
    const auto p = [](const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; };
    const auto equal = [&](const std::string& a, const std::string& b) {
        const std::string x = p(a), y = p(b);
        return EqualNamesNoMarks(reinterpret_cast<const unsigned char*>(x.data()),
                                 reinterpret_cast<const unsigned char*>(y.data()));
    };
    EXPECT_TRUE(equal("CurrentTime", "CURRENTTIME"));
    EXPECT_TRUE(equal("\x8E" "nergie", "ENERGIE"));   // é
    EXPECT_FALSE(equal("level", "levels"));
    EXPECT_FALSE(equal("level1", "level2"));
    EXPECT_FALSE(equal("a_b", "a b"));
}

}  // namespace
