// The SDL2 display: drops from other programs become one text event, and the alert
// sound is a tone on the audio device (or nothing without one).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "host/display/sdl/SdlDisplay.h"
#include "toolbox/sound/Sound.h"

namespace {

void PushDrop(Uint32 type, const char* item) {
    SDL_Event e{};
    e.type = type;
    e.drop.file = item ? SDL_strdup(item) : nullptr;
    SDL_PushEvent(&e);
}

TEST(SdlDisplayDrops, TheItemsOfOneDropArriveAsOneTextOneItemALine) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    host::SdlDisplay frame;
    PushDrop(SDL_DROPBEGIN, nullptr);
    PushDrop(SDL_DROPTEXT, "caf\xC3\xA9");
    PushDrop(SDL_DROPFILE, "/tmp/a b.txt");
    PushDrop(SDL_DROPCOMPLETE, nullptr);
    PushDrop(SDL_DROPFILE, "/tmp/alone");        // a drop without its begin comes at once
    host::HostEvent e;
    ASSERT_TRUE(frame.NextEvent(e));
    EXPECT_EQ(e.kind, host::HostEventKind::kDropText);
    EXPECT_EQ(e.text, "caf\xC3\xA9\n/tmp/a b.txt");
    ASSERT_TRUE(frame.NextEvent(e));
    EXPECT_EQ(e.kind, host::HostEventKind::kDropText);
    EXPECT_EQ(e.text, "/tmp/alone");
    EXPECT_FALSE(frame.NextEvent(e));
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(SdlDisplayBeep, ATonePlaysWhereAnAudioDeviceOpensAndNothingWhereNoneDoes) {
    struct Case { const char* driver; bool sounds; };
    const Case cases[] = {{"no-such-driver", false}, {"dummy", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        host::SdlDisplay frame;
        host::SetDisplay(&frame);
        const int32_t before = SysBeepCount();
        SysBeep(2);
        EXPECT_EQ(SysBeepCount(), before + 1);     // counted either way
        EXPECT_EQ(frame.AudioOpen(), c.sounds);
        EXPECT_EQ(frame.QueuedAudio() > 0, c.sounds);
        SysBeep(2);                                 // a second beep does not reopen or fail
        EXPECT_EQ(SysBeepCount(), before + 2);
        host::SetDisplay(nullptr);
        frame.Close();
        EXPECT_FALSE(frame.AudioOpen());
    }
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
