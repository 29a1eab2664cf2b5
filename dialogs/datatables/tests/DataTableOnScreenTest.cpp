// A data table window on the real display (SDL2, under Xvfb when there is no display):
// the table is scrolled down and right, a cell is typed into through scripted keys, and
// the screenshot shows the title row over a black rule, the frozen row numbers, the typed
// value and the inverted selection.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "framework/text/CEditBox.h"
#include "dialogs/datatables/CDataTable.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "host/display/sdl/SdlDisplay.h"
#include "testsupport/SdlScreen.h"
#include "testsupport/TempPath.h"
#include "testsupport/XServer.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

// Cells computed from their place, with one cell that keeps what is typed.
class GridTable : public CDataTable {
public:
    double getValue(int32_t visRow, int32_t col, int32_t absRow, Boolean drawing, int16_t* format) override {
        *format = 0;
        if (drawing && visRow == 1) return CellCode(kCellText);
        if ((drawing && col == hpos() + 1) || (!drawing && col == 1)) return absRow - 2;
        if (auto it = stored.find({absRow, col}); it != stored.end()) return it->second;
        return (absRow - 2) * 100 + (col - 2);
    }
    void getTitle(int32_t, int32_t col, Str255 text, Boolean drawing) override {
        text[0] = 0;
        if (drawing && col == hpos() + 1) return;   // the corner
        const int n = std::snprintf(reinterpret_cast<char*>(text + 1), 254, "Col %d", col - 2);
        text[0] = static_cast<unsigned char>(n);
    }
    void setValue(double value, int32_t absRow, int32_t col) override { stored[{absRow, col}] = value; }
    std::map<std::pair<int32_t, int32_t>, double> stored;
};

TEST(DataTableOnScreen, ShowsTitlesRowNumbersAndTheSelection) {
    testsupport::XServer x;
    if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
    host::SdlDisplay frame;
    ASSERT_TRUE(testsupport::StartSdlScreen(frame, kWidth, kHeight)) << frame.Error();

    Rect bounds{60, 40, 400, 560};
    WindowPtr window = NewWindow(nullptr, &bounds, reinterpret_cast<const unsigned char*>("\x0A" "Data table"), true,
                                 documentProc, reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
    MacSetPort(window);
    EraseRect(&window->portRect);
    auto* root = new viewtest::WindowView;
    root->IWindowView(window);
    CView::ForceNextPrepare();
    auto* table = new GridTable;
    table->IDataTable(root, root, nullptr, 0, 0, 1000, 20, 76, 12, 1, 1, false);
    table->Activate();
    const LongPt to{200, 2};
    table->ScrollTo(&to, false);
    // Type 7.25 into the cell of data row 202, data column 4 and press Return.
    table->setSelection(6, 7, 204, 205, false, false, true);
    ASSERT_TRUE(table->isEditing);
    for (char c : std::string("7.25")) table->itsEditBox->DoKeyDown(static_cast<unsigned char>(c), 0, nullptr);
    table->itsEditBox->DoKeyDown(13, 0, nullptr);
    EXPECT_EQ((table->stored[{204, 6}]), 7.25);
    EXPECT_EQ(table->editCol, 7) << "Return moves the editor one column on";
    table->AcceptEdit();
    table->itsEditBox->Hide();
    table->setSelection(6, 7, 204, 205, false, false, false);

    CView::ForceNextPrepare();
    table->Prepare();
    Rect all{};
    table->FrameToQDR(&table->aperture, &all);
    table->Draw(&all);

    events::PresentScreen(true);
    std::vector<uint32_t> shown;
    ASSERT_TRUE(frame.ReadShown(shown));
    const std::string shot = testsupport::ScreenshotPath("datatable-window.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());

    auto at = [&](int h, int v) { return shown[static_cast<size_t>(v * kWidth + h)] & 0xFFFFFF; };
    // The table's top-left on the screen.
    Point origin{0, 0};
    MacSetPort(window);
    SetOrigin(0, 0);
    LocalToGlobal(&origin);
    CView::ForceNextPrepare();
    const int left = origin.h, top = origin.v;
    // The black rule under the title row and the black edge of the row-number column.
    EXPECT_EQ(at(left + 150, top + 12), 0x000000u);
    EXPECT_EQ(at(left + 76, top + 100), 0x000000u);
    // Selected cells (visible rows 4 and 5; the 3rd and 4th columns right of the row
    // numbers) are inverted: their insides are black except where text is drawn.
    auto inkIn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int xx = x0; xx < x1; ++xx) n += at(xx, y) != 0xFFFFFF;
        return n;
    };
    const int selX = left + 3 * 76 + 2, selY = top + 3 * 12 + 2;
    EXPECT_GT(inkIn(selX, selY, selX + 70, selY + 8), 70 * 8 / 2) << "the selection is inverted";
    // An unselected data cell is white with dark digits.
    const int cellX = left + 76 + 2, cellY = top + 12 + 2;
    const int ink = inkIn(cellX, cellY, cellX + 72, cellY + 8);
    EXPECT_GT(ink, 4);
    EXPECT_LT(ink, 72 * 8 / 2);

    table->Dispose();
    root->Dispose();
    CView::ForceNextPrepare();
    host::SetDisplay(nullptr);
    frame.Close();
}

}  // namespace
#endif
