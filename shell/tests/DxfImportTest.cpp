// DXF import: a small drawing becomes a picture of its extents on the clipboard; damaged
// files, missing files and files with nothing to draw give the filter's message and no
// picture.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "shell/DxfImport.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/scrap/Scrap.h"

namespace {

// A square of lines from (100, 200) to (400, 600) with a circle inside.
const char* kDrawing =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\n0\n10\n100.0\n20\n200.0\n11\n400.0\n21\n200.0\n"
    "0\nLINE\n8\n0\n10\n400.0\n20\n200.0\n11\n400.0\n21\n600.0\n"
    "0\nLWPOLYLINE\n90\n3\n70\n0\n10\n400\n20\n600\n10\n100\n20\n600\n10\n100\n20\n200\n"
    "0\nCIRCLE\n10\n250\n20\n400\n40\n50\n"
    "0\nENDSEC\n0\nEOF\n";

class DxfImport : public testsupport::ProgramResourcesTest {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = temp_.Path(name);
        // Binary mode keeps the line ends exactly as the test wrote them. The temporary stream
        // closes with this statement, before the importer opens the path.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    const testsupport::TempFolder temp_{"dxf"};
};

TEST_F(DxfImport, DrawingBecomesAPictureOfItsExtents) {
    DxfPicture out;
    ASSERT_EQ(ImportGr(Write("square.dxf", kDrawing), &out), kDxfOk);
    // The extents come from the square: x runs from 100 to 400 and y from 200 to 600. The circle
    // lies inside and adds nothing.
    EXPECT_EQ(out.right - out.left, 300);
    EXPECT_EQ(out.bottom - out.top, 400);
    ASSERT_NE(out.picture, nullptr);
    const Rect frame = (**out.picture).picFrame;
    // The frame is one larger each way, because an edge at distance 300 needs a pixel column of
    // its own: columns 0 to 300 are 301.
    EXPECT_EQ(frame.right - frame.left, 301);
    EXPECT_EQ(frame.bottom - frame.top, 401);
    // Played back, the square's edges and the circle are drawn; its middle is not.
    GWorldPtr world = nullptr;
    ASSERT_EQ(NewGWorld(&world, 32, &frame, nullptr, nullptr, 0), noErr);
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    // The current port is saved here and restored before the world is disposed of, so that drawing
    // never stays directed at a port that is gone.
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    // The picture draws only its lines, so the background has to be made white first for the pixel
    // checks to mean anything.
    EraseRect(&frame);
    DrawPicture(out.picture, &frame);
    // The y axis is turned: the drawing's y 600 is the picture's top row, y 200 its bottom.
    const struct {
        // A point (x, y) of the drawing lands at h = x - 100 and v = 600 - y. The circle's top,
        // (250, 450), is therefore pixel (150, 150). The two white points lie inside the square
        // and at the circle's centre, showing that neither shape is filled.
        int16_t h, v;
        bool black;
    } pixels[] = {{150, 0, true}, {150, 400, true}, {0, 300, true}, {300, 100, true},
                  {150, 150, true},    // the circle's top: centre (250, 400) is (150, 200)
                  {150, 50, false}, {150, 200, false}};
    for (const auto& p : pixels) {
        SCOPED_TRACE(testing::Message() << p.h << "," << p.v);
        RGBColor c;
        GetCPixel(p.h, p.v, &c);
        // The picture is black on white, so the red component alone tells the two apart.
        EXPECT_EQ(c.red == 0, p.black);
    }
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
    KillPicture(out.picture);
}

TEST_F(DxfImport, ImportPutsThePictureOnTheClipboard) {
    // Emptied first, so that the picture found afterwards can only come from this import.
    ZeroScrap();
    Handle flag = nullptr;
    EXPECT_EQ(ImportDXFFile(Write("square.dxf", kDrawing), &flag), 1);
    EXPECT_NE(flag, nullptr);
    Handle pict = NewHandle(0);
    int32_t offset = 0;
    // GetScrap returns the length of the data. The size and frame at the head of a picture take 10
    // bytes, so more than that means there are drawing commands too.
    EXPECT_GT(GetScrap(pict, 'PICT', &offset), 10);
    DisposeHandle(pict);
}

TEST_F(DxfImport, DamagedFilesGiveBadDataAndNoPicture) {
    // Each text breaks one rule, such as a line without groups 11 and 21 for its end. The binary
    // case passes its length, 22, because the string would otherwise stop before the closing zero
    // byte. In the last case 90000 is beyond the 32767 that a QuickDraw coordinate can hold, which
    // has a result of its own.
    const struct {
        const char* name;
        std::string text;
        int16_t result;
    } cases[] = {
        {"truncated", std::string(kDrawing).substr(0, 200), kDxfBadData},
        {"not a group code", "0\nSECTION\n2\nENTITIES\nabc\nLINE\n0\nEOF\n", kDxfBadData},
        {"bad number", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1.5x\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n", kDxfBadData},
        {"line missing its end", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n1\n0\nENDSEC\n0\nEOF\n", kDxfBadData},
        {"odd line count", "0\nSECTION\n2\nENTITIES\n0\n", kDxfBadData},
        {"nothing to draw", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n", kDxfBadData},
        {"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), kDxfBadData},
        {"too big", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n90000\n21\n0\n0\nENDSEC\n0\nEOF\n", kDxfTooBig},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DxfPicture out;
        EXPECT_EQ(ImportGr(Write("bad.dxf", c.text), &out), c.result);
        // Whatever the reason for the failure, the caller gets no picture and so has nothing to
        // dispose of.
        EXPECT_EQ(out.picture, nullptr);
    }
    DxfPicture out;
    EXPECT_EQ(ImportGr(temp_.Path("missing.dxf"), &out), kDxfCantOpen);
    EXPECT_STREQ(DxfResultMessage(kDxfBadData), "Bad file data!");
    // A result without a message of its own yields null, so callers must check before using the
    // text.
    EXPECT_EQ(DxfResultMessage(5310), nullptr);
}

TEST_F(DxfImport, FailedImportLeavesTheClipboardAlone) {
    ZeroScrap();
    const char text[] = "keep";
    // The length 4 leaves out the string's closing zero.
    PutScrap(4, 'TEXT', text);
    Handle flag = nullptr;
    // The call returns 1 here just as it does after success. What tells the two apart is the flag
    // handle, which stays null on failure.
    EXPECT_EQ(ImportDXFFile(Write("bad.dxf", "0\nSECTION\n"), &flag), 1);
    EXPECT_EQ(flag, nullptr);
    Handle pict = NewHandle(0);
    int32_t offset = 0;
    // A negative result means the clipboard has no data of that type, while the four bytes of text
    // are still there.
    EXPECT_LT(GetScrap(pict, 'PICT', &offset), 0);
    EXPECT_EQ(GetScrap(pict, 'TEXT', &offset), 4);
    DisposeHandle(pict);
    // The filter's message tells what went wrong.
    ASSERT_EQ(dialogs::AlertLog().size(), 1u);
    EXPECT_EQ(dialogs::AlertLog()[0].alert.items[1].text, "Bad file data!");
    // A file that is not there names itself.
    dialogs::ClearAlertLog();
    EXPECT_EQ(ImportDXFFile(temp_.Path("gone.dxf"), &flag), 1);
    EXPECT_EQ(flag, nullptr);
    // A missing file brings up two alerts, and the first of them contains the file's name.
    ASSERT_EQ(dialogs::AlertLog().size(), 2u);
    EXPECT_NE(dialogs::AlertLog()[0].alert.items[1].text.find("gone.dxf"), std::string::npos);
}

}  // namespace
