// runtime/strings/tests/AttributeStringsTest.cpp
#include "runtime/strings/AttributeStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "blockcall/NoValue.h"
#include "toolbox/text/PascalStrings.h"

namespace runtime {
namespace {

// Checks removing, setting and reading name=value pairs in one length-prefixed list whose pairs
// end in ';'. AttributeP turns a std::string into the 256-byte buffer these functions take, and
// FromPascal turns results back for comparison. The cases cover names that differ in case or
// accent, missing final separators, work in place and the 255-character limit.
struct AttributeP {
    unsigned char b[256] = {};
    AttributeP(const std::string& s = "") {
        // Texts must have at most 255 characters: the size goes into one byte and the copy has 255
        // bytes of room.
        b[0] = static_cast<unsigned char>(s.size());
        std::memcpy(b + 1, s.data(), s.size());
    }
    operator unsigned char*() { return b; }
};

TEST(AttributeStrings, RemoveTakesEveryPairOfTheNameAndNoOther) {
    struct Case { std::string list, name, expected; };
    const Case cases[] = {
        {"xa=1;a=2;", "a", "xa=1;"},        // a name that ends another name is not it
        {"a=1;b=2;a=3;", "a", "b=2;"},
        {"A=1;b=2", "a", "b=2"},
        {"b=2;a=7", "a", "b=2;"},           // a last pair without ';' runs to the end
        {"\x8A=1;b=2;", "A", "b=2;"},       // diacritics ignored: a-umlaut is a
        {"b=2;", "a", "b=2;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list + " / " + c.name);
        AttributeP list(c.list), name(c.name), result;
        EXPECT_EQ(FromPascal(RemoveAttribute(result, list, name)), c.expected);
        // This second call writes over its own input, so it has to come after the call that used
        // the unchanged list.
        EXPECT_EQ(FromPascal(RemoveAttribute(list, list, name)), FromPascal(result.b));   // in place
    }
}

TEST(AttributeStrings, SetPutsTheNewPairFirstAndCutsAt255) {
    AttributeP list("a=1;b=2;"), name("A"), result;
    EXPECT_EQ(FromPascal(SetAttribute(result, list, name, 3.25)), "A=3.25;b=2;");
    AttributeP empty(""), x("x");
    // One third shows that seven decimals are written.
    EXPECT_EQ(FromPascal(SetAttribute(result, empty, x, 1.0 / 3)), "x=0.3333333;");

    std::string longList;
    // Each pair such as "n0=1;" has 5 characters, so the list reaches 250 after 50 whole pairs.
    for (int i = 0; longList.size() < 250; ++i) longList += "n" + std::to_string(i % 10) + "=1;";
    longList.resize(250);
    AttributeP full(longList), z("z");
    SetAttribute(result, full, z, 12345);
    EXPECT_EQ(result.b[0], 255);
    // The new pair adds 8 characters to 250, so the last 3 of the 258 fall away at the end of the
    // old list.
    EXPECT_EQ(FromPascal(result.b), ("z=12345;" + longList).substr(0, 255));
}

TEST(AttributeStrings, GetReadsTheValueOrNoValue) {
    struct Case { std::string list, name; double expected; };
    // Marks the rows that expect NoValue. A NaN in the table could not be found with ==, so an
    // ordinary number that no row yields is used.
    const double none = -1e300;
    // A comma reads as a decimal point, and an empty name takes the value of the first pair, 4 in
    // "q=4;r=5;". A pair with no name in front of its '=' gives NoValue.
    const Case cases[] = {
        {"a=1;b=2.5;", "B", 2.5}, {"a=1;b=2.5;", "c", none}, {"a=;", "a", none},
        {"a=1,5;", "a", 1.5},     {"xa=1;a=2", "a", 2},      {"a=abc;", "a", none},
        {"q=4;r=5;", "", 4},      {"=4;", "", none},         {"", "", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list + " / " + c.name);
        AttributeP list(c.list), name(c.name);
        const double v = GetAttributeValue(list, name);
        if (c.expected == none)
            EXPECT_TRUE(isNan(v));
        else
            EXPECT_DOUBLE_EQ(v, c.expected);
        EXPECT_EQ(FromPascal(list.b), c.list);   // left as it was
    }
}

}  // namespace
}  // namespace runtime
