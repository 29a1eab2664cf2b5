// The help texts of the sample library's block types, as the help window and the structure
// window show them: the panes wrap the text to their width, so a line ends only where a
// paragraph, a list item or a labelled line ends, never in the middle of a sentence.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace {

// What a line may begin with after a line break that ends no paragraph: "- " (a list
// item) or a label such as "Connector:".
bool StartsItsOwnLine(const std::string& line) {
    if (line.rfind("- ", 0) == 0) return true;
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 16) return false;
    for (size_t i = 0; i < colon; ++i)
        if (!std::isalpha(static_cast<unsigned char>(line[i])) && line[i] != ' ') return false;
    return true;
}

TEST(SampleHelp, LinesEndOnlyWithParagraphsListItemsAndLabelledLines) {
    const int16_t file = OpenResFileAtPath(std::string(KORVAN_BUILD_DIR) + "/Sample.lik", fsRdPerm);
    ASSERT_GT(file, 0);
    const int16_t saved = CurResFile();
    UseResFile(file);
    const int16_t count = Count1Resources('HELP');
    ASSERT_GT(count, 5);
    for (int16_t i = 1; i <= count; ++i) {
        Handle help = Get1IndResource('HELP', i);
        ASSERT_NE(help, nullptr);
        const std::string text(*help, *help + GetHandleSize(help));
        SCOPED_TRACE(text.substr(0, text.find('\r')));
        for (size_t at = text.find('\r'); at != std::string::npos && at + 1 < text.size(); at = text.find('\r', at + 1)) {
            if (text[at + 1] == '\r' || (at > 0 && text[at - 1] == '\r')) continue;   // a paragraph's end
            const std::string next = text.substr(at + 1, text.find('\r', at + 1) - at - 1);
            EXPECT_TRUE(StartsItsOwnLine(next)) << "a sentence broken before \"" << next << "\"";
        }
    }
    UseResFile(saved);
    CloseResFile(file);
}

}  // namespace
