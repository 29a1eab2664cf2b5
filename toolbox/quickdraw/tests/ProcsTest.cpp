// The port's bottleneck procedures: every primitive goes through its procedure, so a
// program can install its own (suppressing erasure, spooling a picture elsewhere).
#include <map>
#include <string>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/tests/QDFixture.h"

namespace {

// Counts calls to a port's drawing procedures through wrappers that pass their arguments on to the
// standard ones. A procedure is a plain function pointer, so the wrappers and the tests share
// state through globals. The fixture installs the wrappers and resets the counters and the erase
// switch before each test; the spool and its read position are reset by the test that uses them.
// Two wrappers can also swallow an erase, and another two replace the picture's storage with a
// byte vector.
std::map<std::string, int> gCalls;
// Looked at only by the rectangle and region wrappers; erasing any other shape goes through
// regardless.
bool gSkipErase = false;

void Text(int16_t n, const void* t, Point a, Point b) { ++gCalls["text"]; StdText(n, t, a, b); }
// Shares its name with QuickDraw's Line, which takes two numbers. The argument list decides which
// one a call reaches.
void Line(Point p) { ++gCalls["line"]; StdLine(p); }
void RectP(GrafVerb v, const Rect* r) {
    ++gCalls["rect"];
    // The call has already been counted, so a suppressed erase still shows up in gCalls.
    if (gSkipErase && v == kQDGrafVerbErase) return;
    StdRect(v, r);
}
void RRect(GrafVerb v, const Rect* r, int16_t w, int16_t h) { ++gCalls["rrect"]; StdRRect(v, r, w, h); }
void Oval(GrafVerb v, const Rect* r) { ++gCalls["oval"]; StdOval(v, r); }
void Arc(GrafVerb v, const Rect* r, int16_t s, int16_t a) { ++gCalls["arc"]; StdArc(v, r, s, a); }
void Poly(GrafVerb v, PolyHandle p) { ++gCalls["poly"]; StdPoly(v, p); }
void Rgn(GrafVerb v, RgnHandle r) {
    ++gCalls["rgn"];
    if (gSkipErase && v == kQDGrafVerbErase) return;
    StdRgn(v, r);
}
void Bits(const BitMap* s, const Rect* sr, const Rect* dr, int16_t m, RgnHandle k) { ++gCalls["bits"]; StdBits(s, sr, dr, m, k); }
void Comment(int16_t k, int16_t n, Handle h) { ++gCalls["comment"]; StdComment(k, n, h); }
int16_t Meas(int16_t n, const void* t, Point* a, Point* b, FontInfo* i) {
    ++gCalls["txMeas"];
    return StdTxMeas(n, t, a, b, i);
}
std::vector<uint8_t> gSpooled;
void Put(const void* p, int16_t n) {
    ++gCalls["putPic"];
    // Copies the bytes, since the caller's buffer need not outlive the call.
    gSpooled.insert(gSpooled.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
}
size_t gReadAt = 0;
void Get(void* p, int16_t n) {
    ++gCalls["getPic"];
    // Reads on from gReadAt. Once the spool is used up each further byte is 0xFF, so playback
    // asking for too much never indexes past the vector.
    for (int16_t i = 0; i < n; ++i) static_cast<uint8_t*>(p)[i] = gReadAt < gSpooled.size() ? gSpooled[gReadAt++] : 0xFF;
}

}  // namespace

class ProcsTest : public QDTest {
protected:
    void SetUp() override {
        // The base class opens the world and makes it the current port, so this must precede the
        // use of qd.thePort.
        QDTest::SetUp();
        SetStdProcs(&procs_);
        // The initialiser goes by position, so the wrappers must stand in the order of QDProcs's
        // members; note that Get comes before Put.
        procs_ = QDProcs{Text, Line, RectP, RRect, Oval, Arc, Poly, Rgn, Bits, Comment, Meas, Get, Put};
        qd.thePort->grafProcs = &procs_;
        gCalls.clear();
        gSkipErase = false;
    }
    void TearDown() override {
        // The record belongs to the fixture, so the port lets go of it before the base class
        // disposes of the world.
        qd.thePort->grafProcs = nullptr;
        QDTest::TearDown();
    }
    QDProcs procs_{};
};

TEST_F(ProcsTest, EveryPrimitiveGoesThroughItsProcedure) {
    const Rect r = R(2, 2, 20, 20);
    const unsigned char s[] = "\x02Hi";
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, &r);
    PolyHandle poly = OpenPoly();
    MoveTo(0, 0);
    LineTo(5, 5);
    ClosePoly();
    struct Case {
        const char* proc;
        std::function<void()> call;
    };
    // Every entry makes exactly five calls to its primitives, so one expectation serves the whole
    // table. Lines of no length count as well, as Line(0, 0) shows.
    const std::vector<Case> cases = {
        {"rect", [&] { FrameRect(&r); PaintRect(&r); EraseRect(&r); InvertRect(&r); FillRect(&r, &qd.gray); }},
        {"rrect", [&] { FrameRoundRect(&r, 4, 4); PaintRoundRect(&r, 4, 4); EraseRoundRect(&r, 4, 4); InvertRoundRect(&r, 4, 4); FillRoundRect(&r, 4, 4, &qd.gray); }},
        {"oval", [&] { FrameOval(&r); PaintOval(&r); EraseOval(&r); InvertOval(&r); FillOval(&r, &qd.gray); }},
        {"arc", [&] { FrameArc(&r, 0, 90); PaintArc(&r, 0, 90); EraseArc(&r, 0, 90); InvertArc(&r, 0, 90); FillArc(&r, 0, 90, &qd.gray); }},
        {"poly", [&] { FramePoly(poly); PaintPoly(poly); ErasePoly(poly); InvertPoly(poly); FillPoly(poly, &qd.gray); }},
        {"rgn", [&] { FrameRgn(rgn); PaintRgn(rgn); EraseRgn(rgn); InvertRgn(rgn); FillRgn(rgn, &qd.gray); }},
        {"line", [&] { LineTo(1, 1); Line(1, 1); LineTo(3, 3); Line(0, 0); MacLineTo(0, 0); }},
        {"text", [&] { DrawString(s); DrawChar('x'); DrawText(s + 1, 0, 2); DrawString(s); DrawString(s); }},
        {"txMeas", [&] { StringWidth(s); CharWidth('x'); TextWidth(s + 1, 0, 2); FontInfo f; GetFontInfo(&f); StringWidth(s); }},
        {"bits", [&] { for (int i = 0; i < 5; ++i) CopyBits(&qd.thePort->portBits, &qd.thePort->portBits, &r, &r, srcCopy, nullptr); }},
        {"comment", [&] { for (int i = 0; i < 5; ++i) PicComment(1, 0, nullptr); }},
    };
    gCalls.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proc);
        // Taking the difference keeps counts left by earlier entries out of the result. Looking up
        // a missing name creates it with 0.
        const int before = gCalls[c.proc];
        c.call();
        EXPECT_EQ(gCalls[c.proc] - before, 5);
    }
    KillPoly(poly);
    DisposeRgn(rgn);
}

