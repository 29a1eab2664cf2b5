// runtime/animation/tests/AnimationFunctionsTest.cpp
// Block code of a saved model shows, moves, stretches, colours and reshapes the animation
// objects of its block's icon: the objects keep their state in the block, are saved with
// it, are drawn over the block in its window, and do nothing while animation is off.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "examples/BlockValues.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/files/ModelFile.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "runtime/animation/tests/AnimationTestSupport.h"
#include "framework/app/CApplication.h"
#include "framework/core/CKorvanArray.h"
#include "model/worksheet/WorksheetView.h"
#include "runtime/simcontrol/SimControl.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/memory/Memory.h"

namespace {

// Object 1 becomes a red rectangle moved by (3, 2); object 2 is stretched, measured and
// turned into a half-full level; object 3 does not exist. `total` is what the model
// computes whatever the animation does.
const char* const kSource =
    "real total, exists1, exists3, exists0, left1, top1, width2, homeWidth2, height2, missing;\r"
    "on initsim\r"
    "{\r"
    "    total = 0;\r"
    "}\r"
    "on simulate\r"
    "{\r"
    "    total = total + CURRENTTIME + 1;\r"
    "    exists1 = animationObjectExists(1); exists3 = animationObjectExists(3); exists0 = animationObjectExists(0);\r"
    "    animationRectangle(1);\r"
    "    animationColor(1, 0, 65535, 65535, 1);\r"
    "    animationShow(1);\r"
    "    animationMoveTo(1, 3, 2, 0);\r"
    "    left1 = animationGetLeft(1); top1 = animationGetTop(1);\r"
    "    animationStretchTo(2, 0, 0, 10, 6, 0);\r"
    "    width2 = animationGetWidth(2, 0); homeWidth2 = animationGetWidth(2, 1);\r"
    "    animationStretchTo(2, 0, 0, 26, 21, 0);\r"
    "    height2 = animationGetHeight(2, 0);\r"
    "    animationLevel(2, 0.5);\r"
    "    animationTextAlign(2, 1);\r"
    "    if (ANIMATIONON == 0) missing = animationGetLeft(9);\r"
    "}\r";

const Rect kHome1 = {4, 4, 25, 24};
const Rect kHome2 = {4, 30, 24, 56};

class AnimationObjects : public animationtest::AnimatedModel {
protected:
    // A model of one block of a new type at (40, 60), saved with animation on or off.
    std::string MakeModel(const char* source, bool animationOn, const std::string& type = "Anim") {
        AddType(type, source, {kHome1, kHome2});
        return Save(Sheet({{type.c_str(), Point{40, 60}, "Anim block"}}), type, animationOn);
    }
    CBlock* Open(const std::string& path) { return AnimatedModel::Open(path) ? Block("Anim block") : nullptr; }
};

TEST_F(AnimationObjects, PlacedBlocksCarryTheirIconsObjectsHiddenAtHome) {
    CBlock* b = Open(MakeModel(kSource, true));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->drawList, nullptr) << "read back with the block";
    CDrawList* list = static_cast<CDrawList*>(b->drawList);
    ASSERT_EQ(list->GetNumItems(), 2);
    const Rect homes[] = {kHome1, kHome2};
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        CDrawObj* o = Object(b, n);
        EXPECT_EQ(o->kind, kDrawAnimation);
        EXPECT_EQ(o->objNum, n);
        EXPECT_EQ(o->visible, 0);
        EXPECT_TRUE(EqualRect(&o->refRect, &homes[n - 1]));   // the icon picture's corner is (0, 0)
        EXPECT_TRUE(EqualRect(&o->bounds, &homes[n - 1]));
    }
}

