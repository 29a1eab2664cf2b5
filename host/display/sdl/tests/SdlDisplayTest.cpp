// The SDL2 display: key conversion, and one session in a real frame under Xvfb.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/display/sdl/SdlDisplay.h"
#include "testsupport/SdlInput.h"
#include "testsupport/XServer.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"

// Tests key translation by direct calls, then whole sessions in which SDL events pushed into the
// queue pass through the display and come out of WaitNextEvent as Event Manager records. The
// sessions need an X server and are skipped without one. Each opens its frame and installs it with
// SetDisplay before events are reset and read, and removes it again before closing, so that the
// toolbox is not left with a pointer to a closed frame.
extern char** environ;

namespace {

TEST(SdlDisplay, KeysBecomeMacKeyCodesCharactersAndModifiers) {
    using host::SdlDisplay;
    struct Case { SDL_Scancode scancode; SDL_Keycode sym; int mods; uint8_t keyCode; uint8_t ch; uint16_t modifiers; };
    // Command leaves the character plain: Ctrl-C gives 'c', not a control code. Return and the
    // keypad's Enter differ in both code and character, and a modifier key by itself has a key
    // code but character 0.
    const Case cases[] = {
        {SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 0x00, 'a', 0},
        {SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, 0x00, 'A', shiftKey},
        {SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, 0x08, 'c', cmdKey},           // Ctrl is the command key
        {SDL_SCANCODE_2, SDLK_2, KMOD_RSHIFT, 0x13, '@', shiftKey},
        {SDL_SCANCODE_PERIOD, SDLK_PERIOD, KMOD_LCTRL, 0x2F, '.', cmdKey},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, 0x24, 0x0D, 0},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, 0x4C, 0x03, 0},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, 0x35, 0x1B, 0},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LALT, 0x7B, 0x1C, optionKey},
        {SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, 0x7A, 0, 0},        // help: character 0, key code 122
        {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NONE, 0x45, '+', 0},
        {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, KMOD_NONE, 0x43, '*', 0},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, 0x38, 0, shiftKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        // The computed modifiers, not the expected ones, go on into MacCharCode, so the two
        // conversions are tested as a chain.
        const uint16_t modifiers = SdlDisplay::MacModifiers(c.mods);
        EXPECT_EQ(modifiers, c.modifiers);
        EXPECT_EQ(SdlDisplay::MacKeyCode(c.scancode), c.keyCode);
        EXPECT_EQ(SdlDisplay::MacCharCode(c.sym, modifiers), c.ch);
    }
}

