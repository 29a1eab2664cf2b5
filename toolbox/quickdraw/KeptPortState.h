// toolbox/quickdraw/KeptPortState.h
#pragma once
// The current port's text settings and pen, taken when made and given back to that port when
// gone, so that a drawer which sets its own leaves the port as it found it for the next.
#include "toolbox/quickdraw/QuickDraw.h"

// Font, size, face and text mode.
class KeptTextState {
public:
    KeptTextState() {
        GetPort(&port_);
        if (port_ == nullptr) return;
        font_ = port_->txFont;
        size_ = port_->txSize;
        face_ = port_->txFace;
        mode_ = port_->txMode;
    }
    ~KeptTextState() {
        if (port_ == nullptr) return;
        // The drawing may have moved to another port (a pane preparing itself); the settings
        // go back to the one they came from.
        GrafPtr now;
        GetPort(&now);
        MacSetPort(port_);
        TextFont(font_);
        TextSize(size_);
        TextFace(face_);
        TextMode(mode_);
        MacSetPort(now);
    }
    KeptTextState(const KeptTextState&) = delete;
    KeptTextState& operator=(const KeptTextState&) = delete;

private:
    GrafPtr port_ = nullptr;
    int16_t font_ = 0, size_ = 0, mode_ = 0;
    Style face_ = 0;
};

// Pen location, size, mode and pattern.
class KeptPenState {
public:
    KeptPenState() {
        GetPort(&port_);
        if (port_ != nullptr) GetPenState(&pen_);
    }
    ~KeptPenState() {
        if (port_ == nullptr) return;
        GrafPtr now;
        GetPort(&now);
        MacSetPort(port_);
        SetPenState(&pen_);
        MacSetPort(now);
    }
    KeptPenState(const KeptPenState&) = delete;
    KeptPenState& operator=(const KeptPenState&) = delete;

private:
    GrafPtr port_ = nullptr;
    PenState pen_{};
};
