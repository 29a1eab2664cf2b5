// framework/views/tests/ViewTestSupport.h
#pragma once
// A window on the headless desktop with a root view standing for the window object
// (whose port it is, at origin 0, 0), and panes that record what reaches them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/views/CPane.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/windows/Windows.h"

namespace viewtest {

// The window's own view: its port, its content as frame and aperture.
class WindowView : public CView {
public:
    void IWindowView(WindowPtr window) {
        IView(nullptr, nullptr);
        macPort = window;
        visible = active = wantsClicks = true;
        reinterpret_cast<WindowPeek>(window)->refCon = reinterpret_cast<intptr_t>(this);
    }
    void GetFrame(LongRect* r) override { QDToLongRect(&macPort->portRect, r); }
    void GetAperture(LongRect* r) override { GetFrame(r); }
    Boolean Contains(Point) override { return true; }
    void Prepare() override {
        MacSetPort(macPort);
        SetOrigin(0, 0);
        ClipRect(&macPort->portRect);
        CView::Prepare();
    }
    void DoClick(Point hit, int16_t, int32_t) override {
        ++clicks;
        lastHit = hit;
    }
    int clicks = 0;
    Point lastHit{};
};

// A pane that counts its clicks; two clicks are on the same part when at most 4 pixels apart.
class ClickPane : public CPane {
public:
    void DoClick(Point hit, int16_t, int32_t) override {
        ++clicks;
        lastHit = hit;
    }
    Boolean HitSamePart(Point a, Point b) override {
        return std::abs(a.h - b.h) <= 4 && std::abs(a.v - b.v) <= 4;
    }
    int clicks = 0;
    Point lastHit{};
};

class HeadlessWindow : public testing::Test {
protected:
    void SetUp() override {
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        Rect bounds{60, 40, 360, 440};   // content 400 x 300
        window = NewWindow(nullptr, &bounds, testsupport::P("Views"), true, documentProc,
                           reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
        MacSetPort(window);
        EraseRect(&window->portRect);
        root = new WindowView;
        root->IWindowView(window);
        CView::ForceNextPrepare();
    }
    void TearDown() override {
        root->Dispose();
        CView::ForceNextPrepare();
        testsupport::StopHeadlessDesktop();
    }

    ClickPane* NewPane(CView* encl, int16_t w, int16_t h, int16_t hEncl, int16_t vEncl,
                       SizingOption hs = sizFIXEDLEFT, SizingOption vs = sizFIXEDTOP) {
        ClickPane* p = new ClickPane;
        p->IPane(encl, encl, w, h, hEncl, vEncl, hs, vs);
        p->SetWantsClicks(true);
        return p;
    }

    // The pixel at a point of the window's content.
    uint32_t Pixel(int h, int v) const {
        const Rect content = (**reinterpret_cast<WindowPeek>(window)->contRgn).rgnBBox;
        const int screenWidth = qd.screenBits.bounds.right - qd.screenBits.bounds.left;
        return ScreenPixels()[(content.top + v) * screenWidth + content.left + h] & 0xFFFFFF;
    }

    // The content from (h, v) as rows of '#' (black) and '.' (white); '?' for any other colour.
    std::vector<std::string> Picture(int h, int v, int width, int height) const {
        std::vector<std::string> rows;
        for (int y = v; y < v + height; ++y) {
            std::string row;
            for (int x = h; x < h + width; ++x) {
                const uint32_t p = Pixel(x, y);
                row += p == 0 ? '#' : p == 0xFFFFFF ? '.' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }

    WindowPtr window = nullptr;
    WindowView* root = nullptr;
};

// A resource file of the test's own, the first one opened: it stands where the
// program's resource file stands.
class ScratchResources {
public:
    explicit ScratchResources(const char* name) : path_(testsupport::TempPath(name)) {
        CreateResFileAtPath(path_);
        ref_ = OpenResFileAtPath(path_, 3);
    }
    ~ScratchResources() {
        CloseResFile(ref_);
        std::remove(path_.c_str());
    }
    void Add(ResType type, int16_t id, const std::vector<unsigned char>& bytes) {
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        UseResFile(ref_);
        AddResource(h, type, id, nullptr);
    }

private:
    std::string path_;
    int16_t ref_;
};

// Big-endian 16-bit words, as stored.
inline std::vector<unsigned char> Words(std::initializer_list<int> words) {
    std::vector<unsigned char> b;
    for (int w : words) {
        b.push_back(static_cast<unsigned char>((w >> 8) & 0xFF));
        b.push_back(static_cast<unsigned char>(w & 0xFF));
    }
    return b;
}

}  // namespace viewtest
