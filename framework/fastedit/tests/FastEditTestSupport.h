// framework/fastedit/tests/FastEditTestSupport.h
#pragma once
// A window on the headless desktop for the fast text views, with helpers that insert
// text and look at what was drawn.
#include <string>

#include "framework/fastedit/BFastText.h"
#include "framework/fastedit/BTextEnvirons.h"
#include "framework/views/tests/ViewTestSupport.h"

namespace fastedittest {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xDD0806;   // the classic red plane

class EditorWindow : public viewtest::HeadlessWindow {
protected:
    static void Insert(BFastText* t, const std::string& s) {
        ASSERT_EQ(t->InsertTextPtr(const_cast<char*>(s.data()), static_cast<int32_t>(s.size()), true), noErr);
    }
    static std::string TextOf(BFastText* t) {
        return std::string(reinterpret_cast<const char*>(t->Text()), static_cast<size_t>(t->textLength));
    }
    static int16_t CharWidthOf(BFastText* t, char c) {
        t->Prepare();
        return CharWidth(static_cast<unsigned char>(c));
    }
    static void Redraw(BFastText* t) {
        CView::ForceNextPrepare();
        t->Prepare();
        Rect r{};
        t->FrameToQDR(&t->aperture, &r);
        t->Draw(&r);
    }
    // The window point of a point of the view's frame.
    static Point InWindow(BFastText* t, int32_t h, int32_t v) {
        LongPt p{v, h};
        Point w{};
        t->FrameToWind(&p, &w);
        return w;
    }
    // Whether some pixel of the frame rectangle (left, top) to (right, bottom) has the colour.
    bool ColourIn(BFastText* t, int left, int top, int right, int bottom, uint32_t colour) const {
        for (int v = top; v < bottom; ++v)
            for (int h = left; h < right; ++h) {
                const Point w = InWindow(t, h, v);
                if (Pixel(w.h, w.v) == colour) return true;
            }
        return false;
    }
    bool InkIn(BFastText* t, int left, int top, int right, int bottom) const {
        for (int v = top; v < bottom; ++v)
            for (int h = left; h < right; ++h) {
                const Point w = InWindow(t, h, v);
                if (Pixel(w.h, w.v) != 0xFFFFFF) return true;
            }
        return false;
    }
};

}  // namespace fastedittest

#include <vector>

#include "framework/fastedit/BFastEditChore.h"
#include "framework/fastedit/BFastEditDrag.h"
#include "framework/fastedit/CFastEditUndo.h"
#include "framework/fastedit/CFastTask.h"
#include "toolbox/events/Events.h"

namespace fastedittest {

// Stands where the document stands: keeps the last task it was told of (disposing of
// the one before, as a document does), undoes and redoes it, and notes being changed.
class TaskKeeper : public CBureaucrat, public FastEditOwner {
public:
    void Notify(CTask* task) override {
        if (last != nullptr && last != task) last->Dispose();
        last = task;
        ++notified;
    }
    void SetDirty() override { dirty = true; }
    void DoCommand(int32_t theCommand) override { commands.push_back(theCommand); }
    void UndoLast() { last->Undo(); }
    void Forget() {
        if (last != nullptr) last->Dispose();
        last = nullptr;
    }
    CTask* last = nullptr;
    int notified = 0;
    bool dirty = false;
    std::vector<int32_t> commands;
};

class UndoEditorWindow : public EditorWindow {
protected:
    void SetUp() override {
        EditorWindow::SetUp();
        keeper = new TaskKeeper;
        keeper->IBureaucrat(root);
        gGopher = keeper;
    }
    void TearDown() override {
        keeper->Forget();
        gGopher = nullptr;
        EditorWindow::TearDown();
        keeper->Dispose();
    }
    CFastEditUndo* NewEditor(const std::string& text = "", int16_t w = 300, int16_t h = 200) {
        auto* e = new CFastEditUndo;
        e->IFastEditUndo(root, keeper, w, h, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, 0, keeper, 0);
        if (!text.empty()) e->SetTextPtr(text.data(), static_cast<int32_t>(text.size()));
        return e;
    }
    // A key as the switchboard delivers it, then the next idle moment.
    static void Key(BFastEdit* e, unsigned char c, Byte keyCode = 0, int16_t modifiers = 0, bool idle = true) {
        EventRecord ev{};
        ev.what = keyDown;
        ev.message = c | (keyCode << 8);
        ev.modifiers = modifiers;
        e->DoKeyDown(c, keyCode, &ev);
        if (idle) Idle(e);
    }
    static void Type(BFastEdit* e, const std::string& s) {
        for (char c : s) Key(e, static_cast<unsigned char>(c), 0, 0, false);
        Idle(e);
    }
    static void Idle(BFastEdit* e) {
        int32_t sleep = 60;
        e->chore->Perform(&sleep);
    }
    static std::pair<int32_t, int32_t> Sel(BFastText* e) { return {e->selStart, e->selEnd}; }
    TaskKeeper* keeper = nullptr;
};

}  // namespace fastedittest
