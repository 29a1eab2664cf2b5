// The trace-properties window of the tank model's plot: its rows, the popups of the key,
// pairs on scatter plots, groups on error-bar plots, the Y2 bookkeeping and undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "examples/SampleProgram.h"
#include "framework/core/CKorvanArray.h"
#include "host/display/HeadlessDisplay.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "plot/model/CGrafData.h"
#include "plot/pane/CPlotPane.h"
#include "plot/pane/PlotPopups.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "host/display/HeadlessDisplay.h"
#include "plot/utilities/PlotDrawing.h"
#include "plot/window/CPlotBox.h"
#include "plot/window/CSignalBox.h"
#include "framework/controls/CScrollPane.h"
#include "plot/window/CSignalKey.h"
#include "shell/Preferences.h"
#include "testsupport/CloneSteps.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/PixelCounts.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

constexpr RGBColor kWhiteRGB{0xFFFF, 0xFFFF, 0xFFFF};

class SignalKey : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(BuiltProgramFolder(KORVAN_BUILD_DIR), {});
        const std::string tank = folder_.Path() + "/Tank.mok";
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok", tank);
        ASSERT_TRUE(app_->OpenModelPath(tank));
        gActiveModelDoc->document.doc.generateReport = 0;   // its text window would cover the plot
        app_->DoCommand(6000);
        CWorkSht* ws = gActiveModelDoc->worksheet;
        for (int32_t i = 1; i <= ws->objects->GetNumItems() && plot_ == nullptr; ++i) {
            CObject* o = ws->objects->NthItem(i);
            if (o != nullptr && member(o, CBlock) && static_cast<CBlock*>(o)->plotters[0] != nullptr)
                plot_ = static_cast<CGrafData*>(static_cast<CBlock*>(o)->plotters[0]);
        }
        ASSERT_NE(plot_, nullptr);
        ASSERT_NE(plot_->plotWindow, nullptr);
        box_ = static_cast<CPlotBox*>(plot_->plotWindow);
        ASSERT_NE(box_->signalBox, nullptr);
        key_ = box_->signalBox->key;
        SetPopupChooser([this](const PlotPopup& p) {
            shown_.push_back(p);
            return answer_;
        });
        dialogs::ClearAlertLog();
    }
    void TearDown() override {
        SetPopupChooser(nullptr);
        while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
        app_->Exit();
        testsupport::StopHeadlessDesktop();
    }
    // Clicks cell (row, column) of the key, 1-based.
    void Choose(int16_t row, int16_t column, int32_t answer) {
        answer_ = answer;
        key_->currentCell = static_cast<int16_t>((row - 1) * kKeyColumns + column);
        key_->DoCommand(kKeyFirstCommand + column);
    }
    PlotSignalRec* S(int n) { return plot_->Signal(n); }
    // A click on the colour dialog's first swatch (pure red), where the dialog opens
    // centred on the screen.
    static void PostFirstSwatchClick() {
        constexpr int16_t kPickerWidth = 292, kPickerHeight = 228;
        const int16_t left = static_cast<int16_t>((ScreenWidth() - kPickerWidth) / 2);
        const int16_t top = static_cast<int16_t>(std::max(46, (ScreenHeight() - kPickerHeight) / 3));
        host::Headless().PostClick(static_cast<int16_t>(left + 26 + 10), static_cast<int16_t>(top + 30 + 8));
    }

    testsupport::TempFolder config_{"skconfig"};
    testsupport::TempFolder folder_{"skmodels"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
    CGrafData* plot_ = nullptr;
    CPlotBox* box_ = nullptr;
    CSignalKey* key_ = nullptr;
    std::vector<PlotPopup> shown_;
    int32_t answer_ = 0;
};

TEST_F(SignalKey, OneRowPerSignalAndTheHitTest) {
    EXPECT_EQ(key_->rows, plot_->signalCount);
    struct Case { int16_t h, v, cell; };
    const Case cases[] = {{10, 1, 1}, {50, 16, 1}, {51, 1, 2}, {66, 1, 2}, {67, 1, 3}, {185, 17, 20}, {200, 17, 0}, {10, 0, 0},
                          {10, 16 * 4 + 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "h " << c.h << " v " << c.v);
        EXPECT_EQ(key_->FindItem(Point{c.v, c.h}), c.cell);
    }
}

