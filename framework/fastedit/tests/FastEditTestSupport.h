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
