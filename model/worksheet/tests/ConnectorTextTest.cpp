// model/worksheet/tests/ConnectorTextTest.cpp
// Names typed into a connector text: which are taken and which alert refuses the others;
// the name under which texts join.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/worksheet/CTextBlock.h"

namespace {

struct PName {
    explicit PName(const std::string& s) {
        bytes[0] = static_cast<unsigned char>(s.size());
        std::memcpy(bytes + 1, s.data(), s.size());
    }
    Str255 bytes;
};

TEST(ConnectorTextNames, TypedNamesAreTakenOrRefusedInTheirOrder) {
    struct Case { const char* old; std::string typed; bool structure; bool taken; int16_t verdict; };
    const Case cases[] = {
        {"FlowIn", "ValueIn", false, false, 0},
        {"FlowOut", "ValueOUT", false, false, 0},
        {"FlowIn", "", false, false, 89},
        {"FlowIn", "In", false, false, 45},            // only the ending: too short
        {"FlowOut", "Out", false, false, 45},
        {"FlowIn", "1stIn", false, false, 45},         // a letter first
        {"FlowIn", "Flow Rate In", false, false, 45},
        {"FlowIn", "FlowOut", false, false, 99},       // direction changed outside a structure window
        {"FlowIn", "FlowOut", true, false, 0},         // inside one it turns the connector around
        {"FlowIn", "LevelIn", false, true, 35},        // another object shows the name
        {"FlowIn", "", false, true, 89},               // empty comes first
        {"FlowIn", "FlowOut", false, true, 99},        // direction before duplicates
        {"FlowIn", std::string(29, 'a') + "In", false, false, 45},   // 31 characters: one too many
        {"FlowIn", std::string(28, 'a') + "In", false, false, 0},
        // Typed beyond 31 characters the name is cut before the check: here to a name
        // that no longer ends in "in".
        {"FlowIn", std::string(30, 'a') + "In", false, false, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ConTextNameVerdict(PName(c.old).bytes, PName(c.typed).bytes, c.structure, c.taken), c.verdict);
    }
}

TEST(ConnectorTextNames, TextsJoinOnTheirFirst32CharactersWithoutBlanksOrCase) {
    auto name = [](const std::string& s) {
        return TextObjectName(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int32_t>(s.size()));
    };
    EXPECT_EQ(name("Flow In"), name("flow\rin"));
    EXPECT_EQ(name(" F l o w\tIN "), "flowin");
    const std::string first32(32, 'x');
    EXPECT_EQ(name(first32 + "A"), name(first32 + "B"));
    EXPECT_NE(name("FlowIn"), name("FlowOut"));
}

}  // namespace