TEST_F(SignalKey, AScatterColourChangeSetsThePairAndUndoRestoresIt) {
    plot_->plotType = kXYLine;
    S(0)->color = S(1)->color = 409;
    Choose(2, 2, 7004);   // red, palette index 3
    EXPECT_EQ(S(1)->color, 205);
    EXPECT_EQ(S(0)->color, 205) << "the pair's X signal takes the colour too";
    ASSERT_FALSE(shown_.empty());
    EXPECT_EQ(shown_.back().current, CTab(409) + 1);
    box_->lastTask->Undo();
    EXPECT_EQ(S(1)->color, 409);
    EXPECT_EQ(S(0)->color, 409);
    box_->lastTask->Undo();
    EXPECT_EQ(S(1)->color, 205) << "a second undo redoes";
    // The X signal's row shows only its name and number format.
    Choose(1, 3, 7013);
    EXPECT_NE(S(0)->width, 3);
}

TEST_F(SignalKey, AnErrorBarGroupTakesTheWidthOfItsFirstSignal) {
    plot_->plotType = kErrorBars;
    Choose(1, 3, 7013);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(S(i)->width, 3) << "signal " << i;
}

TEST_F(SignalKey, Y2OnWithBlankBoundsGivesMinusOneToOne) {
    plot_->axes.y2Min = plot_->axes.y2Max = std::nan("");
    plot_->axes.y2InUse = 0;
    Choose(1, 9, 0);
    EXPECT_EQ(S(0)->onY2, 1);
    EXPECT_EQ(plot_->axes.y2InUse, 1);
    EXPECT_EQ(plot_->axes.y2Min, -1);
    EXPECT_EQ(plot_->axes.y2Max, 1);
    Choose(1, 9, 0);
    EXPECT_EQ(plot_->axes.y2InUse, 0) << "no signal is on Y2 any more";
}

TEST_F(SignalKey, SymbolEightIsRefusedOnAStripChart) {
    plot_->plotType = kStripChart;
    S(0)->symbol = 0;
    Choose(1, 6, 7040 + 1 + 9);   // the ninth shown item is code 8 (8 and 9 swap)
    EXPECT_EQ(S(0)->symbol, 0);
    EXPECT_FALSE(dialogs::AlertLog().empty()) << "message 116 was shown";
    plot_->plotType = kTimeLine;
    Choose(1, 6, 7040 + 1 + 9);
    EXPECT_EQ(S(0)->symbol, 8);
}

