// Block code's sounds: a wave file that plays answers 0 and says nothing; a missing one
// answers 1 and shows run-time error 131. The screen crack draws its black line across the
// screen, plays its sound at each of its eight turns and waits its ticks on the clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "host/sound/WaveSound.h"
#include "runtime/sound/SoundFunctions.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"

namespace {

struct PName {
    Str255 s;
    explicit PName(const std::string& t) {
        s[0] = static_cast<unsigned char>(t.size());
        std::memcpy(s + 1, t.data(), t.size());
    }
};

// A tenth of a second of 8-bit mono silence.
std::string Wave() {
    auto put = [](std::string& b, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::string b = "RIFF";
    put(b, 36 + 800, 4);
    b += "WAVEfmt ";
    put(b, 16, 4), put(b, 1, 2), put(b, 1, 2), put(b, 8000, 4), put(b, 8000, 4), put(b, 1, 2), put(b, 8, 2);
    b += "data";
    put(b, 800, 4);
    b.append(800, '\x80');
    return b;
}

class SoundFunctions : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ProgramResourcesTest::SetUp();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
    }
    void TearDown() override {
        StopWaveSound();
        testsupport::StopHeadlessDesktop();
        ProgramResourcesTest::TearDown();
    }
    testsupport::TempFolder temp_{"sounds"};
};

TEST_F(SoundFunctions, PlaySoundAnswersAndReportsError131) {
    std::ofstream(temp_.Path("bell.wav"), std::ios::binary) << Wave();
    const struct {
        std::string name;
        int32_t result;
        size_t alerts;
    } cases[] = {
        {temp_.Path("bell"), 0, 0},          // ".wav" added
        {temp_.Path("bell.wav"), 0, 0},
        {temp_.Path("missing"), 1, 1},
        {temp_.Path("bell.wma"), 1, 1},      // looks for bell.wma.wav
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs::ClearAlertLog();
        PName name(c.name);
        EXPECT_EQ(PlaySound(name.s), c.result);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name.s + 1), name.s[0]), c.name) << "the name is not changed";
        ASSERT_EQ(dialogs::AlertLog().size(), c.alerts);
        if (c.alerts > 0) {
            EXPECT_NE(testsupport::LastAlertText().find("PlaySound"), std::string::npos) << testsupport::LastAlertText();
        }
    }
}

TEST_F(SoundFunctions, TheCrackRunsAcrossTheScreen) {
    events::UseFakeClock(1000);
    GrafPtr screen = nullptr;
    GetWMgrPort(&screen);   // the whole screen, as the desktop draws it
    SetPort(screen);
    const Rect all = screen->portRect;
    EraseRect(&all);
    __CrackTheMonitor();
    const uint32_t waited = TickCount() - 1000;
    events::UseRealClock();
    EXPECT_EQ(waited, 8u * 5 + 180) << "five ticks after every turn and three seconds at the end";
    // On the last segments, from (100, 70) to (10, 10) and on past the corner: the pen is
    // 5 pixels wide and hangs right and below.
    RGBColor c;
    GetCPixel(57, 43, &c);
    EXPECT_EQ(c.red | c.green | c.blue, 0) << "the crack is black";
    GetCPixel(3, 3, &c);
    EXPECT_EQ(c.red | c.green | c.blue, 0);
    GetCPixel(100, 10, &c);
    EXPECT_EQ(c.red & c.green & c.blue, 0xFFFF) << "off the crack the screen is as it was";
    // Without the crack sound in the Extensions folder each of the nine plays reports it.
    EXPECT_EQ(dialogs::AlertLog().size(), 9u);
}

}  // namespace
