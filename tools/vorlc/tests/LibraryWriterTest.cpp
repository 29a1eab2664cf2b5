// tools/vorlc/tests/LibraryWriterTest.cpp
// A block type compiled into a library file and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "shell/ResourceSwap.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "tools/vorlc/LibraryWriter.h"
#include "testsupport/TempPath.h"

namespace {

TEST(Vorlc, BlockTypeWrittenIntoTheLibrary) {
    InstallResourceSwap();
    const std::string path = testsupport::TempPath("vorlc_test.lik");
    std::filesystem::remove(path);
    vorlc::BlockTypeFiles files{path, "Adder", "REAL total;\ron simulate { ValueOut = ValueIn * 2; }\r", {"ValueIn", "ValueOut"}, false, {}, "", "", "", {}};
    ASSERT_EQ(vorlc::CompileIntoLibrary(files), "");
    // Compiling again replaces the block type rather than adding a second one.
    ASSERT_EQ(vorlc::CompileIntoLibrary(files), "");
    files.connectors = {"Middle"};
    EXPECT_NE(vorlc::CompileIntoLibrary(files).find("not a connector name"), std::string::npos);
    files.connectors = {"ValueIn", "ValueOut"};
    files.source = "on simulate { ValueOut = ; }";
    files.sourceName = "Adder.vorl";
    bool inSource = false;
    EXPECT_EQ(vorlc::CompileIntoLibrary(files, &inSource).rfind("Adder.vorl:1:26: ", 0), 0u);
    EXPECT_TRUE(inSource);

    const int16_t ref = OpenResFileAtPath(path, 1);
    ASSERT_NE(ref, kResFileNotOpened);
    UseResFile(ref);
    const unsigned char name[] = "\x05" "Adder";
    for (ResType t : {ResType{'VORL'}, ResType{'CLST'}, ResType{'PARM'}, ResType{'MSTA'}, ResType{'MCOD'}, ResType{'MSTT'}}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(Count1Resources(t), 1);
        Handle h = Get1NamedResource(t, name);
        ASSERT_NE(h, nullptr);
        short id = 0;
        ResType type = 0;
        Str255 n;
        GetResInfo(h, &id, &type, n);
        EXPECT_GE(id, 1024);
    }
    Handle parmH = Get1NamedResource('PARM', name);
    ASSERT_EQ(GetHandleSize(parmH), 48 + 2 * 10);
    EXPECT_EQ(parm::Get16(*parmH, parm::kVersion), parm::kCurrentVersion);
    EXPECT_EQ(parm::Get16(*parmH, parm::kNumConnectors), 2);
    EXPECT_EQ(static_cast<uint8_t>((*parmH)[parm::kMachineFlags]), 2);
    EXPECT_EQ((*parmH)[48], 0);        // ValueIn is an input
    EXPECT_EQ((*parmH)[58], 1);        // ValueOut an output
    Handle code = Get1NamedResource('MCOD', name);
    EXPECT_EQ(static_cast<uint8_t>((*code)[0]), 0xe8);   // the entry stub
    EXPECT_EQ(Get1NamedResource('DBUG', name), nullptr);
    CloseResFile(ref);
}

// Several block types go into the library in one replacement of the file: a name given
// twice keeps the later one, and a failure keeps those before it.
TEST(Vorlc, SeveralBlockTypesWrittenTogether) {
    InstallResourceSwap();
    const std::string path = testsupport::TempPath("vorlc_several.lik");
    std::filesystem::remove(path);
    auto blockType = [&](const char* name, const char* source) {
        return vorlc::BlockTypeFiles{path, name, source, {"ValueIn", "ValueOut"}, false, {}, "", "", "", {}, ""};
    };
    const std::vector<vorlc::BlockTypeFiles> first = {
        blockType("Twice", "on simulate { ValueOut = ValueIn * 2; }\r"),
        blockType("Thrice", "on simulate { ValueOut = ValueIn * 3; }\r"),
        blockType("Twice", "on simulate { ValueOut = ValueIn + ValueIn; }\r"),
    };
    ASSERT_EQ(vorlc::CompileIntoLibrary(first), "");
    std::vector<vorlc::BlockTypeFiles> second = {blockType("Half", "on simulate { ValueOut = ValueIn / 2; }\r"),
                                                 blockType("Broken", "on simulate { ValueOut = ; }\r"),
                                                 blockType("Never", "on simulate { ValueOut = 0; }\r")};
    second[1].sourceName = "Broken.vorl";
    bool inSource = false;
    EXPECT_EQ(vorlc::CompileIntoLibrary(second, &inSource).rfind("Broken.vorl:1:26: ", 0), 0u);
    EXPECT_TRUE(inSource);

    const int16_t ref = OpenResFileAtPath(path, 1);
    ASSERT_NE(ref, kResFileNotOpened);
    UseResFile(ref);
    EXPECT_EQ(Count1Resources('MCOD'), 3);
    EXPECT_EQ(Count1Resources('VORL'), 3);
    struct Kept {
        const char* name;
        std::string source;   // empty: not in the library
    };
    const Kept kept[] = {{"\x05" "Twice", first[2].source}, {"\x06" "Thrice", first[1].source},
                         {"\x04" "Half", second[0].source}, {"\x06" "Broken", ""}, {"\x05" "Never", ""}};
    for (const Kept& k : kept) {
        SCOPED_TRACE(k.name + 1);
        const auto* name = reinterpret_cast<const unsigned char*>(k.name);
        Handle vorl = Get1NamedResource('VORL', name);
        if (k.source.empty()) {
            EXPECT_EQ(vorl, nullptr);
            EXPECT_EQ(Get1NamedResource('MCOD', name), nullptr);
            continue;
        }
        ASSERT_NE(vorl, nullptr);
        EXPECT_EQ(std::string(*vorl, static_cast<size_t>(GetHandleSize(vorl))), k.source);
        EXPECT_NE(Get1NamedResource('MCOD', name), nullptr);
        EXPECT_NE(Get1NamedResource('PARM', name), nullptr);
    }
    CloseResFile(ref);
}

TEST(Vorlc, DialogItemsAreParsedFromTheirText) {
    struct Case {
        const char* text;
        bool ok;
        uint8_t kind;
        uint8_t group;
        int16_t rows;
        uint8_t columns;
    };
    const Case cases[] = {
        {"number:Rate:Inflow rate", true, 5, 0, 0, 0},
        {"check:Off:Switched off", true, 2, 0, 0, 0},
        {"radio:Fast:Fast:3", true, 3, 3, 0, 0},
        {"text:Title:Title:31", true, 8, 0, 31, 0},
        {"table:Points:Points:10:2", true, 7, 0, 10, 2},
        {"static::Some words", true, 9, 0, 0, 0},
        {"popup:Mode:Fast;Slow;Off", true, 16, 0, 0, 0},
        {"popup::Fast;Slow", false, 0, 0, 0, 0},
        {"number::No name", false, 0, 0, 0, 0},
        {"radio:Fast:Fast", false, 0, 0, 0, 0},          // the group is missing
        {"radio:Fast:Fast:256", false, 0, 0, 0, 0},
        {"text:Title:Title:0", false, 0, 0, 0, 0},
        {"table:T:T:10", false, 0, 0, 0, 0},
        {"table:T:T:10:x", false, 0, 0, 0, 0},
        {"slider:S:S", false, 0, 0, 0, 0},
        {"number:ANameOfMoreThanThirtyOneCharacters:x", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        vorlc::DialogItem item;
        ASSERT_EQ(vorlc::ParseDialogItem(c.text, item), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(item.kind, c.kind);
        EXPECT_EQ(item.radioGroup, c.group);
        EXPECT_EQ(item.rows, c.rows);
        EXPECT_EQ(item.columns, c.columns);
    }
}

// Tabs: the names follow the block type's (empty) string in its header, and each item
// records the tab it was given after.
TEST(Vorlc, DialogTabsAreWrittenIntoTheHeaderAndTheItems) {
    InstallResourceSwap();
    const std::string path = testsupport::TempPath("vorlc_tabs.lik");
    std::filesystem::remove(path);
    vorlc::BlockTypeFiles files{path, "Pick", "on simulate { ValueOut = ValueIn * Mode; }\r",
                                {"ValueIn", "ValueOut"}, false, {}, "", "", "", {}};
    const std::pair<const char*, uint8_t> items[] = {{"check:Off:Off", 0}, {"popup:Mode:One;Two", 1}, {"number:K:K", 2}};
    for (const auto& [text, tab] : items) {
        vorlc::DialogItem item;
        ASSERT_TRUE(vorlc::ParseDialogItem(text, item));
        item.tab = tab;
        files.items.push_back(item);
    }
    files.tabs = {"Main", "Extra"};
    ASSERT_EQ(vorlc::CompileIntoLibrary(files), "");
    files.tabs.assign(17, "T");
    EXPECT_NE(vorlc::CompileIntoLibrary(files), "");   // one tab too many

    const int16_t ref = OpenResFileAtPath(path, 1);
    ASSERT_NE(ref, kResFileNotOpened);
    UseResFile(ref);
    const unsigned char name[] = "\x04" "Pick";
    auto* vocab = new CVocab;   // only its header is read
    vocab->blockHeader = Get1NamedResource('PARM', name);
    ASSERT_NE(vocab->blockHeader, nullptr);
    ASSERT_EQ(vocab->GetNumTabs(), 2);
    Str255 tab;
    vocab->GetTabString(2, tab);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(tab + 1), tab[0]), "Extra");
    Handle msta = Get1NamedResource('MSTA', name);
    ASSERT_NE(msta, nullptr);
    for (int16_t k = 1; k <= 3; ++k) {   // after OK and Cancel, which show on every tab
        const unsigned char* record = nullptr;
        ASSERT_EQ(GetMstaItem(msta, k + 2, &record, nullptr, nullptr), k + 2);
        EXPECT_EQ(record[kMstaFlagsOffset] & 0x0F, items[k - 1].second) << k;
    }
    for (int16_t k = 1; k <= 2; ++k) {
        const unsigned char* record = nullptr;
        ASSERT_EQ(GetMstaItem(msta, k, &record, nullptr, nullptr), k);
        EXPECT_EQ(record[kMstaFlagsOffset] & 0x0F, 0) << k;
    }
    Handle ditl = Get1NamedResource('DITL', name);
    int32_t length = 0;
    const unsigned char* popup = GetDitl(ditl, 4, &length);
    EXPECT_EQ(popup[12], 3);   // a popup, its choices as its text
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(popup + 14), popup[13]), "One;Two");
    // The field's label, item 6 after the items, has a record of its own after theirs: a
    // static text without a name on the field's tab, so that it shows with the field alone.
    ASSERT_EQ(GetMstaNumItems(msta), 6);
    const unsigned char* labelRecord = nullptr;
    ASSERT_EQ(GetMstaItem(msta, 6, &labelRecord, nullptr, nullptr), 6);
    EXPECT_EQ(labelRecord[0], kMstaStatic);
    EXPECT_EQ(labelRecord[kMstaNameOffset], 0);
    EXPECT_EQ(labelRecord[kMstaFlagsOffset] & 0x0F, 2);
    // Rows: the check box on every tab at the 10-pixel margin, then each tab's first row
    // under it, 24 pixels down; the label 2 pixels below its field's top.
    auto top = [&](int16_t item) { return parm::Get16(GetDitl(ditl, item, &length), 4); };
    EXPECT_EQ(top(3), 10);
    EXPECT_EQ(top(4), 34);
    EXPECT_EQ(top(5), 34);
    EXPECT_EQ(top(6), 36);
    vocab->blockHeader = nullptr;
    CloseResFile(ref);
}

