// Resource names in a file, the folder of an open file, and greying out.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

#include "shell/Drawing.h"
#include "shell/PathNames.h"
#include "shell/ResourceNames.h"
#include "testsupport/TempPath.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/PascalStrings.h"

namespace {

// Tries three shell helpers on real files and real pixels: the search for duplicate resource
// names, the way from an open file's reference number back to its volume and folder, and the
// greying of a rectangle. The two file tests build what they need at a path from TempPath and
// remove it at their end. The drawing test makes an offscreen world the current port, so the
// paint, grey, pixel and pen calls that follow all act on it and their order matters.
std::string TempPath(const char* name) { return testsupport::TempPath(name); }

TEST(ResourceNames, DuplicatesIgnoreCaseAndAccents) {
    struct Case { const char* what; std::vector<const char*> names; bool duplicate; };
    const Case cases[] = {
        {"all different", {"Alpha", "Beta", "Gamma"}, false},
        {"case differs", {"Beta", "alpha", "ALPHA"}, true},
        {"accent differs", {"Caf\x8E", "Cafe"}, true},   // e-acute
        {"one name", {"Alpha"}, false},
        {"none", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = TempPath("names");
        std::remove(path.c_str());
        ASSERT_EQ(CreateResFileAtPath(path), noErr);
        const int16_t file = OpenResFileAtPath(path, fsRdWrPerm);
        ASSERT_GT(file, 0);
        // The ids count up, so resources that share a name still differ in id and only the name
        // can make them duplicates.
        int16_t id = 128;
        for (const char* n : c.names) {
            Str255 name;
            ToPascal(n, name);
            AddResource(NewHandle(4), 'TEST', id++, name);
        }
        // These two names clash with each other when case is ignored, but under another type. Rows
        // such as "none" must still give false for 'TEST'.
        AddResource(NewHandle(4), 'OTHR', 128, reinterpret_cast<const unsigned char*>("\x05" "Alpha"));
        AddResource(NewHandle(4), 'OTHR', 129, reinterpret_cast<const unsigned char*>("\x05" "alpha"));
        EXPECT_EQ(DuplicateResources('TEST', file), c.duplicate);
        CloseResFile(file);
        std::remove(path.c_str());
    }
}

TEST(PathNames, FolderOfAnOpenFile) {
    const std::string path = TempPath("open");
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    FSSpec fsSpec;
    ASSERT_EQ(PathToFSSpec(path, &fsSpec), noErr);
    int16_t refNum = 0;
    ASSERT_EQ(FSpOpenDF(&fsSpec, fsRdPerm, &refNum), noErr);
    // The start value of -99 shows that the call stores its results. After the close the variables
    // hold the real folder, so the zeros must be written too.
    int16_t vRefNum = -99;
    int32_t dirID = -99;
    refNumToFInfo(refNum, &vRefNum, &dirID);
    EXPECT_EQ(vRefNum, fsSpec.vRefNum);
    EXPECT_EQ(dirID, fsSpec.parID);
    FSClose(refNum);
    refNumToFInfo(refNum, &vRefNum, &dirID);   // closed: nothing to tell
    EXPECT_EQ(vRefNum, 0);
    EXPECT_EQ(dirID, 0);
    std::remove(path.c_str());
}

TEST(Drawing, GrayOutClearsHalfThePixels) {
    InitGraf(&qd.thePort);
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 16, 16};
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);
    PaintRect(&bounds);   // black
    const LongRect r{4, 4, 12, 12};
    myGrayOut(&r);
    int cleared = 0, outside = 0;
    for (int v = 0; v < 16; ++v)
        for (int h = 0; h < 16; ++h) {
            RGBColor c;
            GetCPixel(static_cast<int16_t>(h), static_cast<int16_t>(v), &c);
            const bool white = c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF;
            const bool inside = v >= 4 && v < 12 && h >= 4 && h < 12;
            if (inside) cleared += white;
            else outside += white;
        }
    // The rectangle covers 4 to 11 both ways, 8 by 8 or 64 pixels, and half of them is 32.
    EXPECT_EQ(cleared, 32);
    EXPECT_EQ(outside, 0);
    PenState pen;
    GetPenState(&pen);
    EXPECT_EQ(pen.pnMode, patCopy);   // the pen is reset
    // Pixel (0, 0) lies outside the greyed square and was still black, so white there comes from
    // this erase.
    EraseRectKorvan(&bounds);
    RGBColor c;
    GetCPixel(0, 0, &c);
    EXPECT_EQ(c.red, 0xFFFF);
    DisposeGWorld(world);
}

}  // namespace