// The style, symbol and number format cells show pictures, not numbers: a symbol's cell
// holds what the plot's own symbol drawing makes, each style and format its own picture;
// their menus (63 to 65) show the same pictures beside their items, and a click on an
// item of the real menu chooses it.
TEST_F(SignalKey, StyleSymbolAndFormatCellsAndMenusShowPictures) {
    box_->signalBox->Voila();
    plot_->plotType = kTimeLine;
    S(0)->symbol = 0;   // an empty cell: its pixels are the key's ground
    key_->Refresh();
    testsupport::TakeInput(app_);
    events::PresentScreen(true);
    const Rect keyView = testsupport::PaneOnScreen(box_->signalBox->scrollPane);
    const uint32_t ground = ScreenPixels()[(keyView.top + 3) * ScreenWidth() + keyView.left + 51 + kKeyColumnWidth * 4 + 3] & 0xFFFFFF;
    // What a 15 by 15 (31 wide for formats) box on the key's ground shows when `draw` draws
    // into it: true where it differs from the ground.
    auto drawn = [ground](int16_t width, const std::function<void(const Rect&)>& draw) {
        const Rect bounds{0, 0, 15, width};
        GWorldPtr world = nullptr;
        EXPECT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
        CGrafPtr port = nullptr;
        GDHandle device = nullptr;
        GetGWorld(&port, &device);
        SetGWorld(world, nullptr);
        const RGBColor back{static_cast<uint16_t>((ground >> 16 & 0xFF) * 0x101), static_cast<uint16_t>((ground >> 8 & 0xFF) * 0x101),
                            static_cast<uint16_t>((ground & 0xFF) * 0x101)};
        RGBBackColor(&back);
        EraseRect(&bounds);
        draw(bounds);
        RGBBackColor(&kWhiteRGB);
        std::vector<bool> ink;
        const BitMap& b = qd.thePort->portBits;
        for (int v = 0; v < 15; ++v)
            for (int h = 0; h < width; ++h)
                ink.push_back((reinterpret_cast<const uint32_t*>(b.baseAddr + v * (b.rowBytes & 0x3FFF))[h] & 0xFFFFFF) != ground);
        SetGWorld(port, device);
        DisposeGWorld(world);
        return ink;
    };
    // The key's cell (row 1) as the screen shows it.
    auto cell = [&](int16_t column, int16_t width) {
        key_->Refresh();
        testsupport::TakeInput(app_);
        events::PresentScreen(true);
        const Rect view = testsupport::PaneOnScreen(box_->signalBox->scrollPane);
        const int16_t left = static_cast<int16_t>(view.left + 51 + kKeyColumnWidth * (column - 2));
        std::vector<bool> ink;
        for (int v = 0; v < 15; ++v)
            for (int h = 0; h < width; ++h)
                ink.push_back((ScreenPixels()[(view.top + 1 + v) * ScreenWidth() + left + h] & 0xFFFFFF) != ground);
        return ink;
    };
    auto inked = [](const std::vector<bool>& ink) { return std::count(ink.begin(), ink.end(), true); };
    // Symbols: the plot's own, centred in the cell.
    for (uint8_t symbol : {1, 3, 4, 9}) {
        SCOPED_TRACE(testing::Message() << "symbol " << int(symbol));
        S(0)->symbol = symbol;
        const auto plotted = drawn(15, [&](const Rect&) {
            MoveTo(7, 7);
            DrawSymbol(3, symbol, 1, 1, 'a');
        });
        EXPECT_GT(inked(plotted), 3);
        EXPECT_EQ(cell(6, 15), plotted);
    }
    // Styles and formats: a picture each, all different.
    std::vector<std::vector<bool>> styles, formats;
    for (int16_t style = 0; style <= 2; ++style) {
        S(0)->style = style;
        styles.push_back(cell(5, 15));
        EXPECT_GT(inked(styles.back()), 3) << "style " << style;
    }
    EXPECT_EQ(inked(styles[2]), 4 * 4) << "points only: four 2 by 2 dots";
    EXPECT_NE(styles[0], styles[1]);
    for (int16_t format = 0; format <= 3; ++format) {
        S(0)->numberFormat = format;
        formats.push_back(cell(7, 31));
        EXPECT_GT(inked(formats.back()), 5) << "format " << format;
    }
    for (int16_t a = 0; a < 4; ++a)
        for (int16_t b = static_cast<int16_t>(a + 1); b < 4; ++b) EXPECT_NE(formats[size_t(a)], formats[size_t(b)]) << a << " " << b;

    // The menus carry the pictures: item n's is the cell's picture of the value it stands for.
    struct Menu { int16_t column, width, items; };
    for (const Menu& m : {Menu{5, 15, 3}, Menu{6, 15, 10}, Menu{7, 31, 4}}) {
        SCOPED_TRACE(testing::Message() << "column " << m.column);
        shown_.clear();
        Choose(1, m.column, 0);
        ASSERT_EQ(shown_.size(), 1u);
        const PlotPopup& popup = shown_.back();
        ASSERT_TRUE(popup.picture);
        EXPECT_EQ(popup.pictureWidth, m.width);
        ASSERT_EQ(popup.items.size(), size_t(m.items));
        for (int16_t item = 1; item <= m.items; ++item) {
            const int16_t value = m.column == 6 ? static_cast<int16_t>(item == 9 ? 9 : item == 10 ? 8 : item - 1)
                                                : static_cast<int16_t>(item - 1);
            const auto inMenu = drawn(m.width, [&](const Rect& box) { popup.picture(item, box); });
            if (m.column == 5) S(0)->style = value;
            else if (m.column == 6) S(0)->symbol = static_cast<uint8_t>(value);
            else S(0)->numberFormat = value;
            EXPECT_EQ(inMenu, cell(m.column, m.width)) << "item " << item;
        }
    }
    shown_.clear();
    Choose(1, 3, 0);
    EXPECT_FALSE(shown_.back().picture) << "the width menu is words only";

    // The real menu: the style menu opens with the current item under the cell; a click on
    // its third item chooses points only.
    SetPopupChooser(nullptr);
    S(0)->style = 0;
    const Rect view = testsupport::PaneOnScreen(box_->signalBox->scrollPane);
    const int16_t h = static_cast<int16_t>(view.left + 51 + kKeyColumnWidth * 3 + 30), v = static_cast<int16_t>(view.top + 2 * 16 + 8);
    host::Headless().PostMouseMove(h, v);
    host::Headless().PostMouseDown(h, v);
    host::Headless().PostMouseUp(h, v);
    Choose(1, 5, 0);
    EXPECT_EQ(S(0)->style, 2);
}

