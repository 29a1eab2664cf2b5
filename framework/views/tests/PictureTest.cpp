// The picture pane: bounds from the picture's frame, a blank aperture without a picture,
// scaling into the frame, and which pictures Dispose releases.
#include "framework/views/CPicture.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "testsupport/Failures.h"

namespace {

class Picture : public viewtest::HeadlessWindow {
protected:
    CPicture* NewPicture() {
        auto* p = new CPicture;
        p->IPicture(root, root, 100, 80, 10, 10, sizFIXEDLEFT, sizFIXEDTOP);
        return p;
    }
    // A black 20 x 40 rectangle recorded at (10, 20).
    PicHandle BlackBox() {
        // OpenPicture records what is drawn in the current port, so the window has to be made
        // current first.
        MacSetPort(window);
        const Rect frame{10, 20, 30, 60};
        PicHandle pict = OpenPicture(&frame);
        PaintRect(&frame);
        ClosePicture();
        return pict;
    }
    void DrawPane(CPicture* p) {
        // Prepare is cached, and tests change the port behind its back with MacSetPort. Without
        // this call the pane could draw in stale coordinates.
        CView::ForceNextPrepare();
        p->Prepare();
        Rect all{};
        p->FrameToQDR(&p->aperture, &all);
        p->Draw(&all);
    }
};

TEST_F(Picture, WithoutAPictureTheBoundsAreEmptyAndTheApertureBlank) {
    CPicture* p = NewPicture();
    p->SetMacPicture(nullptr);
    LongRect b;
    p->GetBounds(&b);
    EXPECT_EQ(b.right - b.left, 0);
    EXPECT_EQ(b.bottom - b.top, 0);
    MacSetPort(window);
    const Rect dark{10, 10, 90, 110};
    // Blacken the pane's whole area first, so that a white pixel afterwards proves that Draw
    // erased it.
    PaintRect(&dark);
    DrawPane(p);
    EXPECT_EQ(Pixel(50, 40), 0xFFFFFFu);
    p->Dispose();
}

TEST_F(Picture, ShowsThePictureAtItsSizeOrScaledIntoTheFrame) {
    CPicture* p = NewPicture();
    p->SetMacPicture(BlackBox());
    LongRect b;
    // The bounds are the picture's frame moved to 0, 0: 30 - 10 = 20 high and 60 - 20 = 40 wide.
    p->GetBounds(&b);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.bottom, 20);
    EXPECT_EQ(b.right, 40);
    EXPECT_TRUE(p->releaseOnDispose);
    EXPECT_FALSE(p->isResource);
    DrawPane(p);
    EXPECT_EQ(Pixel(10 + 5, 10 + 5), 0u);            // inside the picture
    EXPECT_EQ(Pixel(10 + 60, 10 + 40), 0xFFFFFFu);   // past it
    p->SetScaled(true);
    EXPECT_TRUE(p->redrawAllOnResize);
    DrawPane(p);
    // This point lies outside the 40 by 20 picture but inside the 100 by 80 frame, so only scaling
    // can blacken it.
    EXPECT_EQ(Pixel(10 + 90, 10 + 70), 0u);           // the frame is filled
    p->Dispose();
}

TEST_F(Picture, APurgeableResourcePictureIsNotReleasedAndAMissingOneFails) {
    const std::string path = testsupport::TempPath("pictures.rsrc");
    CreateResFileAtPath(path);
    const int16_t ref = OpenResFileAtPath(path, 3);
    ASSERT_GT(ref, 0);
    PicHandle pict = BlackBox();
    UseResFile(ref);
    // From here on the handle belongs to the resource file, no longer to the test.
    AddResource(reinterpret_cast<Handle>(pict), 'PICT', 128, nullptr);
    SetResAttrs(reinterpret_cast<Handle>(pict), resPurgeable);
    CPicture* p = NewPicture();
    p->UsePICT(128);
    EXPECT_TRUE(p->isResource);
    EXPECT_FALSE(p->releaseOnDispose);
    DrawPane(p);
    EXPECT_EQ(Pixel(15, 15), 0u);
    EXPECT_NE(testsupport::FailureOf([&] { p->UsePICT(999); }), 0);
    // Dispose of the pane while the file is open: closing the file releases its resources,
    // including the picture the pane uses.
    p->Dispose();
    CloseResFile(ref);
}

}  // namespace