TEST_F(AnimationObjects, BlockCodeReshapesMovesAndShowsThemOnlyWhileAnimationIsOn) {
    const std::string path = MakeModel(kSource, true);
    CBlock* b = Open(path);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(vorlRunSimulation(0), 1);
    EXPECT_TRUE(dialogs::AlertLog().empty()) << LastAlertText();
    auto at = [&](const char* name) { return sample::StaticReal(b, name); };
    EXPECT_EQ(at("exists1"), 1);
    EXPECT_EQ(at("exists3"), 0);
    EXPECT_EQ(at("exists0"), 0) << "index 0 never finds an object";
    EXPECT_EQ(at("left1"), 3);
    EXPECT_EQ(at("top1"), 2);
    EXPECT_EQ(at("width2"), 10);
    EXPECT_EQ(at("homeWidth2"), 26);
    EXPECT_EQ(at("height2"), 21);
    const double total = at("total");

    CDrawObj* one = Object(b, 1);
    EXPECT_EQ(one->kind, kDrawRect);
    EXPECT_EQ(one->visible, 1);
    EXPECT_EQ(one->penSize, 1);
    EXPECT_EQ(one->color.red, 0xFFFF);
    EXPECT_EQ(one->color.green, 0);
    const Rect moved = {6, 7, 27, 27};
    EXPECT_TRUE(EqualRect(&one->bounds, &moved));
    CDrawObj* two = Object(b, 2);
    EXPECT_EQ(two->kind, kDrawLevel);
    EXPECT_EQ(two->extra, 10) << "(21 - 1) x 0.5 + 0.5, truncated";
    EXPECT_EQ(two->just, 0) << "alignment is for text objects only";

    // The red rectangle stands over the block in its window, with its black frame.
    EXPECT_EQ(ScreenAt(b, 17, 16), 0xFF0000u);
    EXPECT_EQ(ScreenAt(b, 7, 6), 0x000000u);
    EXPECT_NE(ScreenAt(b, 5, 4), 0xFF0000u) << "its home corner is left";

    // Animation off: the run computes the same, the objects stay as they are and a
    // missing object is no error.
    gActiveModelDoc->document.doc.animationOn = 0;
    one->visible = 0;
    one->bounds = kHome1;
    EXPECT_EQ(vorlRunSimulation(0), 1);
    EXPECT_TRUE(dialogs::AlertLog().empty()) << LastAlertText();
    EXPECT_EQ(at("total"), total);
    EXPECT_EQ(at("left1"), 0) << "getters answer 0";
    EXPECT_EQ(at("missing"), 0);
    EXPECT_EQ(one->visible, 0);
    EXPECT_TRUE(EqualRect(&one->bounds, &kHome1));
}

TEST_F(AnimationObjects, MistakesOfBlockCodeAreRunTimeErrors) {
    struct Case { const char* call; const char* text; uint8_t kindAfter; };
    const Case cases[] = {
        {"animationShow(3);", "no animation object", kDrawAnimation},
        {"AnimationPixelSet(1, 0, 0, 0, 0, 0, 1);", "not a pixel grid", kDrawAnimation},
        {"AnimationPicture(1, \"NoSuchPicture\", 0);", "picture was not found: NoSuchPicture", kDrawPict},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string source = std::string("on simulate\r{\r    ") + c.call + "\r}\r";
        CBlock* b = Open(MakeModel(source.c_str(), true, "Bad" + std::to_string(++made)));
        ASSERT_NE(b, nullptr);
        dialogs::ClearAlertLog();
        vorlRunSimulation(0);
        EXPECT_NE(LastAlertText().find(c.text), std::string::npos) << LastAlertText();
        EXPECT_EQ(Object(b, 1)->kind, c.kindAfter);
        while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
    }
}

}  // namespace

namespace {

TEST_F(AnimationObjects, ACopiedOrPastedBlockGetsItsOwnObjectsAtHome) {
    CBlock* b = Open(MakeModel(kSource, true));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(vorlRunSimulation(0), 1);
    ASSERT_EQ(Object(b, 1)->visible, 1);

    auto* copy = static_cast<CBlock*>(b->Copy());
    ASSERT_NE(copy->drawList, nullptr);
    EXPECT_NE(copy->drawList, b->drawList);
    EXPECT_EQ(Object(copy, 1)->kind, kDrawAnimation);
    EXPECT_EQ(Object(copy, 1)->visible, 0);
    copy->Dispose();

    gActiveModelWorkSht->UnselectAll();
    gDrawTool = 1;
    b->SelectWkObj(false, false);
    CWorkShtPane* pane = gActiveModelDoc->pane;
    pane->DoCommand(cmdCopy);
    pane->DoCommand(cmdPaste);
    CBlock* pasted = nullptr;
    for (int32_t i = 1; i <= gActiveModelWorkSht->objects->GetNumItems(); ++i) {
        auto* o = static_cast<CWorkShtObj*>(gActiveModelWorkSht->objects->NthItem(i));
        if (o != b && o->objKind == kObjLibraryBlock) pasted = static_cast<CBlock*>(o);
    }
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(pasted->drawList, nullptr);
    EXPECT_EQ(static_cast<CDrawList*>(pasted->drawList)->GetNumItems(), 2);
    EXPECT_TRUE(EqualRect(&Object(pasted, 1)->bounds, &kHome1));
}

}  // namespace

