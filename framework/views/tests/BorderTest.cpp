// Pane borders from 'PBrd' resources, border panes and the text border's handles.
#include "framework/core/CMouseTask.h"
#include "framework/core/Failure.h"
#include "framework/views/CPaneBorder.h"
#include "framework/views/CTextBorder.h"
#include "framework/views/ModelWindowForViews.h"
#include "ViewTestSupport.h"

namespace {

using namespace viewtest;

class Borders : public HeadlessWindow {
protected:
    // A grey line or area: of two pixels side by side one is black, the other white.
    bool GreyAt(int h, int v) const {
        const uint32_t a = Pixel(h, v), b = Pixel(h + 1, v);
        return (a == 0 && b == 0xFFFFFF) || (a == 0xFFFFFF && b == 0);
    }
};

// A 'PBrd' as stored: flags (32-bit), pen height and width, shadow offset v and h, shadow
// size v and h, rounding v and h, pattern id, margin top, left, bottom, right.
std::vector<unsigned char> PBrd(int32_t flags, std::initializer_list<int> rest) {
    std::vector<unsigned char> b = Words({flags >> 16, flags & 0xFFFF});
    const std::vector<unsigned char> tail = Words(rest);
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

TEST_F(Borders, AFramedBorderWithAShadowIsDrawnAsWorkedOutByHand) {
    ScratchResources program("borders.rsrc");
    program.Add('PBrd', 500, PBrd(15, {1, 1, 2, 2, 2, 2, 16, 16, 0, 0, 0, 0, 0}));
    ClickPane* p = NewPane(root, 10, 6, 20, 10);   // window (top 10, left 20, bottom 16, right 30)
    p->SetResBorder(500);
    ASSERT_NE(p->GetBorder(), nullptr);
    Rect area = window->portRect;
    Pane_Draw(p, &area);

    // From h 17, v 7: the frame one pen outside the pane, the 2-pixel shadow starting 2
    // pixels in along the bottom and down the right side.
    const std::vector<std::string> expected = {
        "..................",
        "..................",
        "..############....",
        "..#..........#....",
        "..#..........###..",
        "..#..........###..",
        "..#..........###..",
        "..#..........###..",
        "..#..........###..",
        "..##############..",
        "....############..",
        "....############..",
        "..................",
        "..................",
    };
    EXPECT_EQ(Picture(17, 7, 18, 14), expected);
}

TEST_F(Borders, PBrdShapesAndTheirRectangles) {
    ScratchResources program("border-shapes.rsrc");
    // Rounded with positive shadow sizes: the shadow wins and the shape is a full frame.
    program.Add('PBrd', 501, PBrd(32, {1, 1, 3, 4, 2, 5, 10, 12, 0, 0, 0, 0, 0}));
    program.Add('PBrd', 502, PBrd(5, {2, 3, 0, 0, 0, 0, 0, 0, 0, -1, -2, 1, 2}));
    program.Add('PBrd', 503, PBrd(15, {1, 1}));   // cut short
    ClickPane* p = NewPane(root, 10, 10, 50, 50);

    p->SetResBorder(501);
    CPaneBorder* b = p->GetBorder();
    EXPECT_EQ(b->GetBorderFlags(), kBorderFrame);
    EXPECT_TRUE(b->hasShadow);
    int16_t oh, ov, sh, sv;
    b->GetShadow(&oh, &ov, &sh, &sv);
    EXPECT_EQ(oh, 4);
    EXPECT_EQ(ov, 3);
    EXPECT_EQ(sh, 5);
    EXPECT_EQ(sv, 2);
    Rect r{10, 20, 30, 40};
    b->CalcBorderRect(&r);
    EXPECT_EQ(r.left, 19);
    EXPECT_EQ(r.right, 41 + 5);
    EXPECT_EQ(r.bottom, 31 + 2);
    b->SetBorderFlags(14);     // any shape but the frame drops the shadow
    EXPECT_FALSE(b->hasShadow);
    b->SetRounding(8, 8);
    b->SetShadow(1, 1, 1, 1);  // and the shadow makes a rounded border a frame again
    EXPECT_EQ(b->GetBorderFlags(), kBorderFrame);

    // Left and right sides only, with margins: only those edges widen by the pen.
    p->SetResBorder(502);
    r = Rect{10, 20, 30, 40};
    p->GetBorder()->CalcBorderRect(&r);
    EXPECT_EQ(r.top, 9);          // margin -1, no pen on top
    EXPECT_EQ(r.left, 20 - 2 - 3);
    EXPECT_EQ(r.bottom, 31);
    EXPECT_EQ(r.right, 40 + 2 + 3);

    int16_t error = 0;
    TRY {
        p->SetResBorder(503);
    } CATCH {
        error = gLastError;
        NO_PROPAGATE;
    } ENDTRY
    EXPECT_EQ(error, mapReadErr);
    EXPECT_EQ(p->GetBorder(), nullptr);
    TRY {
        p->SetResBorder(599);
    } CATCH {
        error = gLastError;
        NO_PROPAGATE;
    } ENDTRY
    EXPECT_EQ(error, resNotFound);
}

TEST_F(Borders, TheSunkenLookShadesTheBackgroundAndIsPlainOnWhite) {
    ClickPane* p = NewPane(root, 20, 20, 50, 50);
    CPaneBorder* b = new CPaneBorder;
    b->IPaneBorder(kBorderFrame, p);
    b->SetInset();
    p->SetBorder(b);
    MacSetPort(window);
    SetOrigin(0, 0);
    Rect frame{50, 50, 70, 70};
    b->DrawBorder(&frame);   // white background: a plain frame
    EXPECT_EQ(Pixel(49, 49), 0u);
    EXPECT_EQ(Pixel(49, 70), 0u);
    const RGBColor grey{0x8000, 0x8000, 0x8000};
    RGBBackColor(&grey);
    b->DrawBorder(&frame);
    EXPECT_EQ(Pixel(50, 50), 0u);                  // the black inner line
    const uint32_t dark = Pixel(49, 49), light = Pixel(70, 70);
    EXPECT_NE(dark, 0u);
    EXPECT_LT(dark & 0xFF, 0x80u);
    EXPECT_GT(light & 0xFF, 0x80u);
    RGBColor back;
    GetBackColor(&back);
    EXPECT_EQ(back.red, 0x8000);                   // the colours are put back
}

// The model window's task, as the test sees it.
class RecordingTasks : public ModelWindowForViews {
public:
    CMouseTask* NewHandleTask(int16_t name, CTextBorder* border) override {
        nameIndex = name;
        grabbed = border->grabbedHandle;
        ++made;
        return ModelWindowForViews::NewHandleTask(name, border);
    }
    int16_t nameIndex = 0;
    int16_t grabbed = -1;
    int made = 0;
};

TEST_F(Borders, ATextBordersHandlesAreHitAtItsCorners) {
    RecordingTasks tasks;
    SetModelWindowForViews(tasks);
    ClickPane* sheet = NewPane(root, 300, 200, 0, 0);
    CTextBorder* tb = new CTextBorder;
    tb->ITextBorder(sheet, sheet, 60, 40, 50, 50, sizFIXEDLEFT, sizFIXEDTOP, false);
    EXPECT_EQ(tb->horizEncl, 44);   // the handles' margin lies outside the text
    tb->SetMyBorder(12, true);      // border size 1: the frame grows by 2 on every side
    EXPECT_EQ(tb->width, 66);
    EXPECT_EQ(tb->height, 46);
    EXPECT_EQ(tb->horizEncl, 42);
    LongRect interior;
    tb->GetInterior(&interior);
    EXPECT_EQ(interior.left, 1 + 1 + 6);
    EXPECT_EQ(interior.right, 66 - 2 - 2 - 6);
    Rect area = window->portRect;
    Pane_Draw(sheet, &area);

    struct Case { int16_t h, v, handle; };
    const Case cases[] = {
        {2, 2, kHandleTopLeft},
        {62, 2, kHandleTopRight},
        {2, 44, kHandleBottomLeft},
        {63, 43, kHandleBottomRight},
        {30, 1, kGrabbedFrame},
        {6, 6, kGrabbedFrame},      // just past the top-left square
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << ", " << c.v);
        EventRecord e{};
        e.what = mouseDown;
        e.where = Point{static_cast<int16_t>(42 + c.v), static_cast<int16_t>(42 + c.h)};
        root->DispatchClick(&e);
        EXPECT_EQ(tb->grabbedHandle, c.handle);
        EXPECT_EQ(tasks.grabbed, c.handle);
    }
    EXPECT_EQ(tasks.made, 6);
    EXPECT_EQ(tasks.nameIndex, 18);
    // The handles are grey squares at the corners.
    EXPECT_TRUE(GreyAt(42 + 60, 42 + 45));
    EXPECT_TRUE(GreyAt(42 + 2, 42 + 3));
    EXPECT_EQ(Pixel(42 + 30, 42 + 3), 0xFFFFFFu);   // between the handles, inside the frame line
    ResetModelWindowForViews();
}

TEST_F(Borders, AHiddenTextBorderIsOutlinedFivePixelsIn) {
    ClickPane* sheet = NewPane(root, 300, 200, 0, 0);
    CTextBorder* tb = new CTextBorder;
    tb->ITextBorder(sheet, sheet, 40, 30, 106, 106, sizFIXEDLEFT, sizFIXEDTOP, false);
    Rect area = window->portRect;
    Pane_Draw(sheet, &area);
    // The frame lies at window 100..140 by 100..130; grey outlines at 0 and 5 pixels in.
    EXPECT_TRUE(GreyAt(120, 105));
    EXPECT_TRUE(GreyAt(120, 100));
    EXPECT_TRUE(GreyAt(120, 129));
    for (int v : {101, 104, 106}) EXPECT_EQ(Pixel(120, v) | Pixel(121, v), 0xFFFFFFu) << v;
    EXPECT_EQ(Pixel(120, 115), 0xFFFFFFu);   // the text's place is left alone
}

}  // namespace
