// The sample library's window beside the tank model's window on the real display (SDL2,
// under Xvfb when there is no display): its status line and rows show text, and a block
// type dragged from it with the mouse, while the model's window is in front, lands on the
// worksheet where it was let go.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "dialogs/libraries/CVocabListDoc.h"
#include "dialogs/libraries/CVocabSelector.h"
#include "framework/core/CKorvanArray.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/CList.h"
#include "framework/text/CStaticText.h"
#include "framework/windows/CWindow.h"
#include "host/display/sdl/SdlDisplay.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/LibraryBlockTypes.h"
#include "model/libraries/OpenLibraries.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "testsupport/EventTurns.h"
#include "testsupport/ProgramOnScreen.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/events/EventState.h"
#include "toolbox/files/Files.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

constexpr int kLibraryShotWidth = 900, kLibraryShotHeight = 600;

TEST(LibraryWindowOnScreen, ShowsTheSampleLibraryBesideTheModelAndDropsABlock) {
    testsupport::ProgramOnScreen screen("lws");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kLibraryShotWidth, kLibraryShotHeight), "");
    host::SdlDisplay& frame = screen.Frame();
    CKorvan2App* app = screen.App();
    const std::string build = KORVAN_BUILD_DIR;
    std::filesystem::copy_file(build + "/Sample.lik", screen.Folder().Path() + "/Sample.lik");
    std::filesystem::copy_file(build + "/examples/models/Tank.mok", screen.Folder().Path() + "/Tank.mok");
    FSSpec fileSpec;
    ASSERT_EQ(PathToFSSpec(screen.Folder().Path() + "/Sample.lik", &fileSpec), noErr);
    fileGet where{};
    where.vRefNum = fileSpec.vRefNum;
    where.dirID = fileSpec.parID;
    const char name[] = "Sample.lik";
    where.fileName[0] = sizeof name - 1;
    std::copy(name, name + sizeof name - 1, where.fileName + 1);
    CLibrary* library = gLibsHandler->OpenLibrary(&where, nullptr, nullptr, false);
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(app->OpenModelPath(screen.Folder().Path() + "/Tank.mok"));
    CWorkShtDoc* model = gActiveModelDoc;
    model->window->Move(350, 40);
    model->window->ChangeSize(540, 500);

    app->ExpandLibrary(library);
    ASSERT_TRUE(member(library->itsDoc, CVocabListDoc));
    CVocabListDoc* doc = static_cast<CVocabListDoc*>(library->itsDoc);
    doc->window->Move(10, 60);
    doc->window->ChangeSize(330, 420);

    // The tank block type's row, dragged with the mouse to a clear spot of the worksheet.
    const int32_t before = model->worksheet->objects->GetNumItems();
    UnselectAllVocabs(library);
    int16_t tankRow = 0;
    for (int32_t i = 1; CVocab* v = NthVocab(library, i); ++i)
        if (std::string(reinterpret_cast<char*>(v->vocabName + 1), v->vocabName[0]) == "Tank") tankRow = static_cast<int16_t>(i);
    ASSERT_NE(tankRow, 0);
    // The model's window in front: the press on the library window behind starts the drag
    // at once instead of only bringing that window forward.
    model->window->Select();
    for (int turn = 0; turn < 10; ++turn) app->Process1Event();
    ASSERT_FALSE(doc->window->IsActive()) << "the library window is behind";
    doc->itsSelector->Prepare();
    Point grab{static_cast<int16_t>((tankRow - 1) * kVocabRowHeight + kVocabRowHeight / 2), 60};
    LocalToGlobal(&grab);
    CView::ForceNextPrepare();
    // v, h: a clear part of the worksheet, near its bottom: a drop counted from the row's
    // place in its window rather than on the screen would miss the model's window.
    const Point drop{470, 640};
    testsupport::PushMouse(frame, SDL_MOUSEMOTION, grab.h, grab.v);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONDOWN, grab.h, grab.v);
    // Sideways first, which a list takes as the start of a drag rather than of a range.
    testsupport::PushMouse(frame, SDL_MOUSEMOTION, grab.h + 40, grab.v);
    for (int step = 1; step <= 6; ++step)
        testsupport::PushMouse(frame, SDL_MOUSEMOTION, grab.h + 40 + (drop.h - grab.h - 40) * step / 6,
                               grab.v + (drop.v - grab.v) * step / 6);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONUP, drop.h, drop.v);
    for (int turn = 0; turn < 40 && model->worksheet->objects->GetNumItems() == before; ++turn) {
        app->Process1Event();
        SDL_Delay(1);
    }
    ASSERT_EQ(model->worksheet->objects->GetNumItems(), before + 1) << "the drop placed one block";
    Str255 placedName;
    static_cast<CWorkShtObj*>(model->worksheet->objects->LastItem())->GetName(placedName);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(placedName + 1), placedName[0]), "Tank");
    EXPECT_EQ(NthVocab(library, tankRow)->selectedFlag, 0) << "a taken drop unselects the rows";
    model->window->Select();
    for (int turn = 0; turn < 30; ++turn) {
        app->Process1Event();
        SDL_Delay(1);
    }

    std::vector<uint32_t> shown;
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    ASSERT_EQ(shown.size(), static_cast<size_t>(kLibraryShotWidth * kLibraryShotHeight));
    const std::string shot = testsupport::ScreenshotPath("library-window.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    auto at = [&](int h, int v) { return shown[static_cast<size_t>(v * kLibraryShotWidth + h)] & 0xFFFFFF; };
    auto darkIn = [&](int left, int top, int right, int bottom) {
        int dark = 0;
        for (int v = std::max(top, 0); v < std::min(bottom, kLibraryShotHeight); ++v)
            for (int h = std::max(left, 0); h < std::min(right, kLibraryShotWidth); ++h)
                if ((at(h, v) & 0xFF) < 0x40 && ((at(h, v) >> 16) & 0xFF) < 0x40) ++dark;
        return dark;
    };
    // The library window's content, on the screen.
    doc->itsSelector->Prepare();
    Point tl{0, 0};
    LocalToGlobal(&tl);
    CView::ForceNextPrepare();
    const int left = tl.h, top = tl.v - 15;
    // The status line: text in its top 15 pixels.
    EXPECT_GT(darkIn(left + 2, top, left + 300, top + 15), 20) << "the version, size and date";
    // Each row: a name in bold beside the icon box; rows 30 pixels high under the status line.
    const int rows = std::min<int>(library->blockList->GetNumItems(), 5);
    for (int r = 0; r < rows; ++r) {
        const int rowTop = top + 15 + 30 * r;
        EXPECT_GT(darkIn(left + 34, rowTop + 4, left + 250, rowTop + 16), 10) << "row " << r + 1;
    }
    // The dropped tank block on the worksheet, where the worksheet placed it: selected,
    // so drawn inverted, dark inside its rectangle.
    CWorkShtObj* placed = static_cast<CWorkShtObj*>(model->worksheet->objects->LastItem());
    ASSERT_NE(placed, nullptr);
    const Rect box = placed->modWhere;
    model->pane->Prepare();
    Point a{box.top, box.left}, b{box.bottom, box.right};
    LocalToGlobal(&a);
    LocalToGlobal(&b);
    CView::ForceNextPrepare();
    EXPECT_GT(darkIn(a.h, a.v, b.h, b.v), (b.h - a.h) * (b.v - a.v) / 2) << "the placed block";
    EXPECT_LE(std::abs(a.h - drop.h) + std::abs(a.v - drop.v), 2) << "placed where it was let go";
    // The dragged row is drawn plain again, not inverted.
    const int tankTop = top + 15 + kVocabRowHeight * (tankRow - 1);
    EXPECT_LT(darkIn(left + 2, tankTop, left + 300, tankTop + kVocabRowHeight), 300 * kVocabRowHeight / 4)
        << "the dragged row is no longer inverted";
}

}  // namespace
#endif
