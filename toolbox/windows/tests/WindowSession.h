// A headless desktop for window tests: a 640 x 480 screen, the Window Manager, scripted
// input and a fake clock.
#pragma once
#include <gtest/gtest.h>

#include "host/display/HeadlessDisplay.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"
#include "testsupport/HeadlessDesktop.h"

class WindowSession : public testing::Test {
protected:
    void SetUp() override {
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
    }
    void TearDown() override {
        testsupport::StopHeadlessDesktop();
    }
    static WindowPtr Make(Rect bounds, int16_t procID, const char* title = "Untitled") {
        Str255 t;
        t[0] = static_cast<unsigned char>(std::strlen(title));
        std::memcpy(t + 1, title, t[0]);
        return NewWindow(nullptr, &bounds, t, true, procID, reinterpret_cast<WindowPtr>(intptr_t{-1}), true, 0);
    }
    // Takes every pending activate and update event, answering the updates by validating.
    static void SettleEvents() {
        EventRecord e;
        while (GetNextEvent(activMask | updateMask, &e)) {
            if (e.what == updateEvt) {
                WindowPtr w = reinterpret_cast<WindowPtr>(e.message);
                BeginUpdate(w);
                EndUpdate(w);
            }
        }
    }
    static Rect Content(WindowPtr w) { return (*reinterpret_cast<WindowPeek>(w)->contRgn)->rgnBBox; }
    static uint32_t Pixel(int h, int v) { return ScreenPixels()[v * ScreenWidth() + h]; }
    host::HeadlessDisplay& display = host::Headless();
};
