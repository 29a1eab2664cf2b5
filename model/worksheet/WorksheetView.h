// model/worksheet/WorksheetView.h
#pragma once
// What the worksheet asks of the window that shows it and of the drawing tools: the
// model window and the Tools window. The default is the program without them: no pane
// can be prepared or refreshed, connections are not drawn by kind, and every colour
// index draws black. The start-up installs the real one once those windows exist.
#include "toolbox/quickdraw/QDTypes.h"

class CWorkShtDoc;
class CWorkShtPane;

class WorksheetView {
public:
    virtual ~WorksheetView() = default;
    // Makes the pane the current port; false when it cannot be drawn in.
    virtual Boolean PreparePane(CWorkShtPane* pane) { (void)pane; return false; }
    virtual void RefreshRect(CWorkShtPane* pane, const Rect* r) { (void)pane; (void)r; }
    // The pane's frame in worksheet units; false when there is no frame to show.
    virtual Boolean GetFrame(CWorkShtPane* pane, Rect* frame) { (void)pane; (void)frame; return false; }
    // Draws the area at once.
    virtual void DrawArea(CWorkShtPane* pane, const Rect* area) { (void)pane; (void)area; }
    virtual void ScrollToSelection(CWorkShtPane* pane) { (void)pane; }
    // Activates the window and brings it to the front.
    virtual void ActivateWindow(CWorkShtDoc* windowDoc) { (void)windowDoc; }
    virtual Boolean DrawsConnectionsByKind(CWorkShtDoc* modelDoc) { (void)modelDoc; return false; }
    // gRGBColors.
    virtual RGBColor GetColor(int32_t colorIndex) { (void)colorIndex; return RGBColor{0, 0, 0}; }
    // The Tools window's colour.
    virtual void SelectColor(const RGBColor* color) { (void)color; }
    // gColorQuickdraw.
    virtual Boolean ColorScreen() { return true; }
    // Before and after a message that block code shows: the active worksheet's view is
    // marked for redrawing and the windows waiting for an update are drawn.
    virtual void DialogDeactivate() {}
};

WorksheetView& TheWorksheetView();
void SetWorksheetView(WorksheetView& view);
void ResetWorksheetView();