// The colour dialog, centred as it opens, as the user works it: a click on the first
// swatch (pure red), or red, green and blue typed, then Return; Escape leaves all as it was.
TEST_F(SignalKey, ACustomColourStoresIndexSevenWithThePickedColour) {
    auto typeText = [](const char* text) {
        for (const char* c = text; *c != 0; ++c) host::Headless().PostKey(0, static_cast<uint8_t>(*c));
    };
    constexpr uint8_t kReturnKey = 0x24, kTabKey = 0x30, kEscapeKey = 0x35;

    S(0)->color = 33;
    PostFirstSwatchClick();
    host::Headless().PostKey(kReturnKey, '\r');
    Choose(1, 2, 7009);
    EXPECT_EQ(S(0)->color, kPaletteCustom);
    EXPECT_EQ(S(0)->rgb[0], 0xFFFF);
    EXPECT_EQ(S(0)->rgb[1], 0);
    EXPECT_EQ(S(0)->rgb[2], 0);
    box_->lastTask->Undo();
    EXPECT_EQ(S(0)->color, 33);

    // The red field has the keyboard, all of it selected; each component is 257ths.
    typeText("51");
    host::Headless().PostKey(kTabKey, '\t');
    typeText("102");
    host::Headless().PostKey(kTabKey, '\t');
    typeText("153");
    host::Headless().PostKey(kReturnKey, '\r');
    Choose(1, 2, 7009);
    EXPECT_EQ(S(0)->color, kPaletteCustom);
    EXPECT_EQ(S(0)->rgb[0], 51 * 257);
    EXPECT_EQ(S(0)->rgb[1], 102 * 257);
    EXPECT_EQ(S(0)->rgb[2], 153 * 257);

    S(0)->color = 33;
    PostFirstSwatchClick();
    host::Headless().PostKey(kEscapeKey, 0x1B);
    Choose(1, 2, 7009);
    EXPECT_EQ(S(0)->color, 33) << "cancelled: no colour taken";
    EXPECT_EQ(S(0)->rgb[0], 51 * 257);
}

