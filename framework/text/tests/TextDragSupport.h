// framework/text/tests/TextDragSupport.h
#pragma once
// A window on the headless desktop with the drag desktop and the drag panes' handlers,
// edit and styled panes in it under a supervisor that keeps the last undoable task, and
// mouse drags from a pane's selection to a character of a pane.
#include <string>
#include <type_traits>
#include <vector>

#include "framework/core/Failure.h"
#include "framework/text/CEditText.h"
#include "framework/text/CStyleText.h"
#include "framework/views/CDragDropTask.h"
#include "framework/windows/DragHandlers.h"
#include "framework/windows/tests/WindowTestSupport.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/scrap/Scrap.h"

namespace texttest {

using namespace windowtest;

class Keeper : public CBureaucrat {
public:
    void Notify(CTask* task) override {
        if (last != nullptr && last != task) last->Dispose();
        last = task;
    }
    void NotifyClean(CTask* task) override { Notify(task); }
    CTask* last = nullptr;
};

class TextDragDrop : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        InstallDragPaneHandlers();
        keeper = new Keeper;
        keeper->IBureaucrat(nullptr);
        ZeroScrap();
        director = Open(Rect{40, 20, 400, 620});
    }
    void TearDown() override {
        if (keeper->last != nullptr) keeper->last->Dispose();
        keeper->last = nullptr;
        DesktopTest::TearDown();
        keeper->Dispose();
        ResetDragPanes();
        gTrackingHandler = nullptr;
        gReceiveHandler = nullptr;
        theSource = theDestination = nullptr;
    }
    template <class Pane>
    Pane* NewPane(const std::string& text, int16_t v) {
        auto* p = new Pane;
        if constexpr (std::is_same_v<Pane, CStyleText>)
            p->IStyleText(director->window, keeper, 500, 100, 20, v, sizFIXEDLEFT, sizFIXEDTOP, 0);
        else
            p->IEditText(director->window, keeper, 500, 100, 20, v, sizFIXEDLEFT, sizFIXEDTOP, 0);
        p->SetTextPtr(text.data(), static_cast<int32_t>(text.size()));
        return p;
    }
    // The global point inside the line of a character offset, a pixel right of its left edge.
    Point At(CEditText* pane, int32_t offset) {
        LongPt fp;
        pane->GetCharPoint(offset, &fp);
        fp.v -= 4;
        fp.h += 1;
        Point wp;
        pane->FrameToWind(&fp, &wp);
        const Point o = ContentOrigin(director->window);
        return Point{static_cast<int16_t>(o.v + wp.v), static_cast<int16_t>(o.h + wp.h)};
    }
    // Presses on the selection of `from`, moves to the character offset `to` of `into`
    // and lets go there, holding the modifiers all along.
    void Drag(CEditText* from, CEditText* into, int32_t to, uint16_t modifiers = 0) {
        int32_t s, e;
        from->GetSelection(&s, &e);
        const Point a = At(from, s + 1), b = At(into, to);
        display.PostMouseDown(a.h, a.v, modifiers);
        for (int i = 1; i <= 6; ++i)
            display.PostMouseMove(static_cast<int16_t>(a.h + (b.h - a.h) * i / 6),
                                  static_cast<int16_t>(a.v + (b.v - a.v) * i / 6));
        display.PostMouseUp(b.h, b.v, modifiers);
        // The press taken off the queue, as the switchboard has it when it hands it over.
        events::PumpHostEvent();
        FlushEvents(mDownMask, 0);
        EventRecord down = Down(a.h, a.v, modifiers);
        gDesktop->DispatchClick(&down);
    }
    CDragDropTask* Task() {
        EXPECT_TRUE(member(keeper->last, CDragDropTask));
        return static_cast<CDragDropTask*>(keeper->last);
    }
    static std::string Text(CEditText* p) {
        return std::string(*p->GetTextHandle(), static_cast<size_t>(p->GetLength()));
    }
    static std::string Faces(CEditText* p) {
        std::string faces;
        for (int32_t i = 0; i < p->GetLength(); ++i) {
            TextStyle st;
            p->GetCharStyle(i, &st);
            faces += static_cast<char>('0' + st.tsFace);
        }
        return faces;
    }
    host::HeadlessDisplay& display = host::Headless();
    Keeper* keeper = nullptr;
    WindowDirector* director = nullptr;
};

}  // namespace texttest
