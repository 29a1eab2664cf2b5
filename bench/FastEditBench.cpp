// The code editor on a long block source: a keystroke in the middle of a 30,000-line
// text (inserted and drawn at once, as after an idle moment) and the undo of one typed
// character. The same on 300 lines shows whether the cost grows with the text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "framework/fastedit/CFastEditUndo.h"
#include "framework/fastedit/CFastTask.h"
#include "testsupport/HeadlessDesktop.h"

namespace {

// The window's own view: its port at origin 0, 0.
class WindowView : public CView {
public:
    void IWindowView(WindowPtr window) {
        IView(nullptr, nullptr);
        macPort = window;
        visible = active = wantsClicks = true;
    }
    void GetFrame(LongRect* r) override { QDToLongRect(&macPort->portRect, r); }
    void GetAperture(LongRect* r) override { GetFrame(r); }
    void Prepare() override {
        MacSetPort(macPort);
        SetOrigin(0, 0);
        ClipRect(&macPort->portRect);
        CView::Prepare();
    }
};

// Keeps every task it is told of, as a document's undo would, and disposes them at the end.
class Keeper : public CBureaucrat, public FastEditOwner {
public:
    void Notify(CTask* task) override { tasks.push_back(task); }
    void SetDirty() override {}
    void DoCommand(int32_t) override {}
    void Clear() {
        for (CTask* t : tasks) t->Dispose();
        tasks.clear();
    }
    std::vector<CTask*> tasks;
};

std::string VorlSource(int lines) {
    static const char* const kLines[] = {
        "on simulate\r", "{\r", "\tfor (i = 0; i < numRows; i++)\r", "\t\ttotal += values[i] * gain; // scale\r",
        "\tOutput = total / numRows;\r", "}\r", "** the block's constants\r", "real gain, total;\r",
    };
    std::string s;
    for (int i = 0; i < lines; ++i) s += kLines[i % 8];
    return s;
}

class Editor {
public:
    explicit Editor(int lines) {
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        Rect bounds{40, 40, 440, 600};
        window_ = NewWindow(nullptr, &bounds, reinterpret_cast<const unsigned char*>("\x05" "Bench"), true, documentProc,
                            reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
        auto* root = new WindowView;
        root->IWindowView(window_);
        root_ = root;
        keeper_ = new Keeper;
        keeper_->IBureaucrat(root_);
        editor = new CFastEditUndo;
        editor->IFastEditUndo(root_, keeper_, 540, 380, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, 0, keeper_, 0);
        editor->ShowVorlCode(true);
        const std::string text = VorlSource(lines);
        editor->SetTextPtr(text.data(), static_cast<int32_t>(text.size()));
        const int32_t middle = editor->LineStart(editor->numLines / 2) + 3;
        editor->SetSelect(middle, middle);
        editor->ScrollToSelection();
    }
    ~Editor() {
        keeper_->Clear();
        root_->Dispose();
        keeper_->Dispose();
        CView::ForceNextPrepare();
        testsupport::StopHeadlessDesktop();
    }
    void Key(unsigned char c) {
        EventRecord ev{};
        ev.what = keyDown;
        ev.message = c;
        editor->DoKeyDown(c, 0, &ev);
        int32_t sleep = 60;
        editor->chore->Perform(&sleep);
    }
    CFastEditUndo* editor;
    Keeper* keeper_;

private:
    WindowPtr window_;
    CView* root_;
};

void BM_KeystrokeInTheMiddle(benchmark::State& state) {
    Editor e(static_cast<int>(state.range(0)));
    int n = 0;
    for (auto _ : state) e.Key(static_cast<unsigned char>('a' + n++ % 26));
    state.counters["lines"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_KeystrokeInTheMiddle)->Arg(300)->Arg(30000)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_UndoOfATypedCharacter(benchmark::State& state) {
    Editor e(static_cast<int>(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        e.editor->typingTask = nullptr;   // each character its own task
        e.Key(static_cast<unsigned char>('a' + n++ % 26));
        CTask* task = e.keeper_->tasks.back();
        state.ResumeTiming();
        task->Undo();
    }
    state.counters["lines"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_UndoOfATypedCharacter)->Arg(300)->Arg(30000)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
