// app/tests/TextDocumentOnScreenTest.cpp
// On the real display (SDL2 under Xvfb), driven by keys and clicks as a person works: a
// text file opened in its window is searched with Ctrl+F, its match replaced from the
// Edit menu, every other match replaced with Replace All, a line started with the keypad's
// Enter, and saved with Ctrl+S. The file is written with line feeds; the window shows the
// text black on white with its scroll bars, and the Edit menu names what it acts on in a
// text. Written to a screenshot.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/CKorvan2App.h"
#include "devtools/driver/IncludeFiles.h"
#include "devtools/include/CIncludeDoc.h"
#include "devtools/structure/CScriptPane.h"
#include "framework/fastedit/CScrptScrollP.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CEditText.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "shell/ShellGlue.h"
#include "shell/documents/CTextDoc.h"
#include "shell/documents/CTextPane.h"
#include "testsupport/MenuOnScreen.h"
#include "testsupport/PaneOnScreen.h"
#include "testsupport/PixelCounts.h"
#include "testsupport/ProgramOnScreen.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/files/Files.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"

namespace {

constexpr int kTextWidth = 800, kTextHeight = 600;
constexpr int32_t kCut = 18, kCopy = 19;

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string CmdText(int32_t command) {
    Str255 text;
    gBartender->GetCmdText(command, text);
    return std::string(reinterpret_cast<char*>(text + 1), text[0]);
}

TEST(TextDocumentOnScreen, FindReplaceEnterAndSaveWithLineFeeds) {
    testsupport::ProgramOnScreen screen("textscreen");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kTextWidth, kTextHeight), "");
    gInitializing = 0;   // the start-up is over: the menus are those of a running program
    host::SdlDisplay& frame = screen.Frame();
    // A model first, so that the Edit menu's items were last named after its drawing.
    ASSERT_NE(screen.OpenTank(), nullptr);
    screen.Pump(10);
    const std::string path = screen.Folder().Path("notes.txt");
    std::ofstream(path, std::ios::binary) << "one tank\ntwo Tank\r\nthree\rfour tank\n";
    SFReply reply;
    ASSERT_TRUE(TextReplyForPath(path, &reply));
    screen.App()->OpenTextDocument(&reply);
    auto* doc = dynamic_cast<CTextDoc*>(static_cast<CDirector*>(gDesktop->GetTopTCLWindow()->supervisor));
    ASSERT_NE(doc, nullptr);
    screen.Pump(20);
    auto text = [&] {
        return std::string(reinterpret_cast<const char*>(doc->textPane->Text()),
                           static_cast<size_t>(doc->textPane->textLength));
    };
    ASSERT_EQ(text(), "one tank\rtwo Tank\rthree\rfour tank\r") << "line feeds, pairs and returns each end a line";
    gBartender->UpdateAllMenus();
    EXPECT_EQ(CmdText(kCut), "Cut");
    EXPECT_EQ(CmdText(kCopy), "Copy");

    std::atomic<bool> over{false};
    std::thread watchdog([&] {
        for (int tenth = 0; tenth < 900 && !over; ++tenth) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (int i = 0; i < 20 && !over; ++i) {
            testsupport::PushKey(frame, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    // Ctrl+F, the text to find, Tab, its replacement, Return: the first match is selected.
    testsupport::PushKey(frame, SDL_SCANCODE_F, SDLK_f, nullptr, KMOD_LCTRL);
    testsupport::PushText(frame, "tank");
    testsupport::PushKey(frame, SDL_SCANCODE_TAB, SDLK_TAB);
    testsupport::PushText(frame, "Pool");
    testsupport::PushKey(frame, SDL_SCANCODE_RETURN, SDLK_RETURN);
    screen.Pump(30);
    int32_t start = 0, end = 0;
    doc->textPane->GetSelect(&start, &end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 8);
    // Edit > Replace, then Edit > Replace All for the rest.
    ASSERT_TRUE(testsupport::PushMenuCommand(frame, cmdReplace));
    screen.Pump(20);
    EXPECT_EQ(text(), "one Pool\rtwo Tank\rthree\rfour tank\r");
    ASSERT_TRUE(testsupport::PushMenuCommand(frame, cmdReplaceAll));
    screen.Pump(20);
    EXPECT_EQ(text(), "one Pool\rtwo Pool\rthree\rfour Pool\r");
    // The keypad's Enter starts a line at the end of the first one, Escape types nothing;
    // Ctrl+S saves.
    doc->textPane->SetSelect(8, 8);
    testsupport::PushKey(frame, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER);
    testsupport::PushText(frame, "x");
    testsupport::PushKey(frame, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    testsupport::PushKey(frame, SDL_SCANCODE_S, SDLK_s, nullptr, KMOD_LCTRL);
    screen.Pump(30);
    over = true;
    watchdog.join();
    EXPECT_EQ(FileText(path), "one Pool\nx\ntwo Pool\nthree\nfour Pool\n");
    EXPECT_FALSE(doc->dirty);

    std::vector<uint32_t> shown;
    {
        GrafPtr whole = doc->window->GetMacPort();
        MacSetPort(whole);
        InvalRect(&whole->portRect);
    }
    screen.Pump(10);
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    const std::string shot = testsupport::ScreenshotPath("text-document.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    // Below the last line the pane is white; its text is dark; bars run along its right
    // and bottom edges, outside the pane.
    const Rect pane = testsupport::PaneOnScreen(doc->textPane);
    const Rect empty{static_cast<int16_t>(pane.bottom - 40), static_cast<int16_t>(pane.left + 10),
                     static_cast<int16_t>(pane.bottom - 10), static_cast<int16_t>(pane.right - 10)};
    const auto white = [](uint32_t c) { return c == 0xFFFFFF; };
    const int area = (empty.bottom - empty.top) * (empty.right - empty.left);
    EXPECT_EQ(testsupport::CountInk(shown, kTextWidth, empty, white).pixels, area) << "a white background";
    const Rect firstLines{pane.top, pane.left, static_cast<int16_t>(pane.top + 40), static_cast<int16_t>(pane.left + 80)};
    EXPECT_GT(testsupport::CountInk(shown, kTextWidth, firstLines, [](uint32_t c) { return (c & 0xFF) < 0x60; }).pixels, 40)
        << "the text";
    const Rect rightBar{pane.top, pane.right, pane.bottom, static_cast<int16_t>(pane.right + 15)};
    const Rect bottomBar{pane.bottom, pane.left, static_cast<int16_t>(pane.bottom + 15), pane.right};
    for (const Rect& bar : {rightBar, bottomBar})
        EXPECT_GT(testsupport::CountInk(shown, kTextWidth, bar, [](uint32_t c) { return c != 0xFFFFFF; }).pixels, 100)
            << "a scroll bar";
}

// An include file's window is the block source editor: a click on its third line shows
// that line in the line box at the window's bottom left, and what is typed there is saved
// with Ctrl+S.
TEST(IncludeWindowOnScreen, AClickShowsItsLineInTheLineBoxAndTypedTextIsSaved) {
    testsupport::ProgramOnScreen screen("inclscreen");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kTextWidth, kTextHeight), "");
    gInitializing = 0;
    host::SdlDisplay& frame = screen.Frame();
    const std::string saved = vorl::gExtensionsFolder;
    vorl::gExtensionsFolder = screen.Folder().Path();
    const std::string path = screen.Folder().Path("Shared.h");
    std::ofstream(path, std::ios::binary) << "REAL a;\rREAL b;\rREAL c;\r";
    FSSpec spec{};
    ASSERT_EQ(PathToFSSpec(path, &spec), noErr);
    screen.App()->OpenIncludeDocument(spec.name, spec.vRefNum, spec.parID, 0);
    auto* doc = dynamic_cast<CIncludeDoc*>(static_cast<CDirector*>(gDesktop->GetTopTCLWindow()->supervisor));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(member(doc->textPane, CScriptPane));
    auto* pane = static_cast<CScriptPane*>(doc->textPane);
    screen.Pump(20);

    const Rect shown = testsupport::PaneOnScreen(pane);
    const int lineHeight = pane->LineHeight();
    testsupport::PushClick(frame, shown.left + 200, shown.top + 2 * lineHeight + lineHeight / 2);
    // The line box follows the caret when it next blinks; the wait allows for a loaded machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do screen.Pump(20);
    while (pane->lineShown != 3 && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(pane->lineShown, 3) << "the line box shows the clicked line";
    testsupport::PushKey(frame, SDL_SCANCODE_END, SDLK_END);
    testsupport::PushText(frame, " d");
    testsupport::PushKey(frame, SDL_SCANCODE_S, SDLK_s, nullptr, KMOD_LCTRL);
    screen.Pump(30);
    EXPECT_EQ(FileText(path), "REAL a;\nREAL b;\nREAL c; d\n");

    events::PresentScreen(true);
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(frame.ReadShown(pixels));
    const std::string shot = testsupport::ScreenshotPath("include-window.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    const Rect scroll = testsupport::PaneOnScreen(pane->itsScroll);
    const Rect box{static_cast<int16_t>(scroll.bottom - 14), static_cast<int16_t>(scroll.left + 2),
                   static_cast<int16_t>(scroll.bottom - 1), static_cast<int16_t>(scroll.left + kLineIndicatorWidth - 2)};
    EXPECT_GT(testsupport::CountInk(pixels, kTextWidth, box, [](uint32_t c) { return (c & 0xFF) < 0x60; }).pixels, 10)
        << "the line box's text";
    vorl::gExtensionsFolder = saved;
    doc->dirty = false;
}

}  // namespace
