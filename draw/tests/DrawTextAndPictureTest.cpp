// draw/tests/DrawTextAndPictureTest.cpp
// A text object drawn inside its border (text squeezed in by the border and shadow, the
// box grown to the text's height) and a picture object that names its picture: found in
// the Extensions resource files, drawn, stored and read back by its name alone.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "draw/CDrawPict.h"
#include "draw/CDrawText.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "shell/dll/DLLs.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/textedit/TextEdit.h"

namespace {

const unsigned char kDrawTextAndPictureFileName[] = "\x09" "draws.mok";
constexpr Rect kPort = {0, 0, 200, 300};

CDrawList* DrawTextAndPictureNewList() {
    CDrawList* list = new CDrawList;
    list->IDrawList(nullptr, nullptr, nullptr, false);
    return list;
}

// A desktop, the program's resources and a white 32-bit off-screen port to draw into.
class DrawInk : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        ProgramResourcesTest::SetUp();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        GetGWorld(&savedPort_, &savedDevice_);
        ASSERT_EQ(NewGWorld(&world_, 32, &kPort, nullptr, nullptr, 0), noErr);
        SetGWorld(world_, nullptr);
        Clear();
    }
    void TearDown() override {
        SetGWorld(savedPort_, savedDevice_);
        DisposeGWorld(world_);
        testsupport::StopHeadlessDesktop();
        ProgramResourcesTest::TearDown();
    }
    void Clear() {
        const RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF};
        RGBBackColor(&white);
        EraseRect(&kPort);
    }
    bool Black(int h, int v) {
        RGBColor c;
        GetCPixel(static_cast<int16_t>(h), static_cast<int16_t>(v), &c);
        return c.red < 0x4000 && c.green < 0x4000 && c.blue < 0x4000;
    }
    int BlackIn(int top, int left, int bottom, int right) {
        int n = 0;
        for (int v = top; v < bottom; ++v)
            for (int h = left; h < right; ++h) n += Black(h, v) ? 1 : 0;
        return n;
    }

    GWorldPtr world_ = nullptr;
    CGrafPtr savedPort_ = nullptr;
    GDHandle savedDevice_ = nullptr;
};

// A text object of the given characters; with style runs when asked (taken from a
// record built and given back once, as an edited text keeps them).
CDrawText* AddText(CDrawList* list, const char* chars, Rect bounds, bool styled, int16_t border) {
    auto* text = static_cast<CDrawText*>(list->MakeObject(kDrawText));
    text->bounds = bounds;
    text->patternNum = 1;
    text->data1 = NewHandle(static_cast<int32_t>(std::strlen(chars)));
    std::memcpy(*text->data1, chars, std::strlen(chars));
    if (styled) {
        text->OpenTextResources(0, 0, false);
        text->CloseTextResources();
    }
    text->bounds = bounds;
    text->penSize = static_cast<uint8_t>(border);
    list->Append(text);
    return text;
}

using DrawTextInk = DrawInk;