TEST(SdlDisplayUnderX, AWindowReceivesAClickAndAKeyAndShowsTheScreen) {
    // Declared before the frame so that it is destroyed after it, also when an assertion leaves
    // the test early.
    testsupport::XServer x;
    if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
    host::SdlDisplay frame;
    ASSERT_TRUE(frame.Open(320, 240, "Korvan")) << frame.Error();
    host::SetDisplay(&frame);
    SetScreenSize(320, 240);
    InitGraf(&qd.thePort);
    events::ResetEvents();
    InitWindows();
    // Rect runs top, left, bottom, right: the content covers rows 60 to 200 and columns 40 to 280
    // of the screen, and the click at 100, 100 falls inside it.
    Rect bounds{60, 40, 200, 280};
    // A Pascal string: the length byte 4, then the characters.
    const unsigned char title[] = {4, 'T', 'e', 's', 't'};
    // The window pointer of -1 asks for a place in front of all other windows.
    WindowPtr w = NewWindow(nullptr, &bounds, title, true, documentProc,
                            reinterpret_cast<WindowPtr>(intptr_t{-1}), true, 0);
    SetPort(w);
    RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    // In the window's own coordinates; on the screen the mark covers rows 70 to 110 and columns 50
    // to 130.
    Rect mark{10, 10, 50, 90};
    PaintRect(&mark);
    events::PresentScreen();

    // A click in the window's content and command-A, as the window system delivers them.
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = frame.WindowID();
    e.motion.x = 100;
    e.motion.y = 100;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = frame.WindowID();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = 100;
    e.button.y = 100;
    SDL_PushEvent(&e);
    // The event is reused, so the release keeps the button, window and place of the press.
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = frame.WindowID();
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_A;
    e.key.keysym.sym = SDLK_a;
    // Ctrl stands for the command key, so this arrives as command-A; no text event is pushed for
    // it.
    e.key.keysym.mod = KMOD_LCTRL;
    SDL_PushEvent(&e);

    // An e-acute typed as the keyboard's layout makes it: the key, then its text.
    e = SDL_Event{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = frame.WindowID();
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_E;
    e.key.keysym.sym = SDLK_e;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = frame.WindowID();
    // U+00E9 in UTF-8. The key symbol pushed before it is a plain e, so the accented character can
    // only come from this text.
    std::strcpy(e.text.text, "\xC3\xA9");
    SDL_PushEvent(&e);

    EventRecord down{}, key{}, typed{};
    bool gotDown = false, gotKey = false, gotTyped = false;
    // Ticks are sixtieths of a second, so this gives up after about five seconds.
    const uint32_t until = TickCount() + 5 * 60;
    while ((!gotDown || !gotKey || !gotTyped) && TickCount() < until) {
        EventRecord ev;
        // The mask leaves out mouse-up, so the release pushed above is not returned here.
        if (!WaitNextEvent(mDownMask | keyDownMask, &ev, 2, nullptr)) continue;
        if (ev.what == mouseDown && !gotDown) {
            down = ev;
            gotDown = true;
        } else if (ev.what == keyDown && !gotKey) {
            key = ev;
            gotKey = true;
        } else if (ev.what == keyDown) {
            typed = ev;
            gotTyped = true;
        }
    }
    ASSERT_TRUE(gotTyped);
    // 0x8E is e-acute in Mac Roman, while the key code below is still that of the E key.
    EXPECT_EQ(typed.message & charCodeMask, 0x8Eu);
    EXPECT_EQ((typed.message & keyCodeMask) >> 8, 0x0Eu);
    ASSERT_TRUE(gotDown);
    ASSERT_TRUE(gotKey);
    EXPECT_EQ(down.where.h, 100);
    EXPECT_EQ(down.where.v, 100);
    WindowPtr hit;
    EXPECT_EQ(FindWindow(down.where, &hit), inContent);
    EXPECT_EQ(hit, w);
    EXPECT_EQ(key.message & charCodeMask, uint32_t{'a'});
    EXPECT_EQ((key.message & keyCodeMask) >> 8, 0x00u);
    EXPECT_EQ(key.modifiers & cmdKey, cmdKey);

    // What the frame shows: the window's red mark at its place on the screen.
    std::vector<uint32_t> shown;
    ASSERT_TRUE(frame.ReadShown(shown));
    // Row 80, column 60, which is index 80 * 320 + 60 = 25660, lies well inside the red mark.
    EXPECT_EQ(shown[(60 + 20) * 320 + 40 + 20] & 0xFFFFFF, 0xFF0000u);
    // The point 5, 5 is outside the window, so this compares the background with the screen's own
    // pixels.
    EXPECT_EQ(shown[5 * 320 + 5] & 0xFFFFFF, ScreenPixels()[5 * 320 + 5]);
    // Wraps the pixels without copying them: 320 * 4 = 1280 bytes a row, with the flag that marks
    // a pixel map. The vector must outlive its use.
    BitMap bits{reinterpret_cast<Ptr>(shown.data()), static_cast<int16_t>(kPixMapFlag | (320 * 4)), Rect{0, 0, 240, 320}};
    EXPECT_EQ(WriteBitMapPNG(&bits, nullptr, KORVAN_BUILD_DIR "/sdl-frame.png"), noErr);

    // Text dropped by another program lands where the pointer is, in screen coordinates.
    SDL_WarpMouseInWindow(SDL_GetWindowFromID(frame.WindowID()), 120, 90);
    SDL_PumpEvents();
    e = SDL_Event{};
    e.type = SDL_DROPTEXT;
    // The receiver of an SDL drop event frees its string with SDL_free, so it must come from SDL's
    // allocator.
    e.drop.file = SDL_strdup("dropped");
    e.drop.windowID = frame.WindowID();
    SDL_PushEvent(&e);
    host::HostEvent drop;
    bool gotDrop = false;
    // Other events may come out first, such as those from moving the pointer; they are passed
    // over, for at most 100 tries.
    for (int i = 0; i < 100 && !gotDrop; ++i)
        gotDrop = frame.NextEvent(drop) && drop.kind == host::HostEventKind::kDropText;
    ASSERT_TRUE(gotDrop);
    EXPECT_EQ(drop.text, "dropped");
    EXPECT_EQ(drop.h, 120);
    EXPECT_EQ(drop.v, 90);

    DisposeWindow(w);
    host::SetDisplay(nullptr);
    frame.Close();
}

// Capitals, shifted punctuation and the keypad's operators typed as a person types them
// arrive as one key-down each with their character: Shift alone types nothing.
TEST(SdlDisplayUnderX, ShiftAndKeypadKeysTypeOnlyTheirCharacters) {
    testsupport::XServer x;
    if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
    host::SdlDisplay frame;
    ASSERT_TRUE(frame.Open(160, 120, "Korvan")) << frame.Error();
    host::SetDisplay(&frame);
    events::ResetEvents();
    // Five characters here and two from the keypad make the seven that the loop below counts.
    testsupport::PushText(frame, "Ab*{}");
    testsupport::PushKey(frame, SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, "+");
    testsupport::PushKey(frame, SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, "*");
    std::string typed;
    const uint32_t until = TickCount() + 3 * 60;
    // The limit of 16 is above the expected seven, so surplus characters are collected and fail
    // the comparison instead of being cut off.
    while (TickCount() < until && typed.size() < 16) {
        EventRecord ev;
        if (!WaitNextEvent(keyDownMask, &ev, 2, nullptr)) {
            // Stops only when a wait brings nothing after seven characters, which gives a stray
            // key-down the chance to show up.
            if (typed.size() >= 7) break;
            continue;
        }
        typed += static_cast<char>(ev.message & charCodeMask);
    }
    // A key-down from Shift alone would add a character 0 to the string, and a keypad key reported
    // twice would double its operator.
    EXPECT_EQ(typed, "Ab*{}+*");
    host::SetDisplay(nullptr);
    frame.Close();
}

}  // namespace
