// Renaming of converted old models.
#include "model/files/ModelConversion.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/Failures.h"

namespace {

using testsupport::PName;
using testsupport::Text;

TEST(ModelConversion, ConvertedNameKeepsTheExtensionAndFits255) {
    const std::string longName(254, 'a');
    struct Case { std::string name, suffix, expected; };
    // The extension is matched in either case and comes out in lower case; "mok" without its dot
    // is plain name. The stem gives way, never the suffix: 251 letters are cut to 248, since 248 +
    // 3 + 4 = 255, and 254 without extension to 252.
    const Case cases[] = {
        {"Model.mok", " v5", "Model v5.mok"},
        {"Model.MOK", " v5", "Model v5.mok"},
        {"Model.txt", " v5", "Model.txt v5"},
        {"Model", " v5", "Model v5"},
        {"mok", " v5", "mok v5"},
        {"Xmok", " v5", "Xmok v5"},
        {std::string(251, 'a') + ".mok", " v5", std::string(248, 'a') + " v5.mok"},
        {longName, " v5", std::string(252, 'a') + " v5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name is a length-prefixed string that the call changes in place.
        PName name(c.name);
        MakeConvertedName(name.s, PName(c.suffix).s);
        EXPECT_EQ(Text(name.s), c.expected);
    }
}

// Each false case differs from the first call in one argument, so each condition is shown to block
// conversion alone. The digits are checked on both sides of the step at 2100.
TEST(ModelConversion, OnlyOpeningsOfFilesBelow2800Convert) {
    EXPECT_TRUE(NeedsConversion(2700, true, false));
    EXPECT_FALSE(NeedsConversion(2800, true, false));
    EXPECT_FALSE(NeedsConversion(2700, false, false));
    EXPECT_FALSE(NeedsConversion(2700, true, true));
    EXPECT_EQ(OldMajorVersion(2099), '2');
    EXPECT_EQ(OldMajorVersion(2100), '3');
    EXPECT_EQ(OldMajorVersion(2599), '3');
    EXPECT_EQ(OldMajorVersion(2700), '4');
}

}  // namespace
