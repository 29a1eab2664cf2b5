// plot/window/CPlotCorner.cpp
#include "plot/window/CPlotCorner.h"

#include <string>

#include "plot/pane/CPlotPane.h"
#include "plot/utilities/PlotDrawing.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Draws a page outline with a folded corner and the graph's page number at the graph's bottom
// left, and turns a click into a page flip. The graph pane is its enclosure, its supervisor and
// the source of the number, so IPlotCorner has to run before any drawing or click.
DEFINE_CLASS_INFO(CPlotCorner, CPane)

void CPlotCorner::IPlotCorner(CPlotPane* aPane) {
    IPane(aPane, aPane, kCornerSize, kCornerSize, 0, static_cast<int16_t>(aPane->height - kCornerSize), sizFIXEDLEFT,
          sizFIXEDBOTTOM);
    SetWantsClicks(true);
    pane = aPane;
}

void CPlotCorner::Draw(Rect*) {
    if (printing) return;
    // The outline of a page whose top right corner is folded down.
    PenNormal();
    MoveTo(0, 0);
    LineTo(12, 0);
    LineTo(19, 7);
    LineTo(19, 19);
    LineTo(0, 19);
    LineTo(0, 0);
    MoveTo(12, 0);
    LineTo(12, 7);
    LineTo(19, 7);
    plotterCleanHouse();
    MoveTo(4, 17);
    const std::string page = std::to_string(pane->page);
    Str255 text;
    // A Pascal string: byte 0 holds the length, so the digits start at byte 1.
    text[0] = static_cast<unsigned char>(page.size());
    for (size_t i = 0; i < page.size(); ++i) text[i + 1] = static_cast<unsigned char>(page[i]);
    DrawString(text);
}

void CPlotCorner::DoClick(Point hitPt, int16_t, int32_t) {
    LongPt framed;
    WindToFrame(hitPt, &framed);
    pane->flipPage(Point{static_cast<int16_t>(framed.v), static_cast<int16_t>(framed.h)});
    Refresh();
}
