// modelwindow/CWire.h
#pragma once
// The mouse task that draws a new connection from a connector of a worksheet object: a
// rubber line follows the mouse, thick over a connector that could take it. Dropped on
// empty space it ends at a new junction dot there. With the model's right-angle
// connections on, it merges collinear legs, straightens the new leg, or slides the dot it
// started from instead of connecting. Undo cuts the connection (and takes away the dot or
// the corner dots it made), the next undo makes it again.
#include "framework/core/CMouseTask.h"
#include "framework/core/LongCoords.h"
#include "model/worksheet/NetRec2.h"
#include "modelwindow/NetOrders.h"

class CDotBlock;
class CPanorama;
class CWkDelTask;
class CWorkSht;
class CWorkShtObj;
class CWorkShtPane;

// The undo name of a connection.
constexpr int16_t kUndoConnect = 19;
// The model's right-angle connections: bit 30 of its connection attributes.
constexpr NetAttributes kRightAngleConnections = 1u << 30;

class CWire : public CMouseTask {
    DECLARE_CLASS_INFO(CWire)
public:
    // `pin` receives the pane's scrollable area, which the mouse is pinned to.
    virtual void IWire(int16_t aNameIndex, CWorkShtPane* aPane, CWorkSht* aWorkSht, CWorkShtObj* source,
                       uint8_t sourceCon, Rect* pin);
    void Dispose() override;
    void Undo() override;
    void Redo() override;
    void BeginTracking(LongPt* startPt) override;
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;

    // Whether a connection was made, so that the task can be undone.
    bool Connected() const { return toObj != nullptr; }

    CWorkSht* workSht;     // not owned
    CWorkShtPane* pane;    // not owned
    NetRec2 wireRec;
    CWorkShtObj* fromObj;
    uint8_t fromCon;
    CWorkShtObj* toObj;
    uint8_t toCon;
    CDotBlock* cornerDot1;   // owned by the worksheet
    CDotBlock* cornerDot2;
    CWkDelTask* deleteTask;  // owned
    LongRect lastFrame;
    // The junction dot this task placed at the end of the wire; while the connection is
    // undone the dot is off the worksheet and the task keeps it.
    CDotBlock* newDot;
    bool newDotOffSheet;
    // The nets of both ends before the connection and the joined net after it.
    NetOrders netsBefore;
    NetOrders netsAfter;

private:
    NetAttributes NewWireStyle(bool clearRightAngleBits) const;
    bool RightAngles() const;
    void DrawRubberLine(const LongPt& from, const LongPt& to, int16_t width, const LongRect& clip);
    void AfterConnecting();
};