TEST_F(DrawTextInk, TheBorderSqueezesTheTextAndTheBoxGrowsToItsHeight) {
    struct Case { bool styled; int16_t border; int16_t drawnBorder; };
    const Case cases[] = {
        {true, 2, 2},    // text 4 in from top and left, 8 from bottom and right
        {true, 1, 1},
        {false, 2, 0},   // unstyled text never has a border, whatever its pen size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "styled " << c.styled << " border " << c.border);
        Clear();
        CDrawList* list = DrawTextAndPictureNewList();
        const Rect start = {20, 20, 30, 200};   // too short for a line: it must grow
        CDrawText* text = AddText(list, "WWWWWWWWWW", start, c.styled, c.border);
        ASSERT_EQ(text->data2 != nullptr, c.styled);
        text->DrawObject(nullptr, 0, 0, false);
        const int b = c.drawnBorder;
        EXPECT_EQ(text->penSize, b);
        ASSERT_NE(text->liveText, nullptr);
        // The box is the text's height plus the border's 2b above and 4b below.
        const int32_t height = TEGetHeight(32000, 0, text->liveText);
        ASSERT_GT(height, 8);
        const Rect o = text->bounds;
        EXPECT_EQ(o.top, start.top);
        EXPECT_EQ(o.bottom - o.top, height + 6 * b);
        const Rect dest = (**text->liveText).destRect;
        EXPECT_EQ(dest.top, o.top + 2 * b);
        EXPECT_EQ(dest.left, o.left + 2 * b);
        EXPECT_EQ(dest.bottom, o.bottom - 4 * b);
        EXPECT_EQ(dest.right, o.right - 4 * b);
        // The text's ink lies inside the squeezed rectangle and starts at its left edge.
        EXPECT_GT(BlackIn(dest.top, dest.left, dest.bottom, dest.right), 40);
        int firstInk = -1;
        for (int h = o.left + b; h < o.right && firstInk < 0; ++h)   // past the frame
            for (int v = dest.top + 1; v < dest.bottom - 1 && firstInk < 0; ++v)
                if (Black(h, v)) firstInk = h;
        if (b == 0) {
            EXPECT_GE(firstInk, o.left);
            EXPECT_LT(firstInk, o.left + 3);
            EXPECT_EQ(BlackIn(o.top, o.left, o.top + 1, o.right), 0) << "no frame";
            EXPECT_EQ(BlackIn(o.bottom - 2, o.right - 40, o.bottom, o.right), 0) << "no shadow";
        } else {
            // Frame with a b pen, 2b short of the bottom and right; shadow 2b wide along them.
            EXPECT_EQ(BlackIn(o.top, o.left + 10, o.top + b, o.right - 10), (o.right - o.left - 20) * b);
            EXPECT_FALSE(Black(o.left + 10, o.top + b)) << "frame is b thick";
            const int frameRight = o.right - 2 * b;
            EXPECT_TRUE(Black(frameRight - 1, o.top + 1));
            EXPECT_FALSE(Black(frameRight - 1 - b, o.top + 6 * b + 2)) << "nothing inside the frame's right side";
            EXPECT_FALSE(Black(o.right - 1, o.top)) << "the shadow starts 2b down";
            EXPECT_TRUE(Black(o.right - 1, o.top + 2 * b));
            EXPECT_TRUE(Black(o.left + 2 * b, o.bottom - 1));
            EXPECT_FALSE(Black(o.left + 2 * b - 1, o.bottom - 1)) << "the shadow starts 2b right";
            EXPECT_EQ(BlackIn(o.bottom - 2 * b, o.left + 10, o.bottom, o.right - 10), (o.right - o.left - 20) * 2 * b);
            EXPECT_GE(firstInk, dest.left);
            EXPECT_LT(firstInk, dest.left + 3);
        }
        list->DisposeAll();
    }
}

// Printing and off-screen drawing use ports that are gone once the drawing ends; the
// text shown there is still given back, as saving the model does, without its port.
TEST_F(DrawTextInk, IsGivenBackAfterThePortItWasDrawnInIsGone) {
    for (const bool styled : {true, false}) {
        SCOPED_TRACE(testing::Message() << "styled " << styled);
        CDrawList* list = DrawTextAndPictureNewList();
        CDrawText* text = AddText(list, "Level", Rect{20, 20, 40, 120}, styled, 0);
        GWorldPtr passing = nullptr;
        ASSERT_EQ(NewGWorld(&passing, 32, &kPort, nullptr, nullptr, 0), noErr);
        SetGWorld(passing, nullptr);
        text->DrawObject(nullptr, 0, 0, false);
        SetGWorld(world_, nullptr);
        DisposeGWorld(passing);
        ASSERT_NE(text->liveText, nullptr);
        EXPECT_EQ((**text->liveText).inPort, nullptr) << "keeps the port of a drawing that ended";
        text->CloseTextResources();
        ASSERT_NE(text->data1, nullptr);
        EXPECT_EQ(std::string(*text->data1, static_cast<size_t>(GetHandleSize(text->data1))), "Level");
        list->DisposeAll();
    }
}

