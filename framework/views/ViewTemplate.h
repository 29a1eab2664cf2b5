// framework/views/ViewTemplate.h
#pragma once
// View templates as stored in the program's resource file: big-endian fields at fixed
// offsets, read where they lie (the resource is not converted when it is loaded).
#include <cstdint>

#include "toolbox/MacTypes.h"

// CView: visible, active, wants clicks (16-bit each, true when not 0).
constexpr int kTemplVisible = 0;
constexpr int kTemplActive = 2;
constexpr int kTemplWantsClicks = 4;
constexpr Size kViewTemplateSize = 6;
// CPane: the sizing options and print clip are the first byte of their 16-bit field.
constexpr int kTemplWidth = 6;
constexpr int kTemplHeight = 8;
constexpr int kTemplHEncl = 10;
constexpr int kTemplVEncl = 12;
constexpr int kTemplHSizing = 14;
constexpr int kTemplVSizing = 16;
constexpr int kTemplRedrawAll = 18;
constexpr int kTemplPrintClip = 20;
constexpr Size kPaneTemplateSize = 22;
// CBorder: thickness and drop shadow.
constexpr int kTemplThickness = 22;
constexpr int kTemplDropShadow = 24;
constexpr Size kBorderTemplateSize = 26;

class TemplateReader {
public:
    explicit TemplateReader(const void* data) : p_(static_cast<const unsigned char*>(data)) {}
    int16_t Word(int offset) const { return static_cast<int16_t>(p_[offset] << 8 | p_[offset + 1]); }
    uint8_t Byte(int offset) const { return p_[offset]; }

private:
    const unsigned char* p_;
};
