// The tool row of a structure window: no button drawn and a beep where one would be, and
// its include popup listing the block's include files and those of the Extensions folder
// and opening the one chosen.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "devtools/driver/Compile.h"
#include "devtools/driver/IncludeFiles.h"
#include "devtools/structure/CDebugToolsGrid.h"
#include "devtools/structure/IncludeWindows.h"
#include "devtools/structure/tests/StructurePaneTestSupport.h"
#include "shell/ResourceSwap.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/text/PascalStrings.h"

namespace {

// Builds a tool row on a test window and checks its include menu, its drawing and what a click
// does. The fixture points the Extensions folder at a temporary one and puts a recorder in place
// of the include windows, so an opened include becomes a name and an offset in two parallel
// vectors. Tests that look at the menu write their files before they build the row, because the
// menu reads the folder only when it is built or rebuilt. TearDown takes both replacements out
// again.
class OpenedIncludes : public IncludeWindows {
public:
    void OpenInclude(ConstStr255Param name, int32_t offset) override {
        opened.push_back(FromPascal(name));
        offsets.push_back(offset);
    }
    std::vector<std::string> opened;
    std::vector<int32_t> offsets;
};

class ToolRow : public panetest::PaneFixture {
protected:
    void SetUp() override {
        PaneFixture::SetUp();
        InstallResourceSwap();   // the row's grid layout is read as the program reads it
        // The old path is kept before it is overwritten, so TearDown can put it back.
        saved = vorl::gExtensionsFolder;
        vorl::gExtensionsFolder = extensions.Path();
        SetIncludeWindows(windows);
    }
    void TearDown() override {
        ResetIncludeWindows();
        vorl::gExtensionsFolder = saved;
        PaneFixture::TearDown();
    }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the next line runs. Binary mode keeps the \r line ends as given.
    void Write(const std::string& name, const std::string& text = "") {
        std::ofstream(extensions.Path() + "/" + name, std::ios::binary) << text;
    }
    // The last argument, false, gives the row without buttons. Files and host.dbug must be in
    // place before this call, since the popup's menu is filled during it.
    CDebugToolsGrid* NewRow() {
        auto* row = new CDebugToolsGrid;
        row->IDebugToolsGrid(kToolRowGrid, root, doc, &host, false);
        return row;
    }
    // Reads the titles back from the menu itself. Menu items count from 1 and the vector from 0,
    // so menu item 4 is items[3].
    static std::vector<std::string> Items(CDebugIncludePop* pop) {
        std::vector<std::string> items;
        MenuHandle menu = pop->popupMenu->GetMacMenu();
        for (int16_t i = 1; i <= CountMItems(menu); ++i) {
            Str255 text;
            GetMenuItemText(menu, i, text);
            items.push_back(FromPascal(text));
        }
        return items;
    }
    // Takes the expected wording from the string list instead of literals, so a reworded heading
    // does not break the tests.
    static std::string Str(int16_t index) {
        Str255 s;
        GetIndString(s, kIncludePopupStrings, index);
        return FromPascal(s);
    }

