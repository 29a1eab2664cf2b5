// The split-line task: an XOR line that follows the mouse and leaves no trace, and an
// undo that jumps the splitter back and forth.
#include <vector>

#include "framework/views/CDragTask.h"
#include "ViewTestSupport.h"

namespace {

using namespace viewtest;

// Stands in for both roles the task needs: the pane that sets the line's size and the jumper that
// undo calls. Jumps are only recorded, so nothing moves.
class Splitter : public CPane, public SplitLineJumper {
public:
    void jump(int16_t v) override { jumps.push_back(v); }
    std::vector<int16_t> jumps;
};

class SplitLine : public HeadlessWindow {
protected:
    void SetUp() override {
        HeadlessWindow::SetUp();
        splitter = new Splitter;
        splitter->IPane(root, root, 200, 120, 0, 0, sizFIXEDLEFT, sizFIXEDTOP);
        task = new CDragTask;
        task->IDragTask(1, splitter, splitter);
    }
    void TearDown() override {
        task->Dispose();
        HeadlessWindow::TearDown();
    }
    // Pixels of a row that are not white.
    int Marked(int v) const {
        int n = 0;
        // Pixel takes h before v. The 200 columns match the splitter's width, so the whole line is
        // scanned.
        for (int h = 0; h < 200; ++h) n += Pixel(h, v) != 0xFFFFFF;
        return n;
    }
    Splitter* splitter = nullptr;
    CDragTask* task = nullptr;
};

TEST_F(SplitLine, MeasuresTheOwnersPane) {
    EXPECT_EQ(task->lineWidth, 200);
    EXPECT_EQ(task->lineHeight, 120);
}

TEST_F(SplitLine, LineFollowsTheMouseAndIsErasedAtTheEnd) {
    // LongPt lists v first, so the line goes from row 40 to row 70. The third point changes only
    // h, and the line is horizontal.
    LongPt start{40, 10}, moved{70, 10}, same{70, 90};
    task->BeginTracking(&start);
    EXPECT_GT(Marked(40), 0);
    EXPECT_EQ(Marked(70), 0);
    task->KeepTracking(&moved, &start, &start);
    EXPECT_EQ(Marked(40), 0) << "the previous line is erased";
    EXPECT_GT(Marked(70), 0);
    // A move along the line draws nothing.
    task->KeepTracking(&same, &moved, &start);
    EXPECT_GT(Marked(70), 0);
    task->EndTracking(&same, &moved, &start);
    EXPECT_EQ(Marked(70), 0);
    EXPECT_EQ(task->startV, 40);
    EXPECT_EQ(task->endV, 70);
}

TEST_F(SplitLine, UndoJumpsBackAndRedoJumpsForward) {
    LongPt start{40, 10}, moved{70, 10};
    task->BeginTracking(&start);
    task->KeepTracking(&moved, &start, &start);
    task->EndTracking(&moved, &moved, &start);
    task->Undo();
    task->Undo();
    task->Undo();
    // Undo toggles: the first call goes back to 40, the second forward to 70, the third back
    // again. An odd number of calls therefore leaves the task undone.
    EXPECT_EQ(splitter->jumps, (std::vector<int16_t>{40, 70, 40}));
    EXPECT_TRUE(task->IsUndone());
}

TEST_F(SplitLine, RedoOfALineThatNeverMovedStaysPut) {
    LongPt start{40, 10};
    task->BeginTracking(&start);
    task->EndTracking(&start, &start, &start);
    task->Undo();
    task->Undo();
    // Start and end are both 40 here. Each call still reaches the jumper, with the same value.
    EXPECT_EQ(splitter->jumps, (std::vector<int16_t>{40, 40}));
}

}  // namespace
