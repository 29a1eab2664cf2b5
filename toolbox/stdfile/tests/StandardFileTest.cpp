// toolbox/stdfile/tests/StandardFileTest.cpp
// The file dialogs answered by script on the headless desktop, over a small folder tree:
// the files offered, the file chosen, folders entered and left, saving and cancelling.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "host/display/HeadlessDisplay.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/events/Events.h"
#include "toolbox/stdfile/StandardFile.h"
#include "testsupport/TempPath.h"
#include "toolbox/text/PascalStrings.h"

namespace {

using testsupport::P;

constexpr uint8_t kVKDownArrow = 0x7D;
constexpr Point kWhere{50, 50};     // the dialogs' top left on the screen

std::string Name(const unsigned char* s) { return FromPascal(s); }

// A folder holding Alpha (TEXT), Beta (KV2L), Gamma (TEXT), an invisible .secret and a
// folder Sub with Delta (TEXT); the dialogs start in it.
class FileDialogSession : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        ProgramResourcesTest::SetUp();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        ASSERT_EQ(DirIDForPath(root, &rootID), noErr);
        for (auto [name, type] : std::vector<std::pair<const char*, OSType>>{
                 {"Alpha", 'TEXT'}, {"Beta", 'KV2L'}, {"Gamma", 'TEXT'}, {".secret", 'TEXT'}})
            ASSERT_EQ(HCreate(kHostVRefNum, rootID, P(name), 'KRVN', type), noErr);
        ASSERT_EQ(DirCreate(kHostVRefNum, rootID, P("Sub"), &subID), noErr);
        ASSERT_EQ(HCreate(kHostVRefNum, subID, P("Delta"), 'KRVN', 'TEXT'), noErr);
        LMSetCurDirStore(rootID);
    }
    void TearDown() override {
        testsupport::StopHeadlessDesktop();
        ProgramResourcesTest::TearDown();
    }
    void Down(int times) {
        for (int i = 0; i < times; ++i) display.PostKey(kVKDownArrow, 0x1F);
    }
    void Return() { display.PostKey(kVKReturn, 0x0D); }
    void Type(const std::string& text) {
        for (char ch : text) display.PostKey(0, static_cast<uint8_t>(ch));
    }
    // A click at a point of a dialog whose top left is `origin`.
    void Click(int16_t h, int16_t v, Point origin = kWhere) {
        display.PostMouseMove(static_cast<int16_t>(origin.h + h), static_cast<int16_t>(origin.v + v));
        display.PostClick(static_cast<int16_t>(origin.h + h), static_cast<int16_t>(origin.v + v));
    }
    // The height of a list row: a line of a new window's font.
    int16_t RowHeight() {
        Rect bounds{40, 40, 100, 100};
        WindowPtr w = NewWindow(nullptr, &bounds, P(""), false, documentProc, nullptr, false, 0);
        GrafPtr saved;
        GetPort(&saved);
        SetPort(w);
        FontInfo font;
        GetFontInfo(&font);
        SetPort(saved);
        DisposeWindow(w);
        return static_cast<int16_t>(font.ascent + font.descent + font.leading);
    }
    int32_t FolderOf(const SFReply& reply) {
        int16_t vRefNum = 0;
        int32_t dirID = 0, procID = 0;
        EXPECT_EQ(GetWDInfo(reply.vRefNum, &vRefNum, &dirID, &procID), noErr);
        return dirID;
    }

    host::HeadlessDisplay& display = host::Headless();
    const testsupport::TempFolder temp_{"stdfile"};
    const std::string root = temp_.Path();
    int32_t rootID = 0;
    int32_t subID = 0;
};

Boolean LeaveOutAlpha(CInfoPBPtr pb) { return Name(pb->hFileInfo.ioNamePtr) == "Alpha"; }

