// model/blocks/tests/TextImageTest.cpp
// A text object in a stored worksheet image: converted to the Macintosh form and back,
// its frame, justification, border widths and styled text come through unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/core/CKorvanArray.h"
#include "model/blocks/SwapWKST.h"
#include "model/blocks/tests/ImageTestSupport.h"
#include "model/worksheet/CTextBlock.h"
#include "toolbox/memory/Memory.h"

namespace {

using namespace imagetest;

std::vector<uint8_t> TextImageBytes(Handle h) { return std::vector<uint8_t>(*h, *h + GetHandleSize(h)); }
// Makes a new handle with a copy of the bytes; whoever receives it has to dispose it or give it to
// an owner.
Handle HandleOf(const std::vector<uint8_t>& b) {
    Handle h = NewHandle(static_cast<Size>(b.size()));
    std::memcpy(*h, b.data(), b.size());
    return h;
}
// Copies the value out, since `offset` counts bytes and need not suit the alignment of T.
template <typename T>
T Field(Handle h, int32_t offset) {
    T v;
    std::memcpy(&v, *h + offset, sizeof v);
    return v;
}

// Offsets in the text object's fields after the common 56 bytes of its image.
constexpr int32_t kJustification = 82 - 56;
constexpr int32_t kBorder = 92 - 56;
constexpr int32_t kShadow = 94 - 56;
constexpr int32_t kBorderWidth = 96 - 56;

class TextImage : public ImageFixture {};

TEST_F(TextImage, ATextObjectSurvivesTheOtherByteOrder) {
    Rect frame = {20, 30, 60, 130};
    auto* text = new CTextBlock;
    text->ITextBlock(&frame, ws_);
    // 98 - 56 gives 42 bytes, which is just enough for the last field used here: kBorderWidth lies
    // at 40 and takes 2.
    text->storedImage = NewHandleClear(98 - 56);
    // Four different values, so exchanged fields would show. The -1 reads the same in either byte
    // order, while a 1 left unswapped would read as 256, so the other three are what test the
    // conversion.
    int16_t justification = -1, border = 1, shadow = 2, width = 3;
    std::memcpy(*text->storedImage + kJustification, &justification, 2);
    std::memcpy(*text->storedImage + kBorder, &border, 2);
    std::memcpy(*text->storedImage + kShadow, &shadow, 2);
    std::memcpy(*text->storedImage + kBorderWidth, &width, 2);
    text->text = HandleOf({'F', 'l', 'o', 'w'});
    // One style run: start 0, line height 16, ascent 12, font 1, bold, size 12, red.
    std::vector<uint8_t> style(2 + 20, 0);
    const int16_t runs = 1, height = 16, ascent = 12, font = 1, size = 12;
    const uint16_t red = 0xFFFF;
    std::memcpy(&style[0], &runs, 2);
    std::memcpy(&style[6], &height, 2);
    std::memcpy(&style[8], &ascent, 2);
    std::memcpy(&style[10], &font, 2);
    style[12] = 1;
    std::memcpy(&style[14], &size, 2);
    std::memcpy(&style[16], &red, 2);
    text->style = HandleOf(style);
    text->PutInBlockLists(false);

    Handle intel = ws_->GetWorkShtHandle();
    const std::vector<uint8_t> want = TextImageBytes(intel);
    // swapWKST converts the handle in place, so it gets a copy and `want` keeps the original
    // bytes.
    Handle mac = HandleOf(want);
    swapWKST(kToMacForm, mac);
    // A conversion that changed nothing would make the rest of the test meaningless, so it stops
    // here in that case.
    ASSERT_NE(TextImageBytes(mac), want);

    CWorkSht* fromMac = NewWorkSht();
    // The Macintosh form is passed as it is, without a second swapWKST call here; the way back to
    // this machine's order is left to ExpandWKST.
    fromMac->ExpandWKST(mac, true);
    CTextBlock* read = nullptr;
    // Object indexes start at 1 and a place in the list can be empty, hence the null check before
    // the type is asked for.
    for (int32_t i = 1; i <= fromMac->objects->GetNumItems(); ++i)
        if (CObject* o = fromMac->objects->NthItem(i); o != nullptr && member(o, CTextBlock))
            read = static_cast<CTextBlock*>(o);
    ASSERT_NE(read, nullptr);
    Rect got;
    read->GetModWhere(&got, false, true);
    EXPECT_EQ(got.top, frame.top);
    EXPECT_EQ(got.left, frame.left);
    EXPECT_EQ(got.bottom, frame.bottom);
    EXPECT_EQ(got.right, frame.right);
    ASSERT_NE(read->storedImage, nullptr);
    EXPECT_EQ(Field<int16_t>(read->storedImage, kJustification), -1);
    EXPECT_EQ(Field<int16_t>(read->storedImage, kBorder), 1);
    EXPECT_EQ(Field<int16_t>(read->storedImage, kShadow), 2);
    EXPECT_EQ(Field<int16_t>(read->storedImage, kBorderWidth), 3);
    EXPECT_EQ(TextImageBytes(read->text), TextImageBytes(text->text));
    EXPECT_EQ(TextImageBytes(read->style), style);

    DisposeHandle(intel);
    DisposeHandle(mac);
}

}  // namespace
