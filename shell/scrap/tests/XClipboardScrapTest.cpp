// shell/scrap/tests/XClipboardScrapTest.cpp
// Text and pictures on the X11 clipboard, read and written by another X client (xclip).
#if KORVAN_HAVE_X11_CLIPBOARD
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "host/clipboard/x11/XClipboard.h"
#include "shell/scrap/tests/ScrapFixture.h"
#include "testsupport/TempPath.h"
#include "testsupport/XServer.h"

namespace {

// What a shell command prints.
std::string Output(const std::string& command) {
    std::string out;
    // When the command cannot be started the result is empty, which the callers' checks on the
    // output then report. The bytes are added by count, so zeros in a PNG image survive.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

std::string XClipboardScrapItem(ResType type) {
    Handle h = NewHandle(0);
    const int32_t length = GetScrap(h, type, nullptr);
    std::string bytes = length >= 0 ? std::string(*h, static_cast<size_t>(length)) : std::string("<none>");
    DisposeHandle(h);
    return bytes;
}

// Runs the bridge tests against a real X clipboard on a server of their own. The base fixture is
// set up only after the server and the clipboard are there, and is taken down before the clipboard
// is closed.
class XClipboardScrapTest : public ScrapBridgeTest {
protected:
    void SetUp() override {
        // The skip leaves SetUp at once with `x_` still null, which TearDown relies on.
        if (system("command -v xclip >/dev/null") != 0) GTEST_SKIP() << "xclip is not installed";
        ASSERT_TRUE(server_.Start());
        x_ = host::XClipboard::Open();
        ASSERT_NE(x_, nullptr);
        ScrapBridgeTest::SetUp();
        // Takes the place of the fake clipboard that the base SetUp has just installed. The base
        // still remembers the one before both, so its TearDown restores the right one.
        host::SetClipboard(x_.get());
    }
    void TearDown() override {
        // A null `x_` means the base SetUp never ran, so there is nothing of it to undo.
        if (x_ == nullptr) return;
        ScrapBridgeTest::TearDown();
        // Closed only after the base has put the previous clipboard back, so the host is not left
        // pointing at a deleted object.
        x_.reset();
    }
    // Another client takes the clipboard with `data` of `target`, from a file.
    void PutWithXclip(const std::string& data, const char* target) {
        testsupport::TempFolder folder("clip");
        const std::string file = folder.Path("data");
        std::ofstream(file, std::ios::binary) << data;
        ASSERT_EQ(system(("xclip -selection clipboard -t " + std::string(target) + " -i '" + file + "'").c_str()), 0);
        // xclip serves from the background; the scrap sees the new owner once it has it.
        for (int i = 0; i < 200 && x_->OutsideChanges() == seen_; ++i) {
            // Ten milliseconds a turn and at most 200 turns, so about two seconds in all. Running
            // out of time is not reported here; the caller's comparison of the scrap fails
            // instead.
            struct timespec pause {0, 10000000};
            nanosleep(&pause, nullptr);
        }
        // Becomes the starting point for the next call, which waits for a change from this count.
        seen_ = x_->OutsideChanges();
    }

    // Declared before `x_` and so destroyed after it: the server outlasts its client.
    testsupport::XServer server_;
    std::unique_ptr<host::XClipboard> x_;
    uint32_t seen_ = 0;
};

TEST_F(XClipboardScrapTest, TextGoesToAnotherClientAndComesBack) {
    // Must be read before the first PutWithXclip; with an outdated count the wait there would end
    // at once, before xclip owns the clipboard.
    seen_ = x_->OutsideChanges();
    // 40,000 bytes in one line: three runs each way.
    std::string text(40000, 'k');
    // One byte in Mac Roman, two in UTF-8.
    text[100] = '\x8E';   // é
    text += "\rend\r";
    ASSERT_EQ(PutScrap(static_cast<int32_t>(text.size()), 'TEXT', text.data()), noErr);
    const std::string out = Output("xclip -selection clipboard -t UTF8_STRING -o");
    // The text has 40000 + 5 = 40005 bytes; the accented letter adds one and the line feeds after
    // the two carriage returns add two, giving 40008.
    ASSERT_EQ(out.size(), text.size() + 1 + 2);
    EXPECT_EQ(out.substr(100, 2), "\xC3\xA9");
    EXPECT_EQ(out.substr(out.size() - 7), "\r\nend\r\n");

    PutWithXclip(out, "UTF8_STRING");
    // The way back must undo all three additions, so the scrap equals the first text byte for
    // byte.
    EXPECT_EQ(XClipboardScrapItem('TEXT'), text);
    PutWithXclip("one\ntwo\n", "UTF8_STRING");
    EXPECT_EQ(XClipboardScrapItem('TEXT'), "one\rtwo\r");
}

TEST_F(XClipboardScrapTest, APictureGoesOutAsPngAndComesBack) {
    seen_ = x_->OutsideChanges();
    const std::string picture = BarsPicture();
    ASSERT_EQ(PutScrap(static_cast<int32_t>(picture.size()), 'PICT', picture.data()), noErr);
    const std::string targets = Output("xclip -selection clipboard -t TARGETS -o");
    EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;
    EXPECT_NE(targets.find(CF_MacPICT), std::string::npos) << targets;
    const std::string png = Output("xclip -selection clipboard -t image/png -o");
    ASSERT_EQ(png.substr(1, 3), "PNG");

    PutWithXclip(png, "image/png");
    const std::string pasted = XClipboardScrapItem('PICT');
    ASSERT_NE(pasted, "<none>");
    // The three points lie in different rows as well as different bars, the last in the top right
    // corner, so a picture shifted by a row or column is likely to show.
    EXPECT_EQ(DrawnPixel(pasted, 1, 1), 0x000000u);
    EXPECT_EQ(DrawnPixel(pasted, 9, 9), 0xFFFFFFu);
    EXPECT_EQ(DrawnPixel(pasted, 19, 0), 0xFF0000u);
    // The clipboard holds just an image now, and the scrap must not offer text for it.
    EXPECT_EQ(XClipboardScrapItem('TEXT'), "<none>");
}

}  // namespace
#endif
