// bench/bench_worksheet.cpp
// A model window over a worksheet of 1,000 blocks of the sample library (a grid of 40 x
// 25 blocks, each row chained by wires) at 100 %: the time of one full redraw of the
// window's worksheet pane, scrolled to the origin and after scrolling by one page, on the
// headless screen. A plain timing tool; run it by hand: bench_worksheet [redraws]. One
// frame at 60 Hz is 16.7 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "examples/BlockValues.h"
#include "examples/SampleProgram.h"
#include "framework/controls/CScrollPane.h"
#include "framework/windows/CWindow.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/Preferences.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"

namespace {

constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr int16_t kSpacingH = 90;
constexpr int16_t kSpacingV = 70;

// One full redraw of what the pane shows.
void Redraw(CWorkShtPane* pane) {
    pane->Prepare();
    Rect all;
    LongRect shown = pane->aperture;
    pane->FrameToQDR(&shown, &all);
    pane->Draw(&all);
}

double MillisecondsPerRedraw(CWorkShtPane* pane, int redraws) {
    Redraw(pane);   // the first drawing loads the icons
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < redraws; ++i) Redraw(pane);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / redraws;
}

}  // namespace

int main(int argc, char** argv) {
    const int redraws = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const std::string build = KORVAN_BUILD_DIR;
    const auto program = Program::Start(BuiltProgramFolder(build));
    if (program == nullptr) return 1;
    testsupport::TempFolder config("benchws");
    SetPreferencesFolder(config.Path());
    testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
    CKorvan2App* app = new CKorvan2App;
    app->IKorvan2App(BuiltProgramFolder(build), {});
    if (sample::OpenSampleLibrary(build + "/Sample.lik") == nullptr) {
        std::fprintf(stderr, "bench_worksheet: cannot open %s/Sample.lik\n", build.c_str());
        return 1;
    }
    CWorkShtDoc* doc = new CWorkShtDoc;
    doc->IWorkShtDoc(app);
    doc->NewFile();
    doc->window->ChangeSize(1000, 700);
    doc->window->Select();
    doc->window->Show();
    CWorkSht* ws = doc->worksheet;
    int placed = 0, wires = 0;
    for (int r = 0; r < kRows; ++r) {
        CBlock* previous = nullptr;
        for (int c = 0; c < kColumns; ++c) {
            const Point at = {static_cast<int16_t>(20 + r * kSpacingV), static_cast<int16_t>(20 + c * kSpacingH)};
            const std::string label = "B" + std::to_string(r * kColumns + c + 1);
            CBlock* b = sample::PlaceBlock(ws, c == 0 ? "Constant" : "Add", at, label.c_str());
            if (b == nullptr) continue;
            ++placed;
            if (previous != nullptr && sample::Connect(ws, previous, 1, b, 1)) ++wires;
            previous = b;
        }
    }
    CWorkShtPane* pane = doc->pane;
    pane->CalculateWorksheetBounds();
    const double atOrigin = MillisecondsPerRedraw(pane, redraws);
    const int pageV = pane->frame.bottom - pane->frame.top;
    const int pageH = pane->frame.right - pane->frame.left;
    doc->scrollPane->DoScroll(pageH, pageV);
    LongPt at;
    pane->GetPosition(&at);
    const auto t0 = std::chrono::steady_clock::now();
    doc->scrollPane->DoScroll(-pageH, -pageV);
    doc->scrollPane->DoScroll(pageH, pageV);
    const double scrollMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 2;
    const double scrolled = MillisecondsPerRedraw(pane, redraws);
    std::printf("worksheet of %d blocks and %d wires, pane %d x %d at 100 %%:\n", placed, wires, pageH, pageV);
    std::printf("  full redraw at the origin:               %.2f ms\n", atOrigin);
    std::printf("  scroll by one page (%ld, %ld):           %.2f ms\n", static_cast<long>(at.h),
                static_cast<long>(at.v), scrollMs);
    std::printf("  full redraw after scrolling one page:    %.2f ms (goal under 16 ms)\n", scrolled);
    doc->Dispose();
    app->Exit();
    testsupport::StopHeadlessDesktop();
    sample::CloseLibraries();
    return 0;
}