// A picture named 'Tank' (a filled 20 x 40 rectangle) and one named '@Pump', in a library
// that stands as the Extensions resource files.
class NamedPictures : public DrawInk {
protected:
    void SetUp() override {
        DrawInk::SetUp();
        ASSERT_EQ(DirIDForPath(temp_.Path(), &dirID_), noErr);
        const std::string path = temp_.Path() + "/Pictures.lik";
        ASSERT_EQ(CreateResFileAtPath(path), noErr);
        pictures_ = OpenResFileAtPath(path, fsRdWrPerm);
        ASSERT_GT(pictures_, 0);
        AddPicture("\x04" "Tank", 128);
        AddPicture("\x05" "@Pump", 129);
        savedExtensions_ = gExtensionFiles;
        gExtensionFiles = pictures_;
    }
    void TearDown() override {
        gExtensionFiles = savedExtensions_;
        if (pictures_ > 0) CloseResFile(pictures_);
        DrawInk::TearDown();
    }
    void AddPicture(const char* name, int16_t id) {
        const Rect frame = {0, 0, 20, 40};
        PicHandle pict = OpenPicture(&frame);
        PaintRect(&frame);
        ClosePicture();
        ASSERT_NE(pict, nullptr);
        AddResource(reinterpret_cast<Handle>(pict), 'PICT', id, reinterpret_cast<const unsigned char*>(name));
        ASSERT_EQ(ResError(), noErr);
    }
    CDrawPict* AddNamed(CDrawList* list, const char* name, Rect bounds) {
        auto* pict = static_cast<CDrawPict*>(list->MakeObject(kDrawPict));
        pict->bounds = bounds;
        pict->MakeResourceName(reinterpret_cast<const unsigned char*>(name));
        list->Append(pict);
        return pict;
    }
    std::string Path() const { return temp_.Path() + "/draws.mok"; }
    CKorvanFile* OpenFile(bool create) {
        if (create) std::ofstream(Path(), std::ios::binary | std::ios::trunc);
        CKorvanFile* file = new CKorvanFile;
        file->IKorvanFile(kModelFile);
        file->SpecifyHFS(kDrawTextAndPictureFileName, kHostVRefNum, dirID_);
        file->Open(fsRdWrPerm);
        file->SetMachine(gMachineType, gMachineType);
        return file;
    }
    testsupport::TempFolder temp_{"namedpictures"};
    int32_t dirID_ = 0;
    int16_t pictures_ = 0;
    int16_t savedExtensions_ = 0;
};

