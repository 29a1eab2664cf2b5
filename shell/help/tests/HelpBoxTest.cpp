// shell/help/tests/HelpBoxTest.cpp
// The help window on the program's own topics: built hidden in list mode, a topic shown
// by the chooser, by Return and by its help handle, the previous and next commands held
// to the list's ends, a library's topics added by Redo, and a topic printed to PDF.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "framework/controls/CButton.h"
#include "framework/controls/COutlineButton.h"
#include "framework/text/CStaticText.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/tests/WindowTestSupport.h"
#include "shell/Preferences.h"
#include "host/display/HeadlessDisplay.h"
#include "shell/help/CHelpBox.h"
#include "testsupport/PaneOnScreen.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/text/TextUtils.h"

namespace {

// Drives a real help window, built on the program's own resources, through commands, keys, clicks
// and direct calls, on a headless screen. The fixture makes a fresh window for each test, and the
// tests compare its mode, caption, selection and text with the topic table, or look at the drawn
// pixels and the printed file. Most expectations are worked out from the table, so the number of
// topics may change, but a few names, such as "Running a model" and "Getting started", must exist
// in the resources.
std::string Text(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// The text behind the handle is taken by the pane's own length, as it need not end in a zero byte.
std::string PaneText(CAbstractText* pane) {
    Handle h = pane->GetTextHandle();
    return std::string(*h, static_cast<size_t>(pane->GetLength()));
}

// Gives what the command wrote to its standard output. The exit status is not looked at: a command
// that can't run gives an empty string, and the search in its text then fails.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

class OneLibrary : public HelpLibraries {
public:
    std::vector<HelpLibrary> OpenLibraries() override { return libraries; }
    std::vector<HelpLibrary> libraries;
};

class HelpBox : public windowtest::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        resFile_ = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        ASSERT_GT(resFile_, 0);
        SetPreferencesFolder(config_.Path());
        // The preferences and the resource file are ready before the window is made, since
        // IHelpBox reads its topics at once.
        initializePreferences();
        box_ = new CHelpBox;
        box_->IHelpBox(owner_);
    }
    void TearDown() override {
        ResetHelpLibraries();
        // The window goes while its desktop and the resource file are still there; the file is
        // closed late because the topics' handles belong to it.
        box_->Discard();
        DesktopTest::TearDown();
        DisposePreferences();
        CloseResFile(resFile_);
        PrClearScriptedAnswers();
    }
    std::string Caption() { return PaneText(box_->caption); }
    // Gives the number SetHelp takes, counted from 1, or 0 when no topic has exactly this name.
    int16_t TopicNamed(const std::string& name) {
        for (int16_t i = 0; i < box_->topicCount; ++i)
            if (Text(box_->topics[static_cast<size_t>(i)].topicName) == name) return static_cast<int16_t>(i + 1);
        return 0;
    }

    int16_t resFile_ = -1;
    testsupport::TempFolder config_{"helpcfg"};
    CHelpBox* box_ = nullptr;
};

TEST_F(HelpBox, StartsHiddenOnTheSortedTopicList) {
    EXPECT_FALSE(Window_IsVisible(box_->window));
    EXPECT_EQ(box_->helpMode, 0);
    ASSERT_GE(box_->topicCount, 5);
    // Neighbours are compared with the same case and mark settings as the table's sort; equal
    // names may stand side by side.
    for (int16_t i = 1; i < box_->topicCount; ++i)
        EXPECT_LE(RelString(box_->topics[static_cast<size_t>(i - 1)].topicName,
                            box_->topics[static_cast<size_t>(i)].topicName, false, false),
                  0);
    // The button names what it leads to, so it reads "Show" under the list and "Help topics" under
    // a topic, where the caption carries the topic's name.
    EXPECT_EQ(Caption(), "Help topics");
    Str255 title;
    box_->topicsButton->GetTitle(title);
    EXPECT_EQ(Text(title), "Show");
    const Rect port = box_->window->GetMacPort()->portRect;
    EXPECT_EQ(port.right - port.left, 600);
    EXPECT_EQ(port.bottom - port.top, 380);
}