    // The fixture's members outlive TearDown, so the folder object and the recorder below still
    // exist while the globals point at them.
    testsupport::TempFolder extensions{"toolrow-ext"};
    std::string saved;
    OpenedIncludes windows;
};

TEST_F(ToolRow, ABlockWithoutIncludesListsItsSourceAndTheExtensionsFiles) {
    // These names try the filter and the order: the ending counts in either case, "plainhc" fails
    // for want of a dot, and a plain byte order would put "B.HC" before "a.h".
    for (const char* f : {"c.Hc", "a.h", "B.HC", "plainhc", "notes.txt"}) Write(f);
    CDebugToolsGrid* row = NewRow();
    CDebugIncludePop* pop = row->includePop;
    ASSERT_NE(pop, nullptr);
    const std::vector<std::string> expected = {Str(kOwnSourceItem), "-", Str(kBlockIncludesHeading), "-",
                                               Str(kExtensionsHeading), "a.h", "B.HC", "c.Hc"};
    EXPECT_EQ(Items(pop), expected);
    Style face = 0;
    GetItemStyle(pop->popupMenu->GetMacMenu(), 3, &face);
    // The QuickDraw style bits add up: bold is 1 and underline is 4.
    EXPECT_EQ(face, 5) << "headings are bold and underlined";
    EXPECT_EQ(pop->popupMenu->GetHighlightSelection(), 1);
    EXPECT_EQ(pop->GetValue(), 0);
}

TEST_F(ToolRow, TheBlocksIncludesComeFromItsDebugInformationSortedWithoutRegardToCase) {
    Write("Zeta.h", "REAL z;\r");
    Write("alpha.h", "REAL a;\r");
    Write("C.h");
    Write("b.h");
    // The includes stand in the reverse of the expected order, so the menu cannot come out sorted
    // by chance.
    const std::string source = "#include \"Zeta.h\"\r#include \"alpha.h\"\r";
    vorl::BlockSource src;
    // src only points into source, so source must stay alive and unchanged until Compile returns.
    src.text = reinterpret_cast<const unsigned char*>(source.data());
    src.size = static_cast<int32_t>(source.size());
    src.debugging = true;
    vorl::CompiledBlock block;
    ASSERT_EQ(vorl::Compile(src, block), 0);
    ASSERT_NE(block.dbug, nullptr);
    host.dbug = block.dbug;
    // The host holds the debug information from here on; clearing the block's pointer keeps
    // Dispose from reaching it.
    block.dbug = nullptr;
    block.Dispose();

    CDebugToolsGrid* row = NewRow();
    CDebugIncludePop* pop = row->includePop;
    const std::vector<std::string> items = Items(pop);
    // Own source, separator, heading, two includes, separator, heading and four Extensions files
    // make 11. begin() + 7 below is therefore menu item 8, the first Extensions file.
    ASSERT_EQ(items.size(), 11u);
    EXPECT_EQ(items[3], "alpha.h");
    EXPECT_EQ(items[4], "Zeta.h");
    EXPECT_EQ((std::vector<std::string>(items.begin() + 7, items.end())),
              (std::vector<std::string>{"alpha.h", "b.h", "C.h", "Zeta.h"}));

    // Headings and the own source open nothing; a file opens and the popup goes back to item 1.
    struct Case { int16_t item; const char* opens; };
    const Case cases[] = {{1, nullptr}, {3, nullptr}, {7, nullptr}, {5, "Zeta.h"}, {4, "alpha.h"}, {10, "C.h"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        windows.opened.clear();
        pop->Choose(c.item);
        if (c.opens == nullptr) EXPECT_TRUE(windows.opened.empty());
        else EXPECT_EQ(windows.opened, std::vector<std::string>{c.opens});
        EXPECT_EQ(pop->popupMenu->GetHighlightSelection(), 1);
    }

    // The window rebuilds the menu when it comes forward: a file added meanwhile is there.
    Write("d.h");
    row->BuildIncludesMenu();
    // "d.h" sorts before "Zeta.h", so the last item stays the same. A count of 12, not 11 + 12 =
    // 23, shows that the rebuild replaces the old items.
    EXPECT_EQ(Items(pop).back(), "Zeta.h");
    EXPECT_EQ(Items(pop).size(), 12u);
}

TEST_F(ToolRow, NoButtonIsDrawnAndAClickWhereOneWouldBeBeeps) {
    CDebugToolsGrid* row = NewRow();
    EXPECT_FALSE(row->IsToolAvailable(1));
    EXPECT_EQ(row->GetHelpResID(), kToolRowHelp);
    // Indexed by item number: 1 to 5 are the buttons' places, and 0 and 6, just outside them, must
    // answer command 0.
    const int32_t commands[] = {0, 1526, 1527, 1528, 1529, 30000, 0};
    for (int16_t item = 0; item <= 6; ++item) EXPECT_EQ(row->GetCommandFromItem(item), commands[item]) << item;
    EXPECT_GE(row->width, 2000) << "the row spans any window width";

    root->Prepare();
    Rect all = window->portRect;
    row->DrawAll(&all);
    Rect last;
    row->FindItemBox(kToolButtonCount, &last);
    const uint32_t grey = Pixel(30, 10);
    for (int h = 2; h < last.right; h += 3)
        for (int v = 2; v < last.bottom - 2; v += 3) ASSERT_EQ(Pixel(h, v), grey) << h << "," << v;
    EXPECT_NE(grey, Pixel(30, 100)) << "the row is grey, not the window's white";

    const int32_t beeps = SysBeepCount();
    // A Point holds v before h, so this is 10 down and 60 across.
    row->DoClick(Point{10, 60}, 0, 0);   // the third button's place
    EXPECT_EQ(SysBeepCount(), beeps + 1);
    EXPECT_TRUE(doc->commands.empty()) << "nothing is sent";
}

// A debugger's row: each button is its own icon on a raised face, and a click sends its command.
TEST_F(ToolRow, ADebuggersRowShowsEachButtonsIconAndSendsItsCommand) {
    auto* row = new CDebugToolsGrid;
    row->IDebugToolsGrid(kToolRowGrid, root, doc, &host, true);
    root->Prepare();
    Rect all = window->portRect;
    row->DrawAll(&all);

    constexpr uint32_t kGreen = 0x1FB714, kRed = 0xDD0806;
    struct Case { int16_t item; int32_t command; uint32_t colour; };   // colour 0: a black icon
    const Case cases[] = {{1, 1526, kGreen}, {2, 1527, 0}, {3, 1528, 0}, {4, 1529, 0}, {5, 30000, kRed}};
    std::vector<std::string> icons;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Rect box;
        row->FindItemBox(c.item, &box);
        // The icon's 16 by 16 square inside the face, and its pixels as a picture to compare.
        std::string icon;
        int coloured = 0;
        for (int v = box.top + 3; v < box.top + 19; ++v)
            for (int h = box.left + 5; h < box.left + 21; ++h) {
                // The picture keeps only black against not black, 256 characters row by row, so
                // the comparison at the end is of shapes and not of colours.
                icon += Pixel(h, v) == 0 ? '#' : '.';
                coloured += Pixel(h, v) == c.colour;
            }
        EXPECT_GT(coloured, 12) << "the icon is drawn in its colour";
        EXPECT_EQ(Pixel(box.left + 1, box.top + 12), 0u) << "the face's left edge";
        icons.push_back(icon);

        doc->commands.clear();
        const int32_t beeps = SysBeepCount();
        row->DoClick(Point{static_cast<int16_t>(box.top + 12), static_cast<int16_t>(box.left + 12)}, 0, 0);
        EXPECT_EQ(SysBeepCount(), beeps);
        EXPECT_EQ(doc->commands, std::vector<int32_t>{c.command});
        EXPECT_EQ(row->GetSelection(), 0) << "the button is up again";
    }
    // j starts past i, so the five icons are compared as ten different pairs.
    for (size_t i = 0; i < icons.size(); ++i)
        for (size_t j = i + 1; j < icons.size(); ++j) EXPECT_NE(icons[i], icons[j]) << "buttons " << i + 1 << ", " << j + 1;
}

TEST_F(ToolRow, ACompileErrorInAnIncludeOpensThatFileAtTheError) {
    // The first line is seven characters and a \r, offsets 0 to 7, so offset 8 is where the second
    // declaration of x begins.
    Write("bad.h", "REAL x;\rREAL x;\r");
    const std::string source = "#include \"bad.h\"\r";
    vorl::BlockSource src;
    src.text = reinterpret_cast<const unsigned char*>(source.data());
    src.size = static_cast<int32_t>(source.size());
    vorl::CompiledBlock block;
    vorl::CompileErrorReport report;
    ASSERT_EQ(vorl::Compile(src, block, &report), 1);
    ASSERT_GT(report.level, 0);
    ShowCompileErrorPlace(report);
    // This must be an ASSERT: offsets[0] below exists only if a window was opened.
    ASSERT_EQ(windows.opened, std::vector<std::string>{"bad.h"});
    EXPECT_GE(windows.offsets[0], 8) << "the caret goes to the second line";
}

}  // namespace
