// shell/tests/ErrorWordsTest.cpp
// Errors as one line of words from the program's own texts, with the number after them,
// and Mac Roman text made safe for the terminal.
#include "shell/ErrorWords.h"

#include <gtest/gtest.h>

#include "framework/core/Failure.h"
#include "testsupport/ProgramResources.h"

namespace {

class ErrorWords : public testsupport::ProgramResourcesTest {};

TEST_F(ErrorWords, UseTheProgramsTextsWithTheNumberAfterThem) {
    struct Case {
        int16_t error;
        int32_t message;
        const char* words;
    };
    const Case cases[] = {
        {eofErr, 0, "The end of the file was reached unexpectedly. (-39)"},
        {permErr, 0, "You do not have permission to open the file. (-54)"},
        {dskFulErr, 0, "The disk is full. (-34)"},
        {-12345, 0, "An error occurred. (-12345)"},                       // no text of its own
        {kSilentCancel, 300 * 65536 + 85, "The model file is damaged or incomplete. (85)"},
        {eofErr, 300 * 65536 + 9999, "The end of the file was reached unexpectedly. (-39)"},   // no such item
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(FailureInWords(c.error, c.message), c.words);
    }
}

TEST(TerminalText, IsUtf8WithoutControlCharacters) {
    EXPECT_EQ(MacRomanForTerminal("Mod\x8A" "le.mok"), "Mod\xC3\xA4le.mok");
    EXPECT_EQ(MacRomanForTerminal("a\rb\x1B[2Jc\x7F"), "a b?[2Jc?");
}

}  // namespace