TEST_F(HelpBox, ShowsTopicsAndSwitchesModes) {
    const int16_t running = TopicNamed("Running a model");
    ASSERT_GT(running, 0);
    box_->SetHelp(running);
    EXPECT_EQ(box_->helpMode, 1);
    EXPECT_EQ(Caption(), "Running a model");
    // rfind with position 0 tests only the beginning, so the rest of the topic may change. Lines
    // end in a carriage return.
    EXPECT_EQ(PaneText(box_->textPane).rfind("Running a model\r\rThe Run Setup dialog", 0), 0u);
    Str255 title;
    box_->topicsButton->GetTitle(title);
    EXPECT_EQ(Text(title), "Help topics");

    EventRecord e{};
    box_->DoKeyDown(13, 0x24, &e);   // Return: back to the list
    EXPECT_EQ(box_->helpMode, 0);
    // The list keeps its selection while it is away, so the second Return finds the same topic.
    box_->DoKeyDown(13, 0x24, &e);   // and the selected topic again
    EXPECT_EQ(box_->helpMode, 1);
    EXPECT_EQ(Caption(), "Running a model");

    // Previous on the first topic and next on the last stay where they are.
    box_->SetHelp(1);
    box_->DoCommand(cmdHelpPrevious);
    EXPECT_EQ(box_->chooser->GetSelection(), 1);
    EXPECT_EQ(Caption(), Text(box_->topics[0].topicName));
    box_->SetHelp(box_->topicCount);
    box_->DoCommand(cmdHelpNext);
    EXPECT_EQ(box_->chooser->GetSelection(), box_->topicCount);
    box_->DoCommand(cmdHelpPrevious);
    EXPECT_EQ(box_->chooser->GetSelection(), box_->topicCount - 1);
    // The selection counts from 1 and the table from 0: with 8 topics, Previous from the last
    // selects 7, which is entry 6.
    EXPECT_EQ(Caption(), Text(box_->topics[static_cast<size_t>(box_->topicCount - 2)].topicName));

    // Closing hides the window, which stays for the next call.
    box_->ShowTopicOf(box_->topics[0].helpText);
    EXPECT_TRUE(Window_IsVisible(box_->window));
    EXPECT_EQ(Caption(), Text(box_->topics[0].topicName));
    box_->DoCommand(cmdHelpClose);
    EXPECT_FALSE(Window_IsVisible(box_->window));
    // A help handle that is no topic only brings the window forward.
    Handle stranger = NewHandle(4);
    box_->ShowTopicOf(stranger);
    EXPECT_TRUE(Window_IsVisible(box_->window));
    // The caption still names the topic shown before the window was closed, so neither hiding it
    // nor the unknown handle changed the contents.
    EXPECT_EQ(Caption(), Text(box_->topics[0].topicName));
    DisposeHandle(stranger);
}

// The hidden Next and Previous buttons stay out of sight through every change of mode:
// dimming them on the way back to the list does not draw them.
TEST_F(HelpBox, TheHiddenButtonsStayUndrawnThroughTheModes) {
    box_->ShowTopicOf(box_->topics[1].helpText);
    ASSERT_EQ(box_->helpMode, 1);
    EventRecord e{};
    box_->DoKeyDown(13, 0x24, &e);   // back to the list
    ASSERT_EQ(box_->helpMode, 0);
    for (CButton* hidden : {box_->nextButton, box_->previousButton}) {
        ASSERT_FALSE(hidden->visible);
        const Rect at = testsupport::PaneOnScreen(hidden);
        // The corner pixel stands for the background, and one pixel of another colour anywhere in
        // the button's rectangle counts as drawn. This works because the place is plain when
        // nothing is drawn there.
        const uint32_t background = ScreenPixels()[at.top * ScreenWidth() + at.left];
        int drawn = 0;
        for (int v = at.top; v < at.bottom; ++v)
            for (int h = at.left; h < at.right; ++h) drawn += ScreenPixels()[v * ScreenWidth() + h] != background;
        EXPECT_EQ(drawn, 0) << "a hidden button was drawn";
    }
}

// The topic's name and the memory line never cover each other, at any width of the
// window.
TEST_F(HelpBox, TheTopicNameAndTheMemoryLineKeepApart) {
    box_->ShowTopicOf(box_->topics[0].helpText);
    // The window opens 600 wide, so this tries its own width, then a narrower one, then a wider
    // one reached from the narrow one; the panes have to follow in both directions.
    for (const int16_t width : {600, 400, 700}) {
        SCOPED_TRACE(width);
        const Rect port = box_->window->GetMacPort()->portRect;
        box_->window->ChangeSize(width, static_cast<int16_t>(port.bottom - port.top));
        LongRect name = box_->caption->frame, memory = box_->memoryText->frame;
        // Frames are in each pane's own coordinates and can be compared only after both are
        // brought into those of the enclosure.
        box_->caption->FrameToEnclR(&name);
        box_->memoryText->FrameToEnclR(&memory);
        EXPECT_LE(name.right, memory.left);
        EXPECT_LE(memory.right, width) << "the memory line shows whole";
        EXPECT_GE(name.right - name.left, 200) << "room for a topic's name";
    }
}

