// A static-text item showing block code's picture: drawn centred or fitted to its frame,
// and a converted picture shared by the item's panes is killed once, by the last of them.
#include <gtest/gtest.h>

#include "dialogs/DialogItems.h"
#include "dialogs/SharedPictures.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

class StaticTextPicture : public viewtest::HeadlessWindow {
protected:
    CStaticTextKorvan* Text(int16_t h, int16_t v) {
        auto* text = new CStaticTextKorvan;
        text->IStaticTextKorvan(root, root, 40, 20, h, v, sizFIXEDLEFT, sizFIXEDTOP, -1, true);
        return text;
    }
    // A 10 x 10 black square.
    static PicHandle Square() {
        const Rect frame{0, 0, 10, 10};
        PicHandle picture = OpenPicture(&frame);
        PaintRect(&frame);
        ClosePicture();
        return picture;
    }
    void DrawNow(CStaticTextKorvan* text) {
        text->Prepare();
        Rect all{-1000, -1000, 1000, 1000};
        text->Draw(&all);
    }
    static constexpr uint32_t kBlack = 0x000000;
};

TEST_F(StaticTextPicture, CentredAtItsOwnSizeOrFittedToTheFrame) {
    CStaticTextKorvan* text = Text(100, 50);   // frame 40 x 20 at (100, 50)
    PicHandle picture = Square();
    text->SetPicture(picture, false, false);
    DrawNow(text);
    EXPECT_EQ(Pixel(100 + 15, 50 + 5), kBlack) << "centred: from (115, 55) to (125, 65)";
    EXPECT_EQ(Pixel(100 + 24, 50 + 14), kBlack);
    EXPECT_NE(Pixel(100 + 14, 50 + 10), kBlack);
    EXPECT_NE(Pixel(100 + 25, 50 + 10), kBlack);

    text->SetPicture(picture, true, false);   // the same picture: held once still
    EXPECT_EQ(SharedPictureHolders(picture), 1);
    DrawNow(text);
    EXPECT_EQ(Pixel(100, 50), kBlack) << "fitted: the whole frame";
    EXPECT_EQ(Pixel(100 + 39, 50 + 19), kBlack);
    text->Dispose();
    EXPECT_EQ(SharedPictureHolders(picture), 0);
}

TEST_F(StaticTextPicture, SharedConvertedPictureIsKilledByItsLastHolder) {
    CStaticTextKorvan* inDialog = Text(10, 10);
    CStaticTextKorvan* clone = Text(10, 40);
    PicHandle picture = Square();
    inDialog->SetPicture(picture, false, false);
    clone->SetPicture(picture, false, false);
    EXPECT_EQ(SharedPictureHolders(picture), 2);
    inDialog->Dispose();
    EXPECT_EQ(SharedPictureHolders(picture), 1) << "the clone still shows it";
    DrawNow(clone);
    EXPECT_EQ(Pixel(10 + 20, 40 + 10), kBlack);

    // A new picture replaces the old one, which goes with its last holder.
    PicHandle next = Square();
    clone->SetPicture(next, false, false);
    EXPECT_EQ(SharedPictureHolders(picture), 0);
    EXPECT_EQ(SharedPictureHolders(next), 1);

    // A resource picture is only borrowed: the pane never holds or kills it.
    PicHandle resource = Square();
    clone->SetPicture(resource, true, true);
    EXPECT_EQ(SharedPictureHolders(next), 0);
    EXPECT_EQ(SharedPictureHolders(resource), 0);
    clone->Dispose();
    KillPicture(resource);
}

}  // namespace
