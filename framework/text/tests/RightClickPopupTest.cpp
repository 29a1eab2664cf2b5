// The labels of context menus read from up to ten strings: ';' between labels, the end of
// a string ends a label, empty strings are skipped, an empty label is a space.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/text/RightClickPopup.h"
#include "testsupport/PascalStrings.h"

namespace {

// Every label of the strings, in order, as flyingParseLabels finds them.
std::vector<std::string> Labels(const std::vector<std::string>& texts) {
    std::vector<testsupport::PName> names;
    names.reserve(texts.size());
    for (const std::string& t : texts) names.emplace_back(t);
    const unsigned char* strings[kLabelStrings] = {};
    for (size_t i = 0; i < names.size(); ++i) strings[i] = names[i].s;
    std::vector<std::string> out;
    Str255 label;
    for (int32_t n = 1; n < 40 && flyingParseLabels(n, label, strings) == 0; ++n) out.push_back(testsupport::Text(label));
    return out;
}

TEST(FlyingParseLabels, ReadsLabelsAcrossTheStrings) {
    struct Case {
        const char* what;
        std::vector<std::string> strings;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"three in one string", {"Red;Green;Blue"}, {"Red", "Green", "Blue"}},
        {"a closing ';' adds nothing", {"Red;Green;"}, {"Red", "Green"}},
        {"the end of a string ends a label", {"A;B", "C"}, {"A", "B", "C"}},
        {"empty strings are skipped", {"A", "", "", "B;C"}, {"A", "B", "C"}},
        {"an empty label is a space", {"Red;;Blue"}, {"Red", " ", "Blue"}},
        {"a leading ';' is skipped", {";Red;Green"}, {"Red", "Green"}},
        {"the tenth string counts", {"A", "", "", "", "", "", "", "", "", "J"}, {"A", "J"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Labels(c.strings), c.labels);
    }
}

TEST(FlyingParseLabels, APastTheEndLabelIsEmptyAndAnswersOne) {
    const testsupport::PName rgb("Red;Green;Blue");
    const unsigned char* strings[kLabelStrings] = {rgb.s};
    Str255 label;
    label[0] = 3;
    EXPECT_EQ(flyingParseLabels(4, label, strings), 1);
    EXPECT_EQ(label[0], 0);
    EXPECT_EQ(flyingParseLabels(3, label, strings), 0);
    EXPECT_EQ(testsupport::Text(label), "Blue");
}

}  // namespace
