// The clipboard: who changed the scrap last, text without trailing zero bytes, and the
// clipboard window's view of a picture, of styled text and of very long text.
#include <string>

#include "framework/app/CApplication.h"
#include "framework/controls/CScrollPane.h"
#include "framework/text/CClipboard.h"
#include "framework/text/CStyleText.h"
#include "framework/views/CPicture.h"
#include "framework/windows/tests/WindowTestSupport.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/scrap/Scrap.h"

namespace {

// Runs each test on a headless desktop with the program's resources open and an empty scrap.
class Clipboard : public windowtest::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        refNum_ = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        ASSERT_GT(refNum_, 0);
        // The scrap outlives a single test, so data left by an earlier one would change what the
        // window shows.
        ZeroScrap();
    }
    void TearDown() override {
        // The globals are cleared before the desktop goes, so that nothing reaches a clipboard
        // through them afterwards; the resource file is closed last.
        gClipboard = nullptr;
        gClipboardDirector = nullptr;
        DesktopTest::TearDown();
        CloseResFile(refNum_);
    }
    CClipboard* Make(bool window) {
        auto* c = new CClipboardKorvan;
        gClipboard = c;
        c->IClipboardKorvan(owner_, window);
        return c;
    }
    // PutScrap adds a type beside those already there, so tests call ZeroScrap first when an older
    // type must go.
    static void PutText(const std::string& s) { PutScrap(static_cast<int32_t>(s.size()), 'TEXT', s.data()); }
    // The cast is unchecked, so callers test the class of the view first. The length comes from
    // the pane, as its text has no closing zero.
    static std::string ViewText(CPanorama* view) {
        auto* text = static_cast<CEditText*>(view);
        return std::string(*text->GetTextHandle(), static_cast<size_t>(text->GetLength()));
    }
    int16_t refNum_ = -1;
};

TEST_F(Clipboard, StatusTellsWhoChangedTheScrapLast) {
    CClipboard* c = Make(false);
    // Sets the starting point: changes from here on count as newer.
    c->ScrapConverted();
    EXPECT_EQ(c->Status(), scrapSame);
    Handle h = NewHandle(3);
    std::memcpy(*h, "abc", 3);
    // A change through the clipboard object counts as private, while the direct ZeroScrap below
    // counts as global.
    c->PutData('TEXT', h);
    EXPECT_EQ(c->Status(), scrapPrivateNewer);
    c->ScrapConverted();
    EXPECT_EQ(c->Status(), scrapSame);
    ZeroScrap();   // as another program does
    EXPECT_EQ(c->Status(), scrapGlobalNewer);
    // PutData leaves the handle with the caller, who must dispose of it.
    DisposeHandle(h);
}

TEST_F(Clipboard, TextLosesTrailingZeroBytesAndMissingTypesAnswerNothing) {
    CClipboard* c = Make(false);
    // The explicit length of 6 brings the three zero bytes into the scrap; GetData should then
    // answer 3.
    PutScrap(6, 'TEXT', "abc\0\0\0");
    Handle h = nullptr;
    ASSERT_TRUE(c->GetData('TEXT', &h));
    EXPECT_EQ(GetHandleSize(h), 3);
    EXPECT_EQ(c->dataSize, 3);
    DisposeHandle(h);
    EXPECT_EQ(c->DataSize('TEXT'), 6);   // the size alone is the scrap's
    // h still holds the address of the disposed handle, so the null below shows that GetData
    // clears it for a missing type.
    EXPECT_FALSE(c->GetData('PICT', &h));
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(c->DataSize('PICT'), 0);
}

TEST_F(Clipboard, TheWindowShowsAPictureBeforeText) {
    CClipboard* c = Make(true);
    PutText("some text");
    // OpenPicture records the drawing of the current port, so a port has to be set first.
    MacSetPort(c->window->macPort);
    // The order is top, left, bottom, right: 30 wide and 20 high, the bounds expected below.
    const Rect frame{0, 0, 20, 30};
    PicHandle pict = OpenPicture(&frame);
    PaintRect(&frame);
    ClosePicture();
    // The text stays in the scrap beside the picture, so the window has a choice to make.
    PutScrap(GetHandleSize(reinterpret_cast<Handle>(pict)), 'PICT', *pict);
    KillPicture(pict);

    ASSERT_EQ(gClipboardDirector, c);
    gClipboardDirector->DoCommand(cmdToggleClip);   // as the application passes command 22
    EXPECT_TRUE(c->showing);
    ASSERT_TRUE(member(c->clipView, CPicture));
    LongRect bounds;
    c->clipView->GetBounds(&bounds);
    EXPECT_EQ(bounds.right, 30);
    EXPECT_EQ(bounds.bottom, 20);

    // Without this the picture would still be there and be shown again.
    ZeroScrap();
    PutText("only text");
    c->UpdateDisplay();
    ASSERT_TRUE(member(c->clipView, CEditText));
    // A styled pane is also a CEditText, so the plain class has to be proved by excluding the
    // styled one.
    EXPECT_FALSE(member(c->clipView, CStyleText));
    EXPECT_EQ(ViewText(c->clipView), "only text");
    // The view was replaced, and the scroll pane must follow to the new one.
    EXPECT_EQ(c->scrollPane->panorama, c->clipView);

    // Closing hides the window; the clipboard stays.
    EXPECT_TRUE(c->Close(false));
    EXPECT_FALSE(c->showing);
    EXPECT_EQ(gClipboard, c);
}

