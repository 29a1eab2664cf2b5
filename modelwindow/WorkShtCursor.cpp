// modelwindow/WorkShtCursor.cpp
// The worksheet pane's cursor adjustment: the panning cursor while panned, and, unless
// tips are turned off, the tip of the block or connector under the mouse.
#include <algorithm>
#include <cstring>

#include "draw/CDrawList.h"
#include "draw/DrawTools.h"
#include "framework/views/ShellForViews.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/ErrorReporter.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "modelwindow/CWorkShtPane.h"
#include "runtime/messages/ConnectorNames.h"
#include "shell/Preferences.h"
#include "shell/Scaling.h"
#include "shell/host/FrameWindow.h"
#include "shell/tips/CCpChore.h"
#include "toolbox/events/Events.h"

namespace {

// The tools whose cursor the draw list sets: the drawing tools and the reorder tool.
constexpr int16_t kFirstDrawingCursorTool = 5;
constexpr int16_t kLastDrawingCursorTool = 11;

// Preference flag 21, set when worksheet tips are turned off.
constexpr int32_t kWorksheetTipsOff = 21;
const unsigned char kTipGap[] = {3, ' ', ' ', ' '};
const unsigned char kDebuggingCode[] = {17, ' ', '(', 'd', 'e', 'b', 'u', 'g', 'g', 'i', 'n', 'g', ' ', 'c', 'o', 'd', 'e', ')'};

void CursorAppend(Str255 text, const unsigned char* more) {
    const int n = std::min<int>(more[0], 255 - text[0]);
    std::memcpy(text + 1 + text[0], more + 1, static_cast<size_t>(n));
    text[0] = static_cast<unsigned char>(text[0] + n);
}

// The worksheet's scale in gCurrentScale for the life of the guard.
class PaneScale {
public:
    explicit PaneScale(CWorkSht* ws) : saved_(gCurrentScale) { gCurrentScale = ws->GetScale(); }
    ~PaneScale() { gCurrentScale = saved_; }
    PaneScale(const PaneScale&) = delete;
    PaneScale& operator=(const PaneScale&) = delete;

private:
    int16_t saved_;
};

}  // namespace

void CWorkShtPane::WorksheetTip(int32_t part, CWorkShtObj* obj, uint8_t con, Str255 tip, int32_t* key) {
    tip[0] = 0;
    *key = 0;
    if (obj == nullptr || !member(obj, CBlock) || obj->objKind == kObjControl) return;
    auto* block = static_cast<CBlock*>(obj);
    const int32_t number = obj->globalIndex - 1;   // the block's number, as block code counts
    const int32_t corner = obj->modWhere.top + obj->modWhere.left + number;
    if (part == kPartBody) {
        obj->GetIndexString(tip);
        CursorAppend(tip, kTipGap);
        Str255 name;
        block->GetName(name);
        CursorAppend(tip, name);
        if (CompiledForDebugging(block)) CursorAppend(tip, kDebuggingCode);
        *key = corner;
    } else if (part == kPartConn) {
        GetConName(tip, number, con);
        *key = corner + con + 1;
    }
}

void CWorkShtPane::AdjustCursor(Point where, RgnHandle mouseRgn) {
    if (gPanning != 0 || worksheet == nullptr || gSimulation) {
        CPanorama::AdjustCursor(where, mouseRgn);
        return;
    }
    // The drawing tools show their own cursors.
    if (gDrawTool >= kFirstDrawingCursorTool && gDrawTool <= kLastDrawingCursorTool && worksheet->drawList != nullptr &&
        worksheet->drawList->AdjustTheCursor(where, mouseRgn))
        return;
    CWorkShtObj* obj = nullptr;
    uint8_t con = 0;
    NetRec2 wire{};
    CObject* drawObj = nullptr;
    int32_t part = 0;
    {
        const PaneScale scale(worksheet);
        LongPt frame;
        WindToFrame(where, &frame);
        const Point at = {static_cast<int16_t>(frame.v), static_cast<int16_t>(frame.h)};
        part = worksheet->WhatMod(false, at, &obj, &con, &wire, &drawObj);
    }
    if (getPreference(kWorksheetTipsOff) == 0 && OurWindowOnTop()) {
        Prepare();
        Str255 tip;
        int32_t key = 0;
        WorksheetTip(part, obj, con, tip, &key);
        if (tip[0] != 0) AskForToolTip(0, 0, key, tip);
    }
    CPanorama::AdjustCursor(where, mouseRgn);
}