// The graph draws the trace in the colour picked, though the graph was drawn whole again
// while the dialog was up (the dialog clear of it), before the colour was taken: the dialog
// starts from the signal's own colour (pure red here) and is left with OK.
TEST_F(SignalKey, TheGraphDrawsTheTraceInTheCustomColourPicked) {
    constexpr uint32_t kPureRed = 0xFF0000;
    CPlotPane* pane = box_->plotPane;
    // The dialog opens centred (down to y 312 on this screen): the graph is kept below it.
    box_->HideData();
    box_->plotWindow->Move(2, 316);
    box_->plotWindow->ChangeSize(400, 162);
    const auto redInGraph = [&] {
        testsupport::TakeInput(app_);
        events::PresentScreen(true);
        return testsupport::CountInk(ScreenPixels(), ScreenWidth(), ScreenHeight(), testsupport::PaneOnScreen(pane),
                                     [](uint32_t pixel) { return pixel == kPureRed; })
            .pixels;
    };
    S(0)->color = 409;
    S(0)->rgb[0] = 0xFFFF;
    S(0)->rgb[1] = 0;
    S(0)->rgb[2] = 0;
    pane->pictureStale = true;
    pane->Refresh();
    ASSERT_EQ(redInGraph(), 0) << "no trace is pure red yet";
    host::Headless().Clear();
    Choose(1, 2, 7009);
    ASSERT_EQ(S(0)->color, kPaletteCustom);
    EXPECT_GT(redInGraph(), 50) << "the trace is drawn in the colour picked";
    box_->lastTask->Undo();
    EXPECT_EQ(redInGraph(), 0) << "undone: the trace is blue again";
}

TEST_F(SignalKey, RenamingKeepsFifteenCharactersAndTabMovesOn) {
    key_->modifyName(1);
    EXPECT_TRUE(key_->nameEditing);
    key_->newLabel(reinterpret_cast<ConstStr255Param>("\x14" "Twenty characters ok"), true, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(S(0)->name + 1), S(0)->name[0]), "Twenty characte");
    EXPECT_EQ(key_->editedRow, 2) << "Tab opens the next name";
    key_->newLabel(reinterpret_cast<ConstStr255Param>("\x04" "Flow"), false, 0);
    EXPECT_FALSE(key_->nameEditing);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(S(1)->name + 1), S(1)->name[0]), "Flow");
}

// A key of more traces than its window shows scrolls; scrolled to its end, it draws the
// rows then in view: each shows its trace's colour.
TEST_F(SignalKey, AScrolledKeyDrawsTheRowsInView) {
    constexpr int32_t kManyTraces = 12;
    CSignalBox* box = box_->signalBox;
    for (int32_t n = plot_->signalCount; n < kManyTraces; ++n) {
        Boolean created = false;
        ASSERT_TRUE(plot_->CreateSignal(n, &created));
        box->AddTrace();
    }
    for (int32_t n = 0; n < kManyTraces; ++n) S(n)->color = 33;   // black squares
    ASSERT_EQ(key_->rows, kManyTraces);
    box->Voila();
    testsupport::TakeInput(app_);
    const int32_t shownRows = box->scrollPane->height / kKeyRowHeight;
    ASSERT_LT(shownRows, kManyTraces) << "the window shows only some of the rows";
    const LongPt end{(kManyTraces - shownRows) * kKeyRowHeight, 0};
    key_->ScrollTo(&end, true);
    testsupport::TakeInput(app_);
    events::PresentScreen(true);
    const Rect view = testsupport::PaneOnScreen(box->scrollPane);
    for (int32_t row = 0; row < shownRows; ++row) {
        SCOPED_TRACE(testing::Message() << "row " << kManyTraces - shownRows + row + 1);
        const Rect colour{static_cast<int16_t>(view.top + kKeyRowHeight * row + 2), static_cast<int16_t>(view.left + 53),
                          static_cast<int16_t>(view.top + kKeyRowHeight * row + 14), static_cast<int16_t>(view.left + 64)};
        const int ink = testsupport::CountInk(ScreenPixels(), ScreenWidth(), ScreenHeight(), colour,
                                              [](uint32_t pixel) { return (pixel & 0xFFFFFF) == 0; })
                            .pixels;
        EXPECT_GT(ink, 60) << "the row shows its trace's colour";
    }
}

TEST_F(SignalKey, ThePaletteButtonShowsAndHidesTheBox) {
    EXPECT_FALSE(box_->signalBox->shown);
    box_->plotPane->DoCommand(3001);
    EXPECT_TRUE(box_->signalBox->shown);
    box_->plotPane->DoCommand(3001);
    EXPECT_FALSE(box_->signalBox->shown);
}

}  // namespace