TEST(Vorlc, DialogIconAndHelpAreWrittenWithTheBlockType) {
    InstallResourceSwap();
    const std::string path = testsupport::TempPath("vorlc_dialog.lik");
    std::filesystem::remove(path);
    vorlc::BlockTypeFiles files{path, "Gain", "REAL k;\ron simulate { k = Factor; if (Off) ValueOut = 0; else ValueOut = ValueIn * k; }\r",
                                {"ValueIn", "ValueOut"}, false, {}, "", "", "", {}};
    for (const char* text : {"number:Factor:Factor", "check:Off:Switched off", "text:Note:Note:20"}) {
        vorlc::DialogItem item;
        ASSERT_TRUE(vorlc::ParseDialogItem(text, item));
        files.items.push_back(item);
    }
    files.help = "Gain\rMultiplies its input.";
    // Animation objects lie in an icon, each in a rectangle of its own.
    files.animations = {Rect{4, 20, 24, 30}};
    EXPECT_NE(vorlc::CompileIntoLibrary(files).find("give the block an icon"), std::string::npos);
    files.iconText = "Gain";
    files.animations = {Rect{4, 20, 4, 30}};
    EXPECT_NE(vorlc::CompileIntoLibrary(files).find("An animation object needs a rectangle"), std::string::npos);
    files.animations = {Rect{4, 20, 24, 30}};
    ASSERT_EQ(vorlc::CompileIntoLibrary(files), "");

    const int16_t ref = OpenResFileAtPath(path, 1);
    ASSERT_NE(ref, kResFileNotOpened);
    UseResFile(ref);
    const unsigned char name[] = "\x04" "Gain";
    // 'MSTA': the OK and Cancel buttons as items 1 and 2, then the three records numbered
    // 3 to 5 in the order given, the sizes of the values (8 + 2 + 20 bytes, counted with
    // 10-byte reals: 10 + 2 + 20; the buttons hold none).
    Handle msta = Get1NamedResource('MSTA', name);
    ASSERT_NE(msta, nullptr);
    ASSERT_EQ(GetMstaNumItems(msta), 5);
    EXPECT_EQ(parm::Get32(*msta, 12), 32);
    const uint8_t kinds[] = {1, 1, 5, 2, 8};
    const char* names[] = {"OK", "Cancel", "Factor", "Off", "Note"};
    for (int16_t k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        const unsigned char* record = nullptr;
        int32_t length = 0;
        ASSERT_EQ(GetMstaItem(msta, k, &record, &length, nullptr), k);
        EXPECT_EQ(record[0], kinds[k - 1]);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + kMstaNameOffset + 1), record[kMstaNameOffset]),
                  names[k - 1]);
    }
    // 'DITL': OK, Cancel, the three items, then the labels of the two fields.
    Handle ditl = Get1NamedResource('DITL', name);
    ASSERT_NE(ditl, nullptr);
    EXPECT_EQ(parm::Get16(*ditl, 0), 6);
    int32_t length = 0;
    const unsigned char* label = GetDitl(ditl, 6, &length);
    EXPECT_EQ(label[12], 8);   // static text
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(label + 14), label[13]), "Factor");
    // The buttons: push buttons titled OK and Cancel in a row under every other item, OK
    // on the right.
    auto rect = [](const unsigned char* item) {
        return Rect{parm::Get16(item, 4), parm::Get16(item, 6), parm::Get16(item, 8), parm::Get16(item, 10)};
    };
    const unsigned char* ok = GetDitl(ditl, 1, &length);
    const unsigned char* cancel = GetDitl(ditl, 2, &length);
    EXPECT_EQ(ok[12], 4);
    EXPECT_EQ(cancel[12], 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ok + 14), ok[13]), "OK");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cancel + 14), cancel[13]), "Cancel");
    EXPECT_LE(rect(cancel).right, rect(ok).left);
    EXPECT_EQ(rect(cancel).top, rect(ok).top);
    // The frame runs from the canvas origin, so the dialog's size (right - left, bottom -
    // top) holds every item with its margin.
    const Rect frame{parm::Get16(*msta, 0), parm::Get16(*msta, 2), parm::Get16(*msta, 4), parm::Get16(*msta, 6)};
    EXPECT_EQ(frame.top, 0);
    EXPECT_EQ(frame.left, 0);
    for (int16_t k = 1; k <= 7; ++k) {
        const Rect r = rect(GetDitl(ditl, k, &length));
        EXPECT_LE(r.right, frame.right) << k;
        EXPECT_LE(r.bottom, frame.bottom) << k;
        if (k > 2) {
            EXPECT_LT(r.bottom, rect(ok).top) << k;
        }
    }
    // The icon is a picture as wide as the connectors' columns, off the corner as the icon
    // editor would have it; the help text as given.
    Handle pict = Get1NamedResource('PICT', name);
    ASSERT_NE(pict, nullptr);
    const Rect picFrame = (*reinterpret_cast<PicHandle>(pict))->picFrame;
    EXPECT_EQ(picFrame.right - picFrame.left, 60);
    EXPECT_EQ(picFrame.top, 10);
    EXPECT_EQ(picFrame.left, 10);
    Handle header = Get1NamedResource('PARM', name);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ((*header)[parm::kHasAnimation], 1) << "the icon has animation objects";
    auto connectorRect = [&](int k) {
        const unsigned char* con = reinterpret_cast<unsigned char*>(*header) + parm::kHeaderSize + parm::kConnectorSize * k;
        return Rect{parm::Get16(con, 2), parm::Get16(con, 4), parm::Get16(con, 6), parm::Get16(con, 8)};
    };

    // The icon's objects: the picture of the body alone at the picture's frame, a
    // connector object at each connector of the header, the animation object hidden at
    // its place from the picture's corner, then the end of the list.
    Handle objects = Get1NamedResource('MOBJ', name);
    ASSERT_NE(objects, nullptr);
    const auto* at = reinterpret_cast<const uint8_t*>(*objects);
    const auto* end = at + GetHandleSize(objects);
    auto boundsOf = [](const uint8_t* record) {
        Rect r;
        std::memcpy(&r, record, sizeof r);
        return r;
    };
    ASSERT_GE(end - at, 4 * 44 + 4);
    EXPECT_EQ(at[23], 17) << "a picture";
    const Rect pictureBounds = boundsOf(at);
    EXPECT_TRUE(EqualRect(&picFrame, &pictureBounds));
    int32_t pictSize = 0;
    std::memcpy(&pictSize, at + 44, 4);
    ASSERT_GT(pictSize, 10);
    Handle body = NewHandle(pictSize);
    std::memcpy(*body, at + 48, static_cast<size_t>(pictSize));
    at += 48 + pictSize;
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(at[23], 15) << "a connector of any type";
        EXPECT_EQ(at[25], k + 1) << "numbered as the header's connectors";
        EXPECT_EQ(at[26], k) << "the output is marked";
        const Rect r = connectorRect(k), b = boundsOf(at);
        EXPECT_EQ((b.left + b.right) / 2, picFrame.left + (r.left + r.right) / 2);
        EXPECT_EQ((b.top + b.bottom) / 2, picFrame.top + (r.top + r.bottom) / 2);
        at += 44;
    }
    EXPECT_EQ(at[23], 12) << "an animation object";
    EXPECT_EQ(at[25], 1);
    EXPECT_EQ(at[38], 0) << "hidden until block code shows it";
    const Rect animation = boundsOf(at), expected{14, 30, 34, 40};
    EXPECT_TRUE(EqualRect(&animation, &expected));
    at += 44;
    int32_t marker = 0;
    std::memcpy(&marker, at, 4);
    EXPECT_EQ(marker, 'endM');

    // Drawn, the icon shows its connectors where the block header puts them: the input's
    // square on the left framed once round a blank middle, the output's on the right
    // framed twice. The body's picture under the connector objects shows none of them.
    {
        GWorldPtr world = nullptr;
        const Rect bounds{0, 0, 64, 64};
        ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
        CGrafPtr savedPort = nullptr;
        GDHandle savedDevice = nullptr;
        GetGWorld(&savedPort, &savedDevice);
        SetGWorld(world, nullptr);
        auto inked = [](int16_t h, int16_t v) {
            RGBColor c{};
            GetCPixel(h, v, &c);
            return c.red < 0xC000 || c.green < 0xC000 || c.blue < 0xC000;
        };
        for (Handle shown : {pict, body}) {
            SCOPED_TRACE(shown == pict ? "the icon" : "the body's picture");
            EraseRect(&bounds);
            const Rect frame{0, 0, static_cast<int16_t>(picFrame.bottom - picFrame.top),
                             static_cast<int16_t>(picFrame.right - picFrame.left)};
            DrawPicture(reinterpret_cast<PicHandle>(shown), &frame);
            for (int k = 0; k < 2; ++k) {
                SCOPED_TRACE(k == 0 ? "input" : "output");
                const Rect r = connectorRect(k);
                const int16_t midH = static_cast<int16_t>((r.left + r.right) / 2);
                if (shown == body) {
                    EXPECT_FALSE(inked(midH, static_cast<int16_t>(r.top + 2))) << "no connector in the body's picture";
                    continue;
                }
                EXPECT_TRUE(inked(midH, static_cast<int16_t>(r.top + 2))) << "the square's frame";
                EXPECT_EQ(inked(midH, static_cast<int16_t>(r.top + 3)), k == 1) << "a second frame for an output only";
                EXPECT_FALSE(inked(midH, static_cast<int16_t>(r.top + 5))) << "the square's middle";
            }
        }
        SetGWorld(savedPort, savedDevice);
        DisposeGWorld(world);
    }
    DisposeHandle(body);
    Handle help = Get1NamedResource('HELP', name);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(std::string(*help, static_cast<size_t>(GetHandleSize(help))), files.help);
    CloseResFile(ref);
}

}  // namespace
