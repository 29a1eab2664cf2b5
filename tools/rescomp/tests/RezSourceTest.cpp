// tools/rescomp/tests/RezSourceTest.cpp
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "tools/rescomp/RezSource.h"
#include "testsupport/TempPath.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the compiler and the writer at three levels. Most tests compile text in memory and
// compare bytes or messages, with CompileOne wrapping a few statements in a resource and answering
// DE AD if that fails. The RezFiles tests go through real files in a temporary folder and read the
// result back with the Resource Manager. The last two open the resource file made by the build and
// check what it holds.
Bytes CompileOne(const std::string& body, std::string* error = nullptr) {
    std::vector<CompiledResource> out;
    std::string message;
    const bool ok = CompileRezSource("resource 'test' 1\n" + body + "\nend\n", "t.rtext", &out, &message);
    if (error) *error = message;
    if (!ok || out.size() != 1) return {0xDE, 0xAD};
    return out[0].data;
}

class RezFiles : public testing::Test {
protected:
    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so the file is closed and complete when this statement ends.
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }
    const testsupport::TempFolder temp_{"rez"};
    // Must stay below temp_, which has to be constructed before its path can be asked for.
    const std::string dir_ = temp_.Path();
};

}  // namespace

TEST(RezSource, FieldStatementsWriteBigEndianBytes) {
    struct Case {
        const char* source;
        Bytes bytes;
    };
    // The integer rows cover both ends of the joined ranges: int8 takes -1 as well as 200, and
    // int32 takes 0xFFFFFFFF. In the rect row 420 is 0x01A4, stored as 1, 164.
    const Case cases[] = {
        {"int8 -1 0x7F 200", {0xFF, 0x7F, 0xC8}},
        {"int16 0x1234 -2", {0x12, 0x34, 0xFF, 0xFE}},
        {"int32 -2", {0xFF, 0xFF, 0xFF, 0xFE}},
        {"int32 0xFFFFFFFF", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"ostype 'STR#'", {'S', 'T', 'R', '#'}},
        {"pstring \"ab\"", {2, 'a', 'b'}},
        {"pstring.even \"ab\"", {2, 'a', 'b', 0}},
        {"pstring.even \"abc\"", {3, 'a', 'b', 'c'}},
        {"cstring \"ab\"", {'a', 'b', 0}},
        {"chars \"a#b\"  # a comment", {'a', '#', 'b'}},
        {"hex \"0A0b 0C\"", {0x0A, 0x0B, 0x0C}},
        {"rect 60 80 180 420", {0, 60, 0, 80, 0, 180, 1, 164}},
        {"point -1 2", {0xFF, 0xFF, 0, 2}},
        {"int8 1\nalign 4\nint8 2", {1, 0, 0, 0, 2}},
        {"chars \"\\\"\\\\\\n\\r\\t\\x8E\"", {'"', '\\', 0x0A, 0x0D, 0x09, 0x8E}},
        {"chars \"é…\"", {0x8E, 0xC9}},                       // UTF-8 stored as Mac Roman
        {"pstring \"\"", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        std::string error;
        EXPECT_EQ(CompileOne(c.source, &error), c.bytes);
        EXPECT_EQ(error, "");
    }
}

TEST(RezSource, ListsComputeTheirCounts) {
    const std::string source = R"(# strings and an alert
resource 'STR#' 131 "Errors" purgeable preload   # attributes
  string "First message"
  string "Second"
end
resource 'ALRT' 251
  rect 60 80 180 420
  int16 251
  hex "5555"
end
resource 'DITL' 251
  item button 1 90 330 110 400 "OK"
  item static 0 10 60 80 420 "^0^1"
  item icon 0 10 20 42 52 resid 257
  item user 0 1 2 3 4
end
resource 'DITL' 252
end
resource 'STR#' 132
  string 3 "Third"
  string "Fourth"
end
)";
    std::vector<CompiledResource> out;
    std::string error;
    ASSERT_TRUE(CompileRezSource(source, "s.rtext", &out, &error)) << error;
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].type, 'STR#');
    EXPECT_EQ(out[0].id, 131);
    EXPECT_EQ(out[0].name, "Errors");
    // Exact equality: the two attribute words are ORed together and nothing else is set.
    EXPECT_EQ(out[0].attrs, resPurgeable | resPreload);
    // The count 0, 2 comes from the compiler, followed by each string behind its own length, 13
    // and 6.
    EXPECT_EQ(out[0].data, (Bytes{0, 2, 13, 'F', 'i', 'r', 's', 't', ' ', 'm', 'e', 's', 's', 'a', 'g', 'e',
                                  6, 'S', 'e', 'c', 'o', 'n', 'd'}));
    EXPECT_EQ(out[1].data, (Bytes{0, 60, 0, 80, 0, 180, 1, 164, 0, 251, 0x55, 0x55}));
    // The leading 3 is the item count minus one. Coordinates take two bytes each, so 330 appears
    // as 1, 74. Items without the enabled flag have 0x80 added to their code: 8 becomes 0x88 and
    // 32 becomes 0xA0.
    const Bytes ditl = {
        0, 3,                                                              // four items
        0, 0, 0, 0, 0, 90, 1, 74, 0, 110, 1, 144, 4, 2, 'O', 'K',          // button
        0, 0, 0, 0, 0, 10, 0, 60, 0, 80, 1, 164, 0x88, 4, '^', '0', '^', '1', // static, disabled
        0, 0, 0, 0, 0, 10, 0, 20, 0, 42, 0, 52, 0xA0, 2, 1, 1,             // icon 257
        0, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0x80, 0,                       // user item
    };
    EXPECT_EQ(out[2].data, ditl);
    // Zero items minus one is -1, stored as FF FF.
    EXPECT_EQ(out[3].data, (Bytes{0xFF, 0xFF}));                           // no items
    // Starting at string 3 leaves items 1 and 2 as single zero bytes, and the unnumbered string
    // after it becomes item 4, hence the count of 4.
    EXPECT_EQ(out[4].data, (Bytes{0, 4, 0, 0, 5, 'T', 'h', 'i', 'r', 'd', 6, 'F', 'o', 'u', 'r', 't', 'h'}));
    EXPECT_EQ(out[2].where, "s.rtext:11");
}

