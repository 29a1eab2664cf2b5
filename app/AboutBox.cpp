// app/AboutBox.cpp
#include "app/AboutBox.h"

#include <cstring>

#include "app/CKorvan2App.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/views/CPane.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/CWindow.h"
#include "host/display/DisplayBackend.h"
#include "model/libraries/CLibsHandler.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/KeptPortState.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

Handle gAboutPicture = nullptr;
CDirector* gAboutDirector = nullptr;
CWindow* gAboutWindow = nullptr;
uint32_t gAboutShownTicks = 0;
Boolean gOLELaunch = false;
Str255 versionStr = {0};
Str255 korvanVersion = {0};
Str255 shortVersion = {0};

namespace {

// The room below the picture, and the box the version is drawn in.
constexpr int16_t kBelowPicture = 16;
constexpr int16_t kVersionWidth = 165;
constexpr int16_t kVersionHeight = 12;
constexpr int16_t kVersionFont = 21;
constexpr int16_t kVersionSize = 9;
constexpr uint16_t kVersionGrey = 60000;
constexpr int16_t kOrMode = 1;
constexpr uint32_t kTicksPerSecond = 60;
// Offsets in the 'vers' resource: the version numbers, then the short text.
constexpr Size kVersShortText = 6;

void CopyP(ConstStr255Param from, Str255 to) { std::memcpy(to, from, from[0] + 1u); }

void AppendDigits(Str255 s, unsigned value) {
    char digits[8];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && n < 8);
    while (n > 0 && s[0] < 255) s[++s[0]] = static_cast<unsigned char>(digits[--n]);
}

// The picture, and the version in grey over its bottom left, centred, drawn without
// erasing what lies below it.
class AboutPane : public CPane {
public:
    void Draw(Rect*) override {
        if (gAboutPicture == nullptr) return;
        LoadResource(gAboutPicture);
        if (*gAboutPicture == nullptr) return;
        HLock(gAboutPicture);
        auto picture = reinterpret_cast<PicHandle>(gAboutPicture);
        Rect frame;
        QDGetPictureBounds(picture, &frame);
        OffsetRect(&frame, static_cast<int16_t>(-frame.left), static_cast<int16_t>(-frame.top));
        DrawPicture(picture, &frame);
        // The strip below the picture continues its ground rather than stand empty.
        RGBColor ground;
        GetCPixel(frame.left, static_cast<int16_t>(frame.bottom - 1), &ground);
        RGBForeColor(&ground);
        const Rect strip = {frame.bottom, frame.left, static_cast<int16_t>(frame.bottom + kBelowPicture), frame.right};
        PaintRect(&strip);
        const Rect box = {static_cast<int16_t>(frame.bottom - kVersionHeight), frame.left, frame.bottom,
                          static_cast<int16_t>(frame.left + kVersionWidth)};
        const KeptTextState kept;   // the window's own text comes back after the version
        TextFont(kVersionFont);
        TextSize(kVersionSize);
        TextFace(0);
        TextMode(kOrMode);
        const RGBColor grey = {kVersionGrey, kVersionGrey, kVersionGrey};
        RGBForeColor(&grey);
        FontInfo font;
        GetFontInfo(&font);
        const int16_t width = StringWidth(versionStr);
        MoveTo(static_cast<int16_t>(box.left + (box.right - box.left - width) / 2),
               static_cast<int16_t>(box.top + font.ascent));
        DrawString(versionStr);
        const RGBColor black = {0, 0, 0};
        RGBForeColor(&black);
        HUnlock(gAboutPicture);
        HPurge(gAboutPicture);
    }
};

}  // namespace

void ReadVersionStrings() {
    versionStr[0] = korvanVersion[0] = shortVersion[0] = 0;
    Handle vers = GetResource('vers', 1);
    if (vers != nullptr && GetHandleSize(vers) > kVersShortText) {
        const auto* p = reinterpret_cast<const unsigned char*>(*vers);
        const Size room = GetHandleSize(vers) - kVersShortText - 1;
        versionStr[0] = static_cast<unsigned char>(p[kVersShortText] > room ? room : p[kVersShortText]);
        std::memcpy(versionStr + 1, p + kVersShortText + 1, versionStr[0]);
        CopyP(versionStr, korvanVersion);
        // The major number is binary-coded decimal; the minor one is the high nibble of
        // the second byte.
        AppendDigits(shortVersion, (p[0] >> 4) * 10u + (p[0] & 0x0F));
        shortVersion[++shortVersion[0]] = '.';
        AppendDigits(shortVersion, p[1] >> 4);
    }
    CopyP(shortVersion, gProgramShortVersion);
    CopyP(korvanVersion, gProgramVersion);
}

void CKorvan2App::ShowAboutBox() {
    if (gOLELaunch || AppResourceCheck() || gAboutPicture == nullptr) return;
    if (gAboutDirector != nullptr) KillAboutBox(-1);
    LoadResource(gAboutPicture);
    if (*gAboutPicture == nullptr) return;
    Rect frame;
    QDGetPictureBounds(reinterpret_cast<PicHandle>(gAboutPicture), &frame);
    OffsetRect(&frame, static_cast<int16_t>(-frame.left), static_cast<int16_t>(-frame.top));
    // The window's rectangle stands first in its resource.
    Handle wind = GetResource('WIND', kAboutWindow);
    if (wind == nullptr || GetHandleSize(wind) < static_cast<Size>(sizeof(Rect))) return;
    *reinterpret_cast<Rect*>(*wind) = Rect{0, 0, static_cast<int16_t>(frame.bottom + kBelowPicture), frame.right};
    PositionDialog('WIND', kAboutWindow);

    CDirector* director = new CDirector;
    director->IDirector(this);
    CWindow* window = new CWindow;
    window->IWindow(kAboutWindow, false, gDesktop, director);
    director->window = window;
    gAboutDirector = director;
    gAboutWindow = window;
    AboutPane* pane = new AboutPane;
    pane->IPane(window, window, frame.right, static_cast<int16_t>(frame.bottom + kBelowPicture), 0, 0, sizFIXEDLEFT,
                sizFIXEDTOP);

    window->Select();
    window->Update();
    gAboutShownTicks = TickCount();
}

void CKorvan2App::KillAboutBox(int16_t seconds) {
    if (gOLELaunch || gAboutPicture == nullptr || gAboutDirector == nullptr) return;
    EventRecord event;
    if (seconds == 0) {
        InitCursor();
        gAboutShownTicks = TickCount();
        // Without a live display no click can come: the box closes once the scripted
        // events are played, as a dialog does.
        // A click or a key (Escape, Return...) takes it down.
        while (!WaitNextEvent(mDownMask | keyDownMask, &event, kTicksPerSecond, nullptr)) {
            if (!host::Display().Live()) break;
        }
    } else if (seconds > 0) {
        const uint32_t until = gAboutShownTicks + static_cast<uint32_t>(seconds) * kTicksPerSecond;
        for (uint32_t now = TickCount(); now < until; now = TickCount())
            WaitNextEvent(0, &event, until - now, nullptr);
    }
    if (!running) return;
    CDirector* director = gAboutDirector;
    gAboutDirector = nullptr;
    gAboutWindow = nullptr;
    director->Dispose();   // and its window with it
}
