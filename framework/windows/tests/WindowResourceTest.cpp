// Windows made from 'WIND' resources.
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/windows/tests/WindowTestSupport.h"
#include "testsupport/Failures.h"
#include "testsupport/TempPath.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

using windowtest::DesktopTest;

namespace {

// A 'WIND' as it is in memory (the Resource Manager stores it big-endian): bounds,
// procID, visible, goAway, refCon, title.
std::vector<unsigned char> WIND(Rect bounds, int16_t visible, int32_t refCon, const char* title) {
    // The fixed part takes 8 + 2 + 2 + 2 + 4 = 18 bytes; the title follows it.
    std::vector<unsigned char> b(18);
    const int16_t procID = documentProc, goAway = 1;
    std::memcpy(&b[0], &bounds, 8);
    std::memcpy(&b[8], &procID, 2);
    std::memcpy(&b[10], &visible, 2);
    std::memcpy(&b[12], &goAway, 2);
    std::memcpy(&b[14], &refCon, 4);
    // The title is a Pascal string, a length byte and then the characters, so it may have at most
    // 255 of them.
    b.push_back(static_cast<unsigned char>(std::strlen(title)));
    b.insert(b.end(), title, title + std::strlen(title));
    // Pads to an even length before the positioning word: "Shown" ends at 18 + 1 + 5 = 24 and
    // needs nothing, "Hidden" ends at 25 and gets one byte.
    if (b.size() & 1) b.push_back(0);
    b.push_back(0);   // positioning
    b.push_back(0);
    return b;
}

class WindowResources : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // A file left by an earlier run must not get in the way of creating a new one.
        std::remove(path_.c_str());
        ASSERT_EQ(CreateResFileAtPath(path_), noErr);
        refNum_ = OpenResFileAtPath(path_, 3);
        Add(300, WIND(Rect{100, 50, 250, 350}, 1, 2, "Shown"));
        Add(301, WIND(Rect{120, 80, 260, 380}, 0, 7, "Hidden"));
        CloseResFile(refNum_);   // read back from disk as the program reads its own
        refNum_ = OpenResFileAtPath(path_, 3);
    }
    void TearDown() override {
        // The windows go before the resource file they were made from is closed.
        DesktopTest::TearDown();
        CloseResFile(refNum_);
    }
    void Add(int16_t id, const std::vector<unsigned char>& bytes) {
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        // AddResource adds to the current resource file, so that is set first. From then on the
        // handle belongs to the file and is not disposed here.
        UseResFile(refNum_);
        AddResource(h, 'WIND', id, nullptr);
    }
    class Director : public CDirector {
    public:
        void IFromResource(CDirectorOwner* owner, int16_t id) {
            // The director joins its owner before the window is made, so it is already in the tree
            // if IWindow fails.
            IDirector(owner);
            window = new CWindow;
            window->IWindow(id, false, gDesktop, this);
        }
    };
    const std::string path_ = testsupport::TempPath("windows.rsrc");
    int16_t refNum_ = -1;
};

int32_t RefConOf(int16_t id) {
    int32_t refCon;
    // refCon sits at byte 14, as WIND lays it out. Copying the bytes avoids reading a 32-bit value
    // at an offset that is not a multiple of 4.
    std::memcpy(&refCon, *GetResource('WIND', id) + 14, sizeof refCon);
    return refCon;
}

int16_t VisibleOf(int16_t id) {
    int16_t visible;
    std::memcpy(&visible, *GetResource('WIND', id) + 10, sizeof visible);
    return visible;
}

}  // namespace

TEST_F(WindowResources, AVisibleWindowIsSelectedOnceCompleteAndItsResourceMarked) {
    Director* d = new Director;
    d->IFromResource(owner_, 300);
    EXPECT_EQ(GetWindowKind(reinterpret_cast<WindowPtr>(d->window->GetMacPort())), kFrameworkWindowKind);
    EXPECT_EQ(gDesktop->GetTopTCLWindow(), d->window);
    EXPECT_TRUE(d->window->IsVisible());
    // The change is made in the loaded resource itself, which is why it is read through
    // GetResource and not from the window.
    EXPECT_EQ(RefConOf(300), 2050) << "reference constant 2 is read as 2050";
    EXPECT_EQ(VisibleOf(300), 1);
    Str255 title;
    d->window->GetTitle(title);
    // title[0] is the length and the characters start at title[1].
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Shown");

    Director* hidden = new Director;
    hidden->IFromResource(owner_, 301);
    EXPECT_FALSE(hidden->window->IsVisible());
    // A window whose resource says invisible is made without being selected, so the first one
    // stays on top.
    EXPECT_EQ(gDesktop->GetTopTCLWindow(), d->window);
    // Here the constant 7 comes through unchanged, unlike the 2 above.
    EXPECT_EQ(RefConOf(301), 7);
}

TEST_F(WindowResources, AMissingWindowResourceFails) {
    Director* d = new Director;
    EXPECT_EQ(testsupport::FailureOf([&] { d->IFromResource(owner_, 999); }), resNotFound);
    // The failure leaves the director in place, so the test disposes of it.
    d->Dispose();
}