TEST(RezSource, ErrorsNameTheFileAndLine) {
    struct Case {
        const char* source;
        const char* message;       // what the message starts with
    };
    // Each source has one mistake, and the expected line is where it is noticed. For a missing
    // `end` that is the last line of the text, not the line of the `resource`.
    const Case cases[] = {
        {"resource 'STR ' 1\n  pstring \"unterminated\nend\n", "e.rtext:2: unterminated literal"},
        {"resource 'STR ' 1\n  int8 256\nend\n", "e.rtext:2: number out of range"},
        {"resource 'STR#' 1\n  string 2 \"b\"\n  string 2 \"c\"\nend\n", "e.rtext:3: string 2 comes after item 2"},
        {"resource 'STR ' 1\n  int16 12ab\nend\n", "e.rtext:2: not a number"},
        {"resource 'STR ' 1\n  bogus 1\nend\n", "e.rtext:2: unknown statement `bogus`"},
        {"resource 'STR ' 1\n  string \"x\"\nend\n", "e.rtext:2: `string` lines belong to 'STR#'"},
        {"resource 'STR#' 1\n  int16 0\n  string \"x\"\nend\n", "e.rtext:3: `string` lines cannot follow"},
        {"resource 'DITL' 1\n  item knob 1 0 0 1 1 \"x\"\nend\n", "e.rtext:2: unknown item kind"},
        {"resource 'DITL' 1\n  item icon 1 0 0 1 1 \"x\"\nend\n", "e.rtext:2: `icon` items take resid N"},
        {"resource 'STR ' 1 sticky\nend\n", "e.rtext:1: unknown attribute `sticky`"},
        {"resource 'STR' 1\nend\n", "e.rtext:1: a four-character code needs four characters"},
        {"resource 'STR ' 40000\nend\n", "e.rtext:1: number out of range"},
        {"resource 'STR ' 1\n  hex \"ABC\"\nend\n", "e.rtext:2: hex needs an even number"},
        {"resource 'STR ' 1\n  chars \"\\q\"\nend\n", "e.rtext:2: unknown escape"},
        {"resource 'STR ' 1\n  chars \"\xE2\x82\xAC \xE4\xB8\xAD\"\nend\n", "e.rtext:2: text without a Mac Roman form"},
        {"resource 'STR ' 1\n  file \"no/such/file\"\nend\n", "e.rtext:2: cannot read"},
        {"  pstring \"x\"\n", "e.rtext:1: expected `resource`"},
        {"resource 'STR ' 1\n  pstring \"x\"\n", "e.rtext:2: missing `end`"},
        {"resource 'STR ' 1\nresource 'STR ' 2\n", "e.rtext:2: `resource` inside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        std::vector<CompiledResource> out;
        std::string error;
        EXPECT_FALSE(CompileRezSource(c.source, "e.rtext", &out, &error));
        // rfind with position 0 can match only at the start, so this tests for a prefix and leaves
        // the rest of the message free.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

TEST_F(RezFiles, CompiledFileOpensAndItsStringsReadBack) {
    // Placed beside a.rtext because a `file` statement looks in the folder of its source.
    Write("data.bin", std::string("\x01\x02\x03", 3));
    Write("a.rtext", "resource 'STR#' 300 \"Messages\" purgeable\n"
                     "  string \"Not enough memory.\"\n  string \"Café ^0\"\nend\n"
                     "resource 'STR ' 301\n  pstring \"An error occurred (^0).\"\nend\n"
                     "resource 'BIN ' 5\n  file \"data.bin\"\nend\n");
    std::vector<CompiledResource> resources;
    std::string error;
    ASSERT_TRUE(CompileRezFile(dir_ + "/a.rtext", &resources, &error)) << error;
    const std::string output = dir_ + "/Korvan.RSR";
    ASSERT_TRUE(WriteCompiledResources(output, resources, &error)) << error;

    const int16_t refNum = OpenResFileAtPath(output, 1);
    ASSERT_GT(refNum, 0);
    Str255 s;
    // Indexes start from 1, so this is the second string. Reading it before the first shows that
    // the lengths lead correctly from one item to the next.
    GetIndString(s, 300, 2);
    // The é was two bytes of UTF-8 in the source and is the single Mac Roman byte 8E in the file.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 1), s[0]), "Caf\x8E ^0");
    GetIndString(s, 300, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 1), s[0]), "Not enough memory.");
    Handle list = Get1Resource('STR#', 300);
    // Equality also shows that the resChanged bit set while writing does not come back from the
    // file.
    EXPECT_EQ(GetResAttrs(list), resPurgeable);
    Str255 name;
    GetResInfo(list, nullptr, nullptr, name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Messages");
    StringHandle str = GetString(301);
    ASSERT_NE(str, nullptr);
    // The length byte of the Pascal string: the message has 23 characters.
    EXPECT_EQ((*str)[0], 23);
    Handle bin = Get1Resource('BIN ', 5);
    ASSERT_NE(bin, nullptr);
    // The three bytes of data.bin, with no length or padding added.
    EXPECT_EQ(GetHandleSize(bin), 3);
    CloseResFile(refNum);
}

TEST_F(RezFiles, DuplicateResourcesFailAndLeaveNoFile) {
    std::vector<CompiledResource> resources;
    std::string error;
    ASSERT_TRUE(CompileRezSource("resource 'STR ' 1\nend\n", "a.rtext", &resources, &error));
    ASSERT_TRUE(CompileRezSource("\nresource 'STR ' 1\nend\n", "b.rtext", &resources, &error));
    const std::string output = dir_ + "/out.rsrc";
    EXPECT_FALSE(WriteCompiledResources(output, resources, &error));
    EXPECT_EQ(error, "b.rtext:2: 'STR ' 1 is already defined at a.rtext:1");
    // The duplicate is found before the file is created, so nothing may be there.
    EXPECT_FALSE(std::filesystem::exists(output));
}

// The program's own resource file, as the build made it from resources/*.rtext.
TEST(KorvanRSR, BuiltFileOpensAndHoldsTheMessageLists) {
    // The path is a macro that the build has to supply.
    const std::string path = KORVAN_RSR_PATH;
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    const int16_t refNum = OpenResFileAtPath(path, 1);
    // The test cannot go on without an open file, so this one is an ASSERT and prints the Resource
    // Manager's error.
    ASSERT_GT(refNum, 0) << ResError();
    Str255 s;
    GetIndString(s, 330, 19);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 1), s[0]), "The file was not found.");
    GetIndString(s, 330, 2);   // an item between those defined stays empty
    EXPECT_EQ(s[0], 0);
    EXPECT_GT(Count1Resources('STR#'), 1);
    CloseResFile(refNum);
}