namespace {

// Object 1 becomes a grid of 2 rows and 3 columns over its 20 x 21 rectangle, kept in the
// block's dynamic array; one cell is set red and drawn at once.
const char* const kGridSource =
    "real cells[];\r"
    "on simulate\r"
    "{\r"
    "    AnimationPixelRect(1, 2, 3, cells);\r"
    "    animationShow(1);\r"
    "    AnimationPixelSet(1, 1, 2, 0, 65535, 65535, 1);\r"
    "}\r";

TEST_F(AnimationObjects, APixelGridKeepsItsCellsInTheBlocksArray) {
    CBlock* b = Open(MakeModel(kGridSource, true, "Grid"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(vorlRunSimulation(0), 1);
    EXPECT_TRUE(dialogs::AlertLog().empty()) << LastAlertText();
    CDrawObj* grid = Object(b, 1);
    EXPECT_EQ(grid->kind, kDrawPixelRect);
    ASSERT_GT(grid->extra, 0) << "the array's number";
    Handle cells = b->DataHandle(grid->extra);
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(GetHandleSize(cells), 2 * 3 * 6);
    uint16_t rgb[3];
    std::memcpy(rgb, *cells + (1 * 3 + 2) * 6, 6);
    EXPECT_EQ(rgb[0], 0xFFFF);
    EXPECT_EQ(rgb[1], 0);
    // Cell (1, 2) of {4, 4, 25, 24}: columns of 20 / 3, rows of 21 / 2.
    EXPECT_EQ(ScreenAt(b, 21, 20), 0xFF0000u);
    EXPECT_EQ(ScreenAt(b, 6, 6), 0x000000u) << "an unset cell is black";
}

// The names of the program's pictures 2000 and up, whatever file is current when the
// block runs: a file of the model's own with a picture 2000 does not count.
const char* const kPictureNamesSource =
    "str15 names[];\r"
    "real fromProgram, other;\r"
    "on simulate\r"
    "{\r"
    "    fromProgram = pictureList(names, 1);\r"
    "    other = pictureList(names, 7);\r"
    "}\r";

TEST_F(AnimationObjects, PictureListSourceOneReadsTheProgramsOwnPictures) {
    CBlock* b = Open(MakeModel(kPictureNamesSource, true, "Names"));
    ASSERT_NE(b, nullptr);
    int16_t program = 0;
    {
        // What the program's resource file holds from 2000 up.
        const int16_t saved = CurResFile();
        UseResFile(LMGetCurApRefNum());
        while (Get1Resource('PICT', static_cast<int16_t>(2000 + program)) != nullptr) ++program;
        UseResFile(saved);
    }
    const std::string decoyPath = folder_.Path("decoy.rsrc");
    ASSERT_EQ(CreateResFileAtPath(decoyPath), noErr);
    const int16_t decoy = OpenResFileAtPath(decoyPath, 3);
    ASSERT_GT(decoy, 0);
    Handle pict = NewHandle(10);
    std::memset(*pict, 0, 10);
    AddResource(pict, 'PICT', static_cast<int16_t>(2000 + program), reinterpret_cast<const unsigned char*>("\x05" "Decoy"));
    UseResFile(decoy);
    EXPECT_EQ(vorlRunSimulation(0), 1);
    EXPECT_TRUE(dialogs::AlertLog().empty()) << LastAlertText();
    EXPECT_EQ(sample::StaticReal(b, "fromProgram"), program);
    EXPECT_EQ(sample::StaticReal(b, "other"), 0) << "an unknown source names nothing";
    CloseResFile(decoy);
    std::remove(decoyPath.c_str());
}

}  // namespace