TEST_F(Clipboard, LongTextIsCutWithANoteAndStyledTextKeepsItsRuns) {
    CClipboard* c = Make(true);
    c->Toggle();
    Str255 note;
    GetIndString(note, kClipNoteList, 1);
    // An empty note would make the comparisons below prove nothing.
    ASSERT_GT(note[0], 0);

    PutText(std::string(30000, 'x'));
    c->UpdateDisplay();
    ASSERT_TRUE(member(c->clipView, CEditText));
    const std::string shown = ViewText(c->clipView);
    // 30000 characters, one return and the note: the return is at offset 30000 and the note starts
    // at 30001.
    EXPECT_EQ(shown.size(), 30001u + note[0]);
    EXPECT_EQ(shown[30000], '\r');
    EXPECT_EQ(shown.substr(30001), std::string(reinterpret_cast<char*>(note + 1), note[0]));

    // Text with runs: shown in a styled pane, the second run bold.
    ZeroScrap();
    PutText("plainbold");
    StScrpRec runs{};
    runs.scrpNStyles = 2;
    runs.scrpStyleTab[0] = {0, 12, 9, 0, 0, 0, 12, {0, 0, 0}};
    // Starts 0 and 5 split the nine characters into "plain" and "bold", so offset 6 is bold and
    // offset 1 is not.
    runs.scrpStyleTab[1] = {5, 12, 9, 0, bold, 0, 12, {0, 0, 0}};
    // The fields are filled in native order, then turned into the scrap's order before they go
    // out.
    StyleScrapByteOrder(true, &runs, StScrpSize(2));
    PutScrap(StScrpSize(2), 'styl', &runs);
    c->UpdateDisplay();
    ASSERT_TRUE(member(c->clipView, CStyleText));
    auto* styled = static_cast<CStyleText*>(c->clipView);
    EXPECT_EQ(ViewText(styled), "plainbold");
    TextStyle s;
    styled->GetCharStyle(6, &s);
    EXPECT_EQ(s.tsFace, bold);
    styled->GetCharStyle(1, &s);
    EXPECT_EQ(s.tsFace, 0);
}

// Runs from outside are checked before use: a count past the size, starts out of order
// or past the text leave the text plain.
TEST_F(Clipboard, DamagedRunsFromOutsideShowTheTextPlain) {
    CClipboard* c = Make(true);
    c->Toggle();
    struct Case {
        const char* what;
        int16_t count;
        int32_t start0, start1;
        int32_t size;
    };
    // Each case breaks one rule for a text of 9 characters: 5 runs claimed in the space of 2,
    // start 3 followed by 1, start 40, and start -4.
    const Case cases[] = {
        {"count past the size", 5, 0, 3, StScrpSize(2)},
        {"starts descending", 2, 3, 1, StScrpSize(2)},
        {"a start past the text", 2, 0, 40, StScrpSize(2)},
        {"a negative start", 2, -4, 3, StScrpSize(2)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ZeroScrap();
        PutText("plainbold");
        StScrpRec runs{};
        runs.scrpNStyles = k.count;
        // Both runs carry a face other than 0, so a run that was applied after all would show in
        // the check below.
        runs.scrpStyleTab[0] = {k.start0, 12, 9, 0, bold, 0, 12, {0, 0, 0}};
        runs.scrpStyleTab[1] = {k.start1, 12, 9, 0, italic, 0, 12, {0, 0, 0}};
        StyleScrapByteOrder(true, &runs, StScrpSize(2));
        PutScrap(k.size, 'styl', &runs);
        c->UpdateDisplay();
        // The pane is still the styled one, because the scrap does hold a 'styl' entry; only its
        // runs go unused.
        ASSERT_TRUE(member(c->clipView, CStyleText));
        EXPECT_EQ(ViewText(c->clipView), "plainbold");
        TextStyle s;
        // The first, middle and last characters, so that either run would be noticed.
        for (int32_t at : {0, 4, 8}) {
            static_cast<CStyleText*>(c->clipView)->GetCharStyle(at, &s);
            EXPECT_EQ(s.tsFace, 0) << at;
        }
    }
}

}  // namespace
