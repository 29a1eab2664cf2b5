// The help window's topic table: the program's topics without the six that are not
// topics, each library's topics named after their library, all sorted by name ignoring
// case and diacritical marks, and a block's help found by its very handle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/help/HelpTopics.h"
#include "testsupport/TempPath.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace {

// Builds small resource files of help texts, runs BuildHelpTopics over them and checks the table
// that comes back. PName turns text into the length-prefixed names the calls take, MakeFile writes
// the files and leaves them open, and Name turns a topic's name back into a string for comparing.
// Each test closes its files last, since the resource handles belong to them.
struct PName {
    Str255 s;
    explicit PName(const std::string& t) {
        s[0] = static_cast<unsigned char>(t.size());
        std::memcpy(s + 1, t.data(), t.size());
    }
};

std::string Name(const HelpTopic& t) { return std::string(reinterpret_cast<const char*>(t.topicName + 1), t.topicName[0]); }

int16_t MakeFile(const std::string& path, const std::vector<std::pair<int16_t, std::string>>& helps, bool styled) {
    EXPECT_EQ(CreateResFileAtPath(path), noErr);
    const int16_t ref = OpenResFileAtPath(path, 3);
    EXPECT_GT(ref, 0);
    // AddResource adds to the current file, so the new file has to be made current first.
    UseResFile(ref);
    for (const auto& [id, name] : helps) {
        const std::string text = "Help of " + name;
        Handle h = NewHandle(static_cast<Size>(text.size()));
        std::memcpy(*h, text.data(), text.size());
        // The resource map owns the handle from here on, so it is not disposed of; CloseResFile
        // releases it.
        AddResource(h, kHelpType, id, PName(name).s);
        if (styled) AddResource(NewHandleClear(20), kHelpStyleType, id, PName(name).s);
    }
    UpdateResFile(ref);
    return ref;
}

TEST(HelpTopics, SortedWithoutTheExcludedAndWithLibraryNames) {
    const testsupport::TempFolder temp("helptopics");
    std::vector<std::pair<int16_t, std::string>> program = {
        {300, "zeta"}, {301, "Alpha"}, {302, "\x83tudes"}, {303, "beta"}};   // 0x83: E acute
    for (int16_t id : kNotTopicIDs) program.push_back({id, "hidden " + std::to_string(id)});
    const int16_t programFile = MakeFile(temp.Path("program.lik"), program, true);
    const int16_t libraryFile = MakeFile(temp.Path("lib.lik"), {{1, "Gain"}, {2, "delay"}}, false);
    HelpLibrary library{libraryFile, {}};
    std::memcpy(library.name, PName("Generic.lik").s, 12);

    const std::vector<HelpTopic> topics = BuildHelpTopics(programFile, {library}, PName(" (").s, PName(")").s);
    std::vector<std::string> names;
    for (const HelpTopic& t : topics) names.push_back(Name(t));
    // Byte order would put the capitals first and 0x83 last; here the E acute sorts as e, between
    // delay and Gain.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "delay (Generic.lik)", "\x83tudes",
                                                "Gain (Generic.lik)", "zeta"}));
    // The library file was opened last and so was current before the build, which must leave the
    // program's file current.
    EXPECT_EQ(CurResFile(), programFile);
    // Program topics carry their style; library topics here have none.
    EXPECT_NE(topics[0].helpStyle, nullptr);
    EXPECT_EQ(topics[2].helpStyle, nullptr);
    // A block's help, found by its handle, shows that topic.
    UseResFile(libraryFile);
    // Get1Resource looks in the current file alone, hence the switch to the library.
    Handle gain = Get1Resource(kHelpType, 1);
    UseResFile(programFile);
    // Positions count from 1, with 0 for no topic: Gain is at index 4 and so is topic 5.
    EXPECT_EQ(FindHelpTopic(topics, gain), 5);
    EXPECT_EQ(FindHelpTopic(topics, nullptr), 0);
    CloseResFile(libraryFile);
    CloseResFile(programFile);
}

TEST(HelpTopics, LongLibraryTopicNamesAreCutTo69) {
    const testsupport::TempFolder temp("helptopicslong");
    const int16_t programFile = MakeFile(temp.Path("program.lik"), {}, false);
    const int16_t libraryFile = MakeFile(temp.Path("lib.lik"), {{1, std::string(60, 'x')}}, false);
    HelpLibrary library{libraryFile, {}};
    std::memcpy(library.name, PName("Library.lik").s, 12);
    // Uncut, the name would have 75 characters: 60 of the topic, 4 of the text before the
    // library's name and 11 of that name.
    const auto topics = BuildHelpTopics(programFile, {library}, PName(" in ").s, PName("").s);
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_EQ(topics[0].topicName[0], kTopicNameLength);
    CloseResFile(libraryFile);
    CloseResFile(programFile);
}

}  // namespace
