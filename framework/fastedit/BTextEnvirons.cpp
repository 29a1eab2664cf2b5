// framework/fastedit/BTextEnvirons.cpp
#include "framework/fastedit/BTextEnvirons.h"

#include "framework/core/ToolboxUtils.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

// Keeps a stored set of font, size, face and mode in step with the current port. Each basic setter
// stores its value and applies it to the port at once, while SetEnvironsToPort copies the other
// way. Setting by name or from a resource ends in those same setters, so the port to be changed
// must be current first.
DEFINE_CLASS_INFO(BTextEnvirons, CTextEnvirons)

void BTextEnvirons::SetFontName(ConstStr255Param name) {
    int16_t number = -1;
    GetFontNumber(name, &number);
    if (number >= 0) SetFontNumber(number);
}

void BTextEnvirons::SetFontNumber(int16_t font) {
    textFont = font;
    TextFont(font);
}

void BTextEnvirons::SetFontSize(int16_t size) {
    textSize = size;
    TextSize(size);
}

void BTextEnvirons::SetFontStyle(int16_t style) {
    textFace = style;
    TextFace(static_cast<Style>(style));
}

void BTextEnvirons::SetTextMode(int16_t mode) {
    textMode = mode;
    TextMode(mode);
}

void BTextEnvirons::SetEnvironsToPort() {
    GrafPtr port = nullptr;
    GetPort(&port);
    if (port == nullptr) return;
    textFont = port->txFont;
    textSize = port->txSize;
    textFace = static_cast<uint8_t>(port->txFace);
    textMode = port->txMode;
}

// 'Fntl': size, face and mode (big-endian words at 0, 2 and 4), the font's name at 12.
void BTextEnvirons::SetFontRes(int16_t resID) {
    Handle h = GetResource('Fntl', resID);
    if (h == nullptr) return;
    DetachResource(h);
    HLock(h);
    const auto* b = reinterpret_cast<const unsigned char*>(*h);
    const Size size = GetHandleSize(h);
    auto word = [b](int at) { return static_cast<int16_t>((b[at] << 8) | b[at + 1]); };
    // The name's length byte counts too: a 4-letter name needs 12 + 1 + 4 = 17 bytes. A shorter
    // resource changes nothing.
    if (size >= 13 && 12 + 1 + b[12] <= size) {
        SetFontName(b + 12);
        SetFontSize(word(0));
        SetFontStyle(word(2));
        SetTextMode(word(4));
    }
    HUnlock(h);
    DisposeHandle(h);
}