TEST_F(ProcsTest, AProcedureMaySuppressErasing) {
    const Rect all = R(0, 0, 64, 64);
    PaintRect(&all);
    gSkipErase = true;
    EraseRect(&all);
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, &all);
    EraseRgn(rgn);
    // The world was painted black, so 4096 pixels of ink mean that neither erase got through.
    EXPECT_EQ(CountInk(all), 64 * 64);
    gSkipErase = false;
    // The same call with the switch off clears the world, which shows that it was the procedure
    // that held it back.
    EraseRgn(rgn);
    EXPECT_EQ(CountInk(all), 0);
    DisposeRgn(rgn);
}

TEST_F(ProcsTest, PicturesSpoolThroughPutAndGet) {
    gSpooled.clear();
    const Rect frame = R(0, 0, 32, 32), box = R(4, 4, 12, 12);
    PicHandle pic = OpenPicture(&frame);
    PaintRect(&box);
    ClosePicture();
    EXPECT_GT(gCalls["putPic"], 0);
    // The handle holds only what OpenPicture wrote; the drawing went to the spool.
    EXPECT_GT(gSpooled.size(), 10u);
    // Playback reads everything after the header through getPicProc.
    gReadAt = 0;
    const Size headerSize = GetHandleSize(reinterpret_cast<Handle>(pic));
    std::vector<uint8_t> whole(reinterpret_cast<uint8_t*>(*pic), reinterpret_cast<uint8_t*>(*pic) + headerSize);
    // The first 10 bytes are picSize and picFrame. What OpenPicture wrote after them sits in the
    // handle, but playback now reads from the spool, so those bytes go in front of it.
    gSpooled.insert(gSpooled.begin(), whole.begin() + 10, whole.end());
    DrawPicture(pic, &frame);
    EXPECT_EQ(QDError(), noErr);
    EXPECT_GT(gCalls["getPic"], 0);
    // The box from 4 to 12 is 8 by 8, so 64 pixels.
    EXPECT_EQ(CountInk(R(0, 0, 64, 64)), 64);
    KillPicture(pic);
}