TEST_F(FileDialogSession, TheOpenDialogAnswersTheFileChosen) {
    const OSType text[4] = {'TEXT'};
    struct Case {
        const char* what;
        int16_t numTypes;
        FileFilterUPP filter;
        std::function<void()> script;
        std::string name;     // empty: cancelled
        OSType type;
        bool inSub;
    };
    const std::vector<Case> cases = {
        {"text files: the second is Gamma", 1, nullptr, [&] { Down(2); Return(); }, "Gamma", 'TEXT', false},
        {"every type: the second is Beta", -1, nullptr, [&] { Down(2); Return(); }, "Beta", 'KV2L', false},
        {"the filter leaves Alpha out", -1, LeaveOutAlpha, [&] { Down(1); Return(); }, "Beta", 'KV2L', false},
        {"typing selects by name", 1, nullptr, [&] { Type("g"); Return(); }, "Gamma", 'TEXT', false},
        {"typing past the last name", -1, nullptr, [&] { Type("BZ"); Return(); }, "Gamma", 'TEXT', false},
        {"a double-click on the first row", 1, nullptr, [&] { Click(60, 40); Click(60, 40); }, "Alpha", 'TEXT', false},
        {"into Sub and its first file", 1, nullptr, [&] { Down(3); Return(); Down(1); Return(); }, "Delta", 'TEXT', true},
        {"Escape cancels", 1, nullptr, [&] { Down(1); display.PostKey(kVKEscape, 0x1B); }, "", 0, false},
        {"Cancel cancels", 1, nullptr, [&] { Down(1); Click(290, 176); }, "", 0, false},
        {"Open with nothing chosen", 1, nullptr, [&] { Return(); }, "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LMSetCurDirStore(rootID);
        display.Clear();
        c.script();
        SFReply reply;
        reply.good = true;
        reply.fName[0] = 9;
        SFPGetFile(kWhere, P(""), c.filter, c.numTypes, text, nullptr, &reply, sfGetDialogID, nullptr);
        EXPECT_EQ(reply.good != 0, !c.name.empty());
        EXPECT_EQ(Name(reply.fName), c.name);
        EXPECT_EQ(reply.fType, c.type);
        if (reply.good) {
            EXPECT_EQ(FolderOf(reply), c.inSub ? subID : rootID);
        }
        EXPECT_EQ(LMGetWindowList(), nullptr);                   // the dialog is gone
    }
    // The next dialog starts in the folder of the last file chosen.
    display.Clear();
    Down(1);
    Return();
    SFReply reply;
    SFGetFile(kWhere, P(""), nullptr, -1, nullptr, nullptr, &reply);
    EXPECT_EQ(Name(reply.fName), "Alpha");
}

TEST_F(FileDialogSession, UpAFolderListsTheParent) {
    LMSetCurDirStore(subID);
    const Point centred{93, 146};          // a third down the free height, centred across
    Click(290, 42, centred);
    Down(2);
    Return();
    StandardFileReply reply;
    StandardGetFile(nullptr, -1, nullptr, &reply);
    ASSERT_TRUE(reply.sfGood);
    EXPECT_EQ(reply.sfFile.parID, rootID);
    EXPECT_EQ(Name(reply.sfFile.name), "Beta");
    EXPECT_EQ(reply.sfType, static_cast<OSType>('KV2L'));
}

TEST_F(FileDialogSession, TheSaveDialogAnswersTheNameTyped) {
    struct Case {
        const char* what;
        std::function<void()> script;
        std::string name;
        bool replacing;
    };
    const std::vector<Case> cases = {
        {"the suggested name", [&] { Return(); }, "Untitled", false},
        {"a new name", [&] { Type("Model 2"); Return(); }, "Model 2", false},
        {"over a file, replacing it", [&] { Type("Beta"); Return(); dialogs::QueueAlertAnswer(2); }, "Beta", true},
        {"over a file, not replacing it", [&] { Type("Beta"); Return(); }, "", false},
        {"a name with a colon is refused", [&] { Type("a:b"); Return(); }, "", false},
        {"the name of a folder is refused", [&] { Type("Sub"); Return(); }, "", false},
        {"Escape cancels", [&] { Type("X"); display.PostKey(kVKEscape, 0x1B); }, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LMSetCurDirStore(rootID);
        display.Clear();
        dialogs::ClearAlertLog();
        c.script();
        StandardFileReply reply;
        StandardPutFile(P("Save the model as:"), P("Untitled"), &reply);
        EXPECT_EQ(reply.sfGood != 0, !c.name.empty());
        EXPECT_EQ(Name(reply.sfFile.name), c.name);
        EXPECT_EQ(reply.sfReplacing != 0, c.replacing);
        if (reply.sfGood) {
            EXPECT_EQ(reply.sfFile.parID, rootID);
        }
    }
    // The classic call answers a working directory and no type.
    display.Clear();
    Type("Saved");
    Return();
    SFReply reply;
    SFPutFile(kWhere, P("Save as:"), P(""), nullptr, &reply);
    ASSERT_TRUE(reply.good);
    EXPECT_EQ(Name(reply.fName), "Saved");
    EXPECT_EQ(reply.fType, 0u);
    EXPECT_EQ(FolderOf(reply), rootID);
}

// A path typed for the name saves in the folder it names: absolute, from the home folder,
// or relative to the folder shown. A path to a folder shows that folder; one into a
// folder that is not there saves nothing.
TEST_F(FileDialogSession, TheSaveDialogTakesATypedPath) {
    const std::string savedHome = getenv("HOME") != nullptr ? getenv("HOME") : "";
    setenv("HOME", (root + "/Sub").c_str(), 1);
    struct Case {
        const char* what;
        std::string typed;
        bool thenReturn;      // a second Return, for a path that only showed a folder
        std::string name;     // empty: nothing saved
        bool inSub;
    };
    const std::vector<Case> cases = {
        {"an absolute path", root + "/Sub/Typed.mok", false, "Typed.mok", true},
        {"from the home folder", "~/Home.mok", false, "Home.mok", true},
        {"relative to the folder shown", "Sub/Relative.mok", false, "Relative.mok", true},
        {"a parent step", "Sub/../Up.mok", false, "Up.mok", false},
        {"a folder, then its suggested name", root + "/Sub/", true, "Untitled", true},
        {"into a folder that is not there", root + "/Nowhere/X.mok", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LMSetCurDirStore(rootID);
        display.Clear();
        Type(c.typed);
        Return();
        if (c.thenReturn) Return();
        StandardFileReply reply;
        StandardPutFile(P("Save the model as:"), P("Untitled"), &reply);
        EXPECT_EQ(reply.sfGood != 0, !c.name.empty());
        EXPECT_EQ(Name(reply.sfFile.name), c.name);
        if (reply.sfGood) EXPECT_EQ(reply.sfFile.parID, c.inSub ? subID : rootID);
    }
    setenv("HOME", savedHome.c_str(), 1);
}

// In the open dialog, "/" or "~" starts a path in the folder line: Return opens the file it
// names when the dialog lists its kind, or shows the folder it names.
TEST_F(FileDialogSession, TheOpenDialogTakesATypedPath) {
    const OSType text[4] = {'TEXT'};
    struct Case {
        const char* what;
        std::function<void()> script;
        std::string name;     // empty: nothing opened
        bool inSub;
    };
    const std::vector<Case> cases = {
        {"a file by its path", [&] { Type(root + "/Sub/Delta"); Return(); }, "Delta", true},
        {"a folder, then its first file", [&] { Type(root + "/Sub"); Return(); Down(1); Return(); }, "Delta", true},
        {"a file of a kind not listed", [&] { Type(root + "/Beta"); Return(); }, "", false},
        {"erased back to the list", [&] { Type("/x"); Type("\b\b"); Type("g"); Return(); }, "Gamma", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LMSetCurDirStore(rootID);
        display.Clear();
        events::AdvanceFakeClock(100);
        c.script();
        SFReply reply{};
        SFPGetFile(kWhere, P(""), nullptr, 1, text, nullptr, &reply, sfGetDialogID, nullptr);
        EXPECT_EQ(reply.good != 0, !c.name.empty());
        EXPECT_EQ(Name(reply.fName), c.name);
        if (reply.good) EXPECT_EQ(FolderOf(reply), c.inSub ? subID : rootID);
    }
}

TEST_F(FileDialogSession, SavingGoesIntoAFolderDoubleClicked) {
    // The save list shows Alpha, Beta, Gamma and Sub, from the list's top at 31.
    const int16_t row = RowHeight();
    auto rowMiddle = [&](int n) { return static_cast<int16_t>(31 + n * row + row / 2); };
    Click(60, rowMiddle(0));              // a file cannot be chosen here: nothing happens
    events::AdvanceFakeClock(100);
    Click(60, rowMiddle(3));
    Click(60, rowMiddle(3));              // a double-click goes into Sub
    Return();
    SFReply reply;
    SFPutFile(kWhere, P(""), P("Name"), nullptr, &reply);
    ASSERT_TRUE(reply.good);
    EXPECT_EQ(Name(reply.fName), "Name");
    EXPECT_EQ(FolderOf(reply), subID);
}

TEST_F(FileDialogSession, ASaveDialogOfOneKindListsOnlyThatKindBesideTheFolders) {
    // Only Beta and Sub are listed, so the second row is Sub: a double-click there goes
    // into it. Listing every file, the second row would be Beta, which cannot be chosen.
    const int16_t row = RowHeight();
    const int16_t second = static_cast<int16_t>(31 + row + row / 2);
    Click(60, second);
    Click(60, second);
    Return();
    const OSType libraries[] = {'KVTL', 'KV2L'};
    SFReply reply;
    SFPPutFileOfTypes(kWhere, P(""), P("Name"), 2, libraries, &reply, sfPutDialogID);
    ASSERT_TRUE(reply.good);
    EXPECT_EQ(Name(reply.fName), "Name");
    EXPECT_EQ(FolderOf(reply), subID);
}

TEST(FileDialogResources, AMissingDialogAnswersNothing) {
    testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
    SFReply reply;
    reply.good = true;
    SFPGetFile(Point{-1, -1}, P(""), nullptr, -1, nullptr, nullptr, &reply, 1234, nullptr);
    EXPECT_FALSE(reply.good);
    testsupport::StopHeadlessDesktop();
}

}  // namespace
