// Libraries of the system opened by name and their calls bound, and the words that say
// which library or which call is missing.
#include <gtest/gtest.h>

#include <string>

#include "host/sharedlib/SharedLibrary.h"

namespace {

TEST(SharedLibrary, OpensBindsAndSaysWhatIsMissing) {
    struct Case {
        const char* library;
        const char* symbols[2];      // bound in order; null ends the list
        bool opens;
        bool binds;
        const char* problem;         // the whole text, or its start when it ends with ':'
    };
    const Case cases[] = {
        {"libm.so.6", {"cos", nullptr}, true, true, ""},
        {"libkorvan-absent.so.1", {"cos", nullptr}, false, false,
         "The test library libkorvan-absent.so.1 cannot be loaded:"},
        {"libm.so.6", {"korvanNoSuchCall", "cos"}, true, false, "The test library libm.so.6 has no korvanNoSuchCall."},
        // The first call missing is the one named.
        {"libm.so.6", {"korvanFirstMissing", "korvanSecondMissing"}, true, false,
         "The test library libm.so.6 has no korvanFirstMissing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.library << " " << c.symbols[0]);
        host::SharedLibrary library("test library", c.library);
        EXPECT_EQ(library.Open(), c.opens);
        bool bound = true;
        double (*call)(double) = nullptr;
        for (const char* symbol : c.symbols)
            if (symbol != nullptr) bound = library.Bind(symbol, call) && bound;
        EXPECT_EQ(bound, c.binds);
        const std::string expected = c.problem;
        if (!expected.empty() && expected.back() == ':') {
            EXPECT_EQ(library.Problem().rfind(expected, 0), 0u) << library.Problem();
            EXPECT_GT(library.Problem().size(), expected.size() + 1) << "the loader's reason follows";
        } else {
            EXPECT_EQ(library.Problem(), expected);
        }
        if (c.binds) {
            EXPECT_EQ(call(0.0), 1.0);   // the bound call is the library's
        }
    }
}

}  // namespace
