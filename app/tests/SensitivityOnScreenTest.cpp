// app/tests/SensitivityOnScreenTest.cpp
// On the real display (SDL2 under Xvfb), as a modeller works: a Constant of 2 feeds a
// Display marked for the report. A double click opens the Constant's dialog, a Ctrl+click
// on its field the sensitivity dialog, where the runs become 3 and OK keeps the stepped
// setting; Ctrl+R runs the model, its report beside it. The
// report gives 2, 3 and 4, the field shows 2 again; saved with Ctrl+S and run by the
// program without a display, the model gives 2, 3 and 4 again. Screenshots of the
// sensitivity dialog and of the dialog after the runs.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "app/tests/BuiltProgram.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CDialogTextKorvan.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "examples/BlockValues.h"
#include "examples/SampleProgram.h"
#include "framework/core/Failure.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/SenseStuff.h"
#include "model/blocktypes/RunFlags.h"
#include "model/files/ModelFile.h"
#include "model/run/CSenseDLOG.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "testsupport/PaneOnScreen.h"
#include "testsupport/PixelCounts.h"
#include "testsupport/ProgramOnScreen.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"

namespace {

constexpr int kSenseShotWidth = 800, kSenseShotHeight = 600;

// Where a rectangle of `pane`'s frame lies on the screen.
Rect GlobalOf(CPane* pane, const Rect& r) {
    const LongRect f{r.top, r.left, r.bottom, r.right};
    Rect w{};
    pane->Prepare();
    pane->FrameToWindR(&f, &w);
    CView* window = pane;
    while (window != nullptr && !member(window, CWindow)) window = window->enclosure;
    window->Prepare();
    Point tl{w.top, w.left}, br{w.bottom, w.right};
    LocalToGlobal(&tl);
    LocalToGlobal(&br);
    CView::ForceNextPrepare();
    return Rect{tl.v, tl.h, br.v, br.h};
}

// Where item `item` of the sensitivity dialog lies on the screen: the dialog opens where
// its resource puts it, so one built from it shows the place.
Rect SenseItemOnScreen(int16_t item) {
    RunSetupValues setup;
    auto* probe = new CSenseDLOG;
    probe->ISenseDLOG(DefaultSenseStuff(0), &setup);
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(probe->dialog, item, &type, &h, &box);
    GrafPtr saved;
    GetPort(&saved);
    SetPort(probe->dialog);
    Point tl{box.top, box.left}, br{box.bottom, box.right};
    LocalToGlobal(&tl);
    LocalToGlobal(&br);
    SetPort(saved);
    probe->Dispose();
    CView::ForceNextPrepare();
    return Rect{tl.v, tl.h, br.v, br.h};
}

// What the sensitivity dialog is given once the Ctrl+click that opens it has come up:
// Ctrl is let go and the hand moves about until the dialog has drawn itself; then the
// runs field is emptied and given 3, and OK is clicked. The screen is taken as the click
// on OK arrives.
struct SenseDialogInput {
    host::SdlDisplay* frame = nullptr;
    Rect runs{}, ok{};
    bool opened = false;
    bool given = false;
    int moves = 0;
    bool shot = false;
    std::vector<uint32_t> atOK;
    // After Ctrl+R: a move of the mouse finds the dialog that asks for the report's name
    // in front, when the program asks, and Return takes the name it offers.
    bool running = false;
    bool reportAsked = false;
    CWindow* blockDialog = nullptr;
} gSenseInput;
events::HostEventHook sPreviousSenseHook = nullptr;

void MoveTheHand(SenseDialogInput& in) {
    ++in.moves;
    testsupport::PushMouse(*in.frame, SDL_MOUSEMOTION, in.runs.right - 3 - in.moves % 8, in.runs.bottom + 8);
}

bool GiveTheSenseDialogItsInput(const host::HostEvent& e) {
    SenseDialogInput& in = gSenseInput;
    WindowPtr front = FrontWindow();
    if (!in.opened && e.kind == host::HostEventKind::kMouseUp) {
        in.opened = true;
        SDL_SetModState(KMOD_NONE);
        MoveTheHand(in);
    } else if (in.opened && !in.given && e.kind == host::HostEventKind::kMouseMove) {
        const bool drawn = front != nullptr && GetWindowKind(front) == dialogKind &&
                           EmptyRgn(reinterpret_cast<WindowPeek>(front)->updateRgn);
        if (!drawn && in.moves < 200) {
            MoveTheHand(in);
        } else {
            in.given = true;
            testsupport::PushClick(*in.frame, in.runs.right - 3, (in.runs.top + in.runs.bottom) / 2);
            for (int i = 0; i < 3; ++i) testsupport::PushKey(*in.frame, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
            testsupport::PushText(*in.frame, "3");
            testsupport::PushClick(*in.frame, (in.ok.left + in.ok.right) / 2, (in.ok.top + in.ok.bottom) / 2);
        }
    } else if (in.given && !in.shot && e.kind == host::HostEventKind::kMouseDown && e.h > in.ok.left &&
               e.h < in.ok.right && e.v > in.ok.top && e.v < in.ok.bottom) {
        events::PresentScreen(true);
        in.shot = in.frame->ReadShown(in.atOK);
        WriteScreenPNG(testsupport::ScreenshotPath("sensitivity-dialog.png").c_str());
    } else if (in.running && !in.reportAsked && e.kind == host::HostEventKind::kMouseMove) {
        // The run's own status window is a dialog too; the question comes before the run.
        if (!gSimulation && front != nullptr && CWindow::FromMacWindow(front) != in.blockDialog &&
            GetWindowKind(front) == dialogKind) {
            in.reportAsked = true;
            testsupport::PushKey(*in.frame, SDL_SCANCODE_RETURN, SDLK_RETURN);
        }
    }
    return sPreviousSenseHook != nullptr && sPreviousSenseHook(e);
}

// The values a report gives for the display titled "Value", run by run.
std::vector<std::string> ReportedValues(const std::string& report) {
    std::vector<std::string> values;
    std::ifstream in(report);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Value\t", 0) == 0) values.push_back(line.substr(6, line.find_first_of("\r\n") - 6));
    return values;
}

// A Constant of 2 ("Factor") into a Display titled "Value" marked for the report, one
// run of 3 steps with the report on, written to `path` with the open sample library.
void WriteConstantModel(const std::string& path) {
    CWorkSht* ws = new CWorkSht;
    ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    CBlock* factor = sample::PlaceBlock(ws, "Constant", Point{60, 60}, "Factor");
    CBlock* shown = sample::PlaceBlock(ws, "Display", Point{60, 260}, "Shown");
    ASSERT_NE(factor, nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(sample::SetNumber(factor, "ConstantValue", 2.0));
    EXPECT_TRUE(sample::SetText(shown, "Title", "Value"));
    EXPECT_TRUE(sample::Connect(ws, factor, 0, shown, 0));
    shown->SetReportOn(true);
    ModelDocument doc;
    RunSetupValues setup;
    setup.endTime = 2.0;
    setup.deltaTime = 1.0;
    setup.numSteps = 3;
    setup.numSims = 1;
    sample::StoreRunSetup(setup, true, &doc.doc);
    bool written = true;
    TRY {
        WriteModelFile(path, ws, doc);
    } CATCH {
        written = false;
        NO_PROPAGATE;
    } ENDTRY
    ws->Dispose();
    ASSERT_TRUE(written);
}

std::string FieldText(CDialogTextKorvan* field) {
    Handle h = field->GetTextHandle();
    return h == nullptr ? std::string() : std::string(*h, *h + GetHandleSize(h));
}

TEST(SensitivityOnScreen, ThreeRunsThroughTheWindowGiveTwoThreeFourAndLeaveTheTypedTwo) {
    testsupport::ProgramOnScreen screen("sensscreen");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kSenseShotWidth, kSenseShotHeight), "");
    host::SdlDisplay& frame = screen.Frame();
    CKorvan2App* app = screen.App();
    ASSERT_NE(sample::OpenSampleLibrary(screen.CopyFromBuild("Sample.lik")), nullptr);
    const std::string model = screen.Folder().Path() + "/Factor.mok";
    WriteConstantModel(model);
    ASSERT_TRUE(app->OpenModelPath(model));
    CWorkShtDoc* doc = gActiveModelDoc;
    ASSERT_NE(doc, nullptr);
    CBlock* factor = sample::FindBlock(doc->worksheet, "Factor");
    ASSERT_NE(factor, nullptr);
    screen.Pump(20);

    // A double click on the Constant opens its dialog.
    const Rect block = GlobalOf(doc->pane, factor->modWhere);
    const int blockH = (block.left + block.right) / 2, blockV = (block.top + block.bottom) / 2;
    testsupport::PushClick(frame, blockH, blockV);
    testsupport::PushClick(frame, blockH, blockV);
    screen.Pump(20);
    auto* dialogDoc = dynamic_cast<CKorvanDlgDoc*>(factor->openDoc);
    ASSERT_NE(dialogDoc, nullptr) << "the double click opened the dialog";
    CDialogTextKorvan* field = nullptr;
    for (int16_t item = 1; item < 10 && field == nullptr; ++item)
        field = dynamic_cast<CDialogTextKorvan*>(dialogDoc->itsDialog->FindViewByID(item));
    ASSERT_NE(field, nullptr);
    const Rect f = testsupport::PaneOnScreen(field);

    // Ctrl+click on the field: the sensitivity dialog, given its input as it comes up.
    gSenseInput = SenseDialogInput{};
    gSenseInput.frame = &frame;
    gSenseInput.runs = SenseItemOnScreen(kSenseItemRuns);
    gSenseInput.ok = SenseItemOnScreen(kSenseItemOK);
    sPreviousSenseHook = events::SetHostEventHook(GiveTheSenseDialogItsInput);
    struct PutBack {
        ~PutBack() {
            events::SetHostEventHook(sPreviousSenseHook);
            SDL_SetModState(KMOD_NONE);
        }
    } putBack;
    SDL_SetModState(KMOD_LCTRL);
    testsupport::PushClick(frame, f.left + 6, (f.top + f.bottom) / 2);
    screen.Pump(40);
    ASSERT_TRUE(gSenseInput.shot) << "the sensitivity dialog took the click on OK";
    auto dark = [](uint32_t p) { return ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60; };
    const Rect runsInside{static_cast<int16_t>(gSenseInput.runs.top + 2), static_cast<int16_t>(gSenseInput.runs.left + 2),
                          static_cast<int16_t>(gSenseInput.runs.bottom - 2), static_cast<int16_t>(gSenseInput.runs.right - 2)};
    const int runsInk = testsupport::CountInk(gSenseInput.atOK, kSenseShotWidth, runsInside, dark).pixels;
    EXPECT_GT(runsInk, 5) << "the runs field shows the 3 typed";
    EXPECT_LT(runsInk, 40) << "one digit, the 1 it held taken out";
    senseStuff setting;
    ASSERT_NE(FindSensitivity(factor, field->dmItem1, &setting), 0) << "OK kept the setting";
    EXPECT_EQ(setting.stepOn, 1);
    EXPECT_EQ(setting.startValue, 2.0);
    EXPECT_EQ(setting.stepValue, 1.0);
    EXPECT_EQ(doc->document.doc.numRuns, 3) << "the dialog's runs are the model's";
    EXPECT_TRUE(doc->dirty) << "a change to save";

    // Ctrl+R; where the program asks for the report's name, Return takes the one beside
    // the model it offers.
    const std::string report = screen.Folder().Path() + "/Factor Report.txt";
    gSenseInput.running = true;
    gSenseInput.blockDialog = dialogDoc->window;
    testsupport::PushKey(frame, SDL_SCANCODE_R, SDLK_r, nullptr, KMOD_LCTRL);
    testsupport::PushMouse(frame, SDL_MOUSEMOTION, kSenseShotWidth - 20, kSenseShotHeight - 20);
    for (int turn = 0; turn < 400 && (!std::filesystem::exists(report) || gSimulation); ++turn) screen.Pump(1);
    screen.Pump(20);
    EXPECT_EQ(ReportedValues(report), (std::vector<std::string>{"2.00000000000", "3.00000000000", "4.00000000000"}));
    std::filesystem::remove(report);

    // The Constant's dialog is in front again, showing what was typed.
    ASSERT_EQ(factor->openDoc, dialogDoc) << "the dialog stayed open";
    dialogDoc->window->Select();
    screen.Pump(20);
    EXPECT_EQ(sample::Number(factor, "ConstantValue"), 2.0);
    EXPECT_EQ(FieldText(field), "2");
    events::PresentScreen(true);
    std::vector<uint32_t> shown;
    ASSERT_TRUE(frame.ReadShown(shown));
    WriteScreenPNG(testsupport::ScreenshotPath("sensitivity-after-runs.png").c_str());
    const Rect inField = testsupport::PaneOnScreen(field);
    const int ink = testsupport::CountInk(shown, kSenseShotWidth, inField, dark).pixels;
    EXPECT_GT(ink, 5) << "the field shows its digit";
    EXPECT_LT(ink, 60) << "one digit, not a long value";

    // Ctrl+S, then the saved model run by the program without a display.
    doc->window->Select();
    screen.Pump(10);
    testsupport::PushKey(frame, SDL_SCANCODE_S, SDLK_s, nullptr, KMOD_LCTRL);
    screen.Pump(40);
    EXPECT_FALSE(doc->dirty) << "Ctrl+S saved the model";
    int status = -1;
    const std::string out = RunProgramHeadless(model, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(ReportedValues(screen.Folder().Path() + "/Factor Report.txt"),
              (std::vector<std::string>{"2.00000000000", "3.00000000000", "4.00000000000"}))
        << out;
}

}  // namespace
