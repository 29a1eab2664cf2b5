// model/worksheet/WorksheetView.h
#pragma once
// What the worksheet asks of the window that shows it and of the drawing tools: the
// model window and the Tools window install these when they exist. Until then a
// worksheet pane cannot be prepared or refreshed, connections are not drawn by kind,
// and every colour index draws black.
#include "toolbox/quickdraw/QDTypes.h"

class CWorkShtDoc;
class CWorkShtPane;

struct WorksheetViewHooks {
    void (*PreparePane)(CWorkShtPane* pane) = nullptr;               // make it the port
    void (*RefreshRect)(CWorkShtPane* pane, const Rect* r) = nullptr;
    void (*GetFrame)(CWorkShtPane* pane, Rect* frame) = nullptr;      // in worksheet units
    void (*DrawArea)(CWorkShtPane* pane, const Rect* area) = nullptr; // draw it at once
    void (*ScrollToSelection)(CWorkShtPane* pane) = nullptr;
    void (*ActivateWindow)(CWorkShtDoc* windowDoc) = nullptr;         // activate, bring to front
    Boolean (*DrawsConnectionsByKind)(CWorkShtDoc* modelDoc) = nullptr;
    void (*GetColor)(int32_t colorIndex, RGBColor* color) = nullptr;  // gRGBColors
    void (*SelectColor)(const RGBColor* color) = nullptr;             // the Tools window's
    Boolean colorScreen = true;                                       // gColorQuickdraw
};

void SetWorksheetViewHooks(const WorksheetViewHooks& hooks);
const WorksheetViewHooks& ViewHooks();