TEST_F(NamedPictures, AreFoundByNameWithOrWithoutTheAtAndTheirExtension) {
    struct Case { const char* name; int16_t id; };   // id 0: not found
    const Case cases[] = {
        {"\x04" "Tank", 128},
        {"\x08" "tank.bmp", 128},    // extension dropped; names compare without case
        {"\x04" "Pump", 129},        // found as '@Pump'
        {"\x05" "@Pump", 129},
        {"\x05" "@Tank", 0},         // an '@' name is looked for as it is, nothing else
        {"\x07" "Nothing", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(reinterpret_cast<const char*>(c.name) + 1);
        Clear();
        CDrawList* list = DrawTextAndPictureNewList();
        const Rect bounds = {50, 50, 70, 130};
        CDrawPict* pict = AddNamed(list, c.name, bounds);
        pict->DrawObject(nullptr, 0, 0, false);
        const int inside = BlackIn(bounds.top, bounds.left, bounds.bottom, bounds.right);
        if (c.id != 0) {
            ASSERT_NE(pict->data1, nullptr);
            int16_t id = 0;
            ResType type = 0;
            Str255 found;
            GetResInfo(pict->data1, &id, &type, found);
            EXPECT_EQ(id, c.id);
            EXPECT_EQ(pict->namedPicture, 1) << "the picture stays the resource file's";
            EXPECT_EQ(inside, 20 * 80) << "stretched over the bounds";
        } else {
            EXPECT_EQ(pict->data1, nullptr);
            EXPECT_EQ(inside, 0) << "a missing picture draws nothing";
            pict->variant = 1;
            Rect r;
            pict->GetBoundsRect(&r);
            EXPECT_EQ(r.top, bounds.top);
            EXPECT_EQ(r.right, bounds.right) << "without a picture the bounds are its rectangle";
        }
        EXPECT_EQ(BlackIn(bounds.bottom, 0, kPort.bottom, kPort.right), 0) << "nothing outside";
        EXPECT_EQ(pict->GetSize(false), kDrawRecordSize + c.name[0] + 1) << "only the name is counted";
        list->DisposeAll();   // must leave the resource's handle alone
    }
    // The resources are still there and whole after their users were disposed.
    Handle tank = Get1NamedResource('PICT', reinterpret_cast<const unsigned char*>("\x04" "Tank"));
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ((**reinterpret_cast<PicHandle>(tank)).picFrame.right, 40);
}

TEST_F(NamedPictures, AreStoredByNameAndFoundAgainWhenReadBack) {
    CDrawList* list = DrawTextAndPictureNewList();
    CDrawPict* pict = AddNamed(list, "\x04" "Tank", Rect{10, 10, 30, 50});
    pict->variant = 1;   // own size, centred: 20 x 40 on a 20 x 40 box
    pict->DrawObject(nullptr, 0, 0, false);
    ASSERT_NE(pict->data1, nullptr);
    CKorvanFile* file = OpenFile(true);
    list->WriteKorvanDataFile(file, nullptr, false);
    file->Dispose();
    EXPECT_EQ(pict->data1, nullptr) << "a stored picture by name drops its reference";
    CDrawPict* copy = static_cast<CDrawPict*>(pict->Copy());
    EXPECT_EQ(copy->data1, nullptr) << "a copy finds the picture by name too";
    ASSERT_NE(copy->data2, nullptr);
    EXPECT_NE(copy->data2, pict->data2);
    copy->Dispose();
    list->DisposeAll();
    // Only the record and the name were stored: no picture data.
    std::ifstream in(Path(), std::ios::binary | std::ios::ate);
    const auto stored = static_cast<int32_t>(in.tellg());
    EXPECT_LT(stored, kDrawRecordSize + 40);

    CKorvanFile* reader = OpenFile(false);
    CDrawList* back = DrawTextAndPictureNewList();
    back->ReadKorvanDataFile(reader, nullptr, nullptr, nullptr);
    reader->Dispose();
    ASSERT_EQ(back->GetNumItems(), 1);
    auto* read = static_cast<CDrawPict*>(back->ObjectAt(1));
    ASSERT_TRUE(member(read, CDrawPict));
    ASSERT_NE(read->data2, nullptr);
    EXPECT_EQ(std::string(*read->data2 + 1, 4), "Tank");
    Clear();
    read->DrawObject(nullptr, 0, 0, false);
    ASSERT_NE(read->data1, nullptr) << "found again by its name";
    EXPECT_TRUE(read->ByName());
    EXPECT_EQ(BlackIn(10, 10, 30, 50), 20 * 40);
    EXPECT_EQ(BlackIn(30, 0, kPort.bottom, kPort.right), 0);
    back->DisposeAll();
    Handle tank = Get1NamedResource('PICT', reinterpret_cast<const unsigned char*>("\x04" "Tank"));
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(GetHandleSize(tank) > 10, true) << "disposing the reader's list left the resource whole";
}

}  // namespace
