// shell/scrap/tests/ScrapFixture.h
#pragma once
// The program's scrap bridge over a clipboard that tests fill as another program would,
// QuickDraw started, and a small picture to carry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/clipboard/HostClipboard.h"
#include "shell/scrap/AppScrap.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/scrap/Scrap.h"

// Lets a test stand on both sides of the scrap bridge without a real clipboard. The fixture below
// installs this clipboard and the program's bridge for the length of a test, and makes a 40 x 40
// world the current port. Put is the program's side and PutFromOutside another program's; both
// replace all items, but only the second raises the change count, which is how outside changes can
// be told from the program's own. BarsPicture needs the current port, so it must be called after
// SetUp.
class FakeClipboard : public host::HostClipboard {
public:
    bool Put(const host::ClipboardItems& items) override {
        items_ = items;
        return true;
    }
    std::vector<std::string> Formats() override {
        std::vector<std::string> f;
        for (const auto& item : items_) f.push_back(item.first);
        return f;
    }
    bool Get(const std::string& format, std::string& data) override {
        for (const auto& [f, d] : items_)
            if (f == format) {
                data = d;
                return true;
            }
        return false;
    }
    uint32_t OutsideChanges() override { return outside_; }
    // Another program puts these items.
    void PutFromOutside(const host::ClipboardItems& items) {
        items_ = items;
        ++outside_;
    }
    bool Has(const std::string& format) {
        std::string ignored;
        return Get(format, ignored);
    }

private:
    host::ClipboardItems items_;
    uint32_t outside_ = 0;
};

// A 20 x 10 picture: white with a black 5 x 10 bar at the left and a red one at the right.
inline std::string BarsPicture() {
    const Rect frame{0, 0, 10, 20};
    PicHandle picture = OpenPicture(&frame);
    // The erase is recorded too, so the area between the bars is white in the picture itself and
    // not just where the port happens to be white.
    EraseRect(&frame);
    const Rect black{0, 0, 10, 5};
    // This paints in the port's current foreground colour, which is expected to be black here.
    PaintRect(&black);
    RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    const Rect right{0, 15, 10, 20};
    PaintRect(&right);
    ClosePicture();
    // The colour belongs to the port and outlasts the recording. Left red, it would make the first
    // bar of the next picture red as well.
    RGBColor blackColour{0, 0, 0};
    RGBForeColor(&blackColour);
    const auto h = reinterpret_cast<Handle>(picture);
    // The bytes are copied out before KillPicture frees the handle.
    std::string bytes(*h, static_cast<size_t>(GetHandleSize(h)));
    KillPicture(picture);
    return bytes;
}

class ScrapBridgeTest : public testing::Test {
protected:
    void SetUp() override {
        // QuickDraw is started once for the whole test program, however many fixtures are set up.
        static bool started = false;
        if (!started) {
            InitGraf(&qd.thePort);
            started = true;
        }
        const Rect bounds{0, 0, 40, 40};
        ASSERT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(world_, nullptr);
        // What was installed before is kept, so that TearDown can put it back.
        previousClipboard_ = host::SetClipboard(&clipboard_);
        previousBridge_ = SetScrapBridge(&TheAppScrap());
        // The scrap outlives a test, so it is emptied here, once the new clipboard and bridge are
        // in place.
        ZeroScrap();
    }
    void TearDown() override {
        SetScrapBridge(previousBridge_);
        host::SetClipboard(previousClipboard_);
        DisposeGWorld(world_);
    }
    // The pixel at h, v after drawing the picture at (0, 0) into a white port.
    uint32_t DrawnPixel(const std::string& picture, int h, int v) {
        const Rect all{0, 0, 40, 40};
        // Wipes what an earlier call drew, so pixels outside the picture read as white.
        EraseRect(&all);
        Handle pic = NewHandle(static_cast<Size>(picture.size()));
        std::memcpy(*pic, picture.data(), picture.size());
        Rect frame = reinterpret_cast<Picture*>(*pic)->picFrame;
        // Moves the frame to (0, 0) without changing its size, so `h` and `v` count from the
        // picture's top left corner.
        OffsetRect(&frame, static_cast<int16_t>(-frame.left), static_cast<int16_t>(-frame.top));
        DrawPicture(reinterpret_cast<PicHandle>(pic), &frame);
        DisposeHandle(pic);
        PixMapHandle pm = GetGWorldPixMap(world_);
        const int32_t rowBytes = (**pm).rowBytes & 0x3FFF;
        // A pixel is 32 bits with red, green and blue in the low three bytes; the top byte is
        // masked off so that it cannot upset a comparison. `h` and `v` must be below 40.
        return reinterpret_cast<const uint32_t*>(GetPixBaseAddr(pm) + v * rowBytes)[h] & 0xFFFFFF;
    }

    FakeClipboard clipboard_;

private:
    GWorldPtr world_ = nullptr;
    host::HostClipboard* previousClipboard_ = nullptr;
    ScrapBridge* previousBridge_ = nullptr;
};