// An alert opens where its resource puts it: wholly below the menu bar (20 pixels), so
// that its first line and its buttons show.
TEST(KorvanRSR, EveryAlertOpensBelowTheMenuBar) {
    const int16_t refNum = OpenResFileAtPath(KORVAN_RSR_PATH, 1);
    ASSERT_GT(refNum, 0) << ResError();
    // Counts only the file just opened, as Get1IndResource below searches only that one; its
    // indexes run from 1 to this count.
    const int16_t count = Count1Resources('ALRT');
    EXPECT_GT(count, 10);
    for (int16_t i = 1; i <= count; ++i) {
        Handle alert = Get1IndResource('ALRT', i);
        ASSERT_NE(alert, nullptr);
        int16_t id = 0;
        ResType type = 0;
        Str255 name;
        GetResInfo(alert, &id, &type, name);
        Rect bounds;   // the Resource Manager gives an alert in host order
        // The rectangle is the first thing in the resource's data. Copying it out avoids reading a
        // Rect through a byte pointer.
        std::memcpy(&bounds, *alert, sizeof bounds);
        // An EXPECT with the id in its message, so one run lists each alert that is out of place.
        EXPECT_GE(bounds.top, 20) << "ALRT " << id;
        EXPECT_GE(bounds.left, 0) << "ALRT " << id;
    }
    CloseResFile(refNum);
}