// A click on the Close button hides the window, in either mode.
TEST_F(HelpBox, TheCloseButtonHidesTheWindow) {
    for (const bool topic : {false, true}) {
        SCOPED_TRACE(topic ? "a topic shown" : "the list");
        // Comes first in both rounds because the round before left the window hidden; Topics then
        // switches back to the list without hiding it.
        box_->ShowTopicOf(box_->topics[0].helpText);
        if (!topic) box_->Topics();
        ASSERT_TRUE(Window_IsVisible(box_->window));
        const Rect button = testsupport::PaneOnScreen(box_->closeButton);
        const int16_t h = static_cast<int16_t>((button.left + button.right) / 2);
        const int16_t v = static_cast<int16_t>((button.top + button.bottom) / 2);
        // The release is queued before the press is dispatched, so it is already waiting when the
        // button follows the mouse; with no release the click could not end.
        host::Headless().PostMouseUp(h, v);
        EventRecord e{};
        e.what = mouseDown;
        e.where = Point{v, h};
        e.when = TickCount();
        gDesktop->DispatchClick(&e);
        EXPECT_FALSE(Window_IsVisible(box_->window));
    }
}

TEST_F(HelpBox, RedoAddsALibrarysBlockTopicsAndReturnsToTheList) {
    testsupport::TempFolder folder("helplib");
    const std::string path = folder.Path("Tanks.lik");
    ASSERT_EQ(CreateResFileAtPath(path), noErr);
    const int16_t lib = OpenResFileAtPath(path, 3);
    ASSERT_GT(lib, 0);
    // AddResource puts the new resource into the current file, so the library is made current for
    // it and the program's file is restored afterwards.
    UseResFile(lib);
    Handle help = NewHandle(10);
    std::memcpy(*help, "Tank help\r", 10);
    AddResource(help, kHelpType, 1, testsupport::P("tank"));
    UseResFile(resFile_);
    OneLibrary libraries;
    libraries.libraries.push_back(HelpLibrary{lib, {}});
    // Six bytes: the length 5 and the five letters.
    std::memcpy(libraries.libraries[0].name, "\005Tanks", 6);
    SetHelpLibraries(libraries);

    // Starts from a shown topic, so that the check of the mode after Redo proves a return to the
    // list.
    box_->SetHelp(1);
    const int16_t before = box_->topicCount;
    box_->Redo();
    EXPECT_EQ(box_->helpMode, 0);
    EXPECT_EQ(box_->topicCount, before + 1);
    // The shown name is the resource's name, the prefix, the library's name and the suffix, here
    // "tank", " (", "Tanks" and ")".
    const int16_t tank = TopicNamed("tank (Tanks)");
    ASSERT_GT(tank, 0);
    // Topics are found by the handle itself, not by its contents, so this must be the very handle
    // that was added to the library.
    box_->ShowTopicOf(help);
    EXPECT_EQ(Caption(), "tank (Tanks)");
    EXPECT_EQ(PaneText(box_->textPane), "Tank help\r");
    // Closed only after the last look at the topic, whose text belongs to this file.
    CloseResFile(lib);
}

TEST_F(HelpBox, PrintsATopicUnderItsCaption) {
    box_->SetHelp(TopicNamed("Getting started"));
    testsupport::TempFolder out("helppdf");
    const std::string pdf = out.Path("topic.pdf");
    // The print dialog's answer is laid down beforehand, so the command prints straight to the PDF
    // file.
    PrScriptJobAnswer(PrJobAnswer{true, pdf, 1, 9999, 1});
    box_->DoCommand(cmdPrint);
    ASSERT_EQ(PrError(), noErr);
    const std::string text = Shell("pdftotext -layout '" + pdf + "' -");
    EXPECT_NE(text.find("Getting started"), std::string::npos) << text;
    EXPECT_NE(text.find("join their connectors"), std::string::npos) << text;

    // In the list there is nothing to print.
    box_->Topics();
    const std::string other = out.Path("list.pdf");
    // An answer is ready here too, so a print job would leave a file; that there is none shows
    // that the command did nothing. The unused answer is then cleared, or a later job would take
    // it.
    PrScriptJobAnswer(PrJobAnswer{true, other, 1, 9999, 1});
    box_->DoCommand(cmdPrint);
    PrClearScriptedAnswers();
    EXPECT_FALSE(std::filesystem::exists(other));
}

}  // namespace
