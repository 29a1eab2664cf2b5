// framework/app/CWheelTask.h
#pragma once
// Panning with the pressed wheel: an origin mark where the middle button went down, a
// pan cursor that shows the mouse's direction from it, and the gopher's panorama scrolled
// that way step by step, the faster the farther the mouse is from the mark. The shell's
// frame window drives the task: BeginTracking at the press, KeepTracking as the mouse
// moves, EndTracking when the panning ends.
#include "framework/core/CMouseTask.h"
#include "toolbox/quickdraw/QDTypes.h"

class CPane;
class CPanWorld;

// Pan cursor numbers (gPanning): the direction of the mouse from the origin.
enum PanCursor : int16_t {
    kPanEast = 1,
    kPanNorthEast = 2,
    kPanNorth = 3,
    kPanNorthWest = 4,
    kPanOrigin = 5,       // within the dead zone: no scrolling
    kPanSouthEast = 6,
    kPanSouth = 7,
    kPanSouthWest = 8,
    kPanWest = 9,
};

constexpr int16_t kPanOriginPict = 3000;

class CWheelTask : public CMouseTask {
    DECLARE_CLASS_INFO(CWheelTask)
public:
    void IWheelTask(CPane* aPane);

    // Points are in the coordinates of the pane's window.
    void BeginTracking(LongPt* startPt) override;
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;

    CPane* pane;   // the gopher when the task was made; not owned
};

// The pan cursor for a direction a = atan2(-dv, dh) / pi, in (-1, 1]: 0 right, 0.5 up.
int16_t PanCursorOf(double direction);
// Which ways a pan cursor scrolls: -1, 0 or 1 horizontally (right positive) and
// vertically (down positive).
void PanWays(int16_t panCursor, int16_t* hWay, int16_t* vWay);
// The ticks waited before a step with the mouse that far from the origin.
uint32_t PanPace(double distance);

extern CursHandle gPanSavedCursor;
extern CPanWorld* gPanWorld;
extern PicHandle gPanOriginPict;
