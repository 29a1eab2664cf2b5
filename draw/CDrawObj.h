// draw/CDrawObj.h
#pragma once
// One graphic element of a draw list. Every kind has exactly these fields, so an object
// can change its kind (and class) in place while its list and every reference keep it.
#include "framework/core/CObject.h"
#include "framework/core/LongCoords.h"
#include "shell/DrawObjData.h"
#include "toolbox/textedit/TextEdit.h"

class CDrawList;
class CPane;

// The kind byte; for 4 to 10 and 12 to 16 the tool that makes the object.
enum DrawObjKind : uint8_t {
    kDrawText = 4, kDrawRect = 5, kDrawRndRect = 6, kDrawOval = 7, kDrawPoly = 8, kDrawLine = 9,
    kDrawStraightLine = 10, kDrawAnimation = 12, kDrawFirstCon = 13, kDrawLastCon = 16, kDrawPict = 17,
    kDrawLevel = 18, kDrawMovie = 19, kDrawPixelRect = 20,
};

// The size of the stored record.
constexpr int32_t kDrawRecordSize = 44;
// The selection handle, a square in the bottom-right corner inside the bounds.
constexpr int16_t kHandleSize = 6;

class CDrawObj : public CObject {
    DECLARE_CLASS_INFO(CDrawObj)
public:
    virtual void IDrawObj(CDrawList* list);
    void Dispose() override;
    CObject* Copy() override;
    virtual void DisposeHandles();
    virtual int32_t GetSize(Boolean selectedOnly);
    // Bring the data handles up to date from a live form, and build that form again.
    virtual void CloseTextResources();
    virtual void OpenTextResources(int16_t dh, int16_t dv, Boolean noConversion);
    virtual void MakeResourceName(ConstStr255Param name);
    virtual Boolean AnimationMovieFinished();
    // Out of the list (not disposed), and back at a 1-based index.
    virtual void ClearCmd();
    virtual void InsertAtDrawIndex(int16_t index);
    // The bounds, scaled in a scaled list.
    virtual void GetBoundsRect(Rect* r);
    // True when a task was made and handed on.
    virtual Boolean DoClickObj(Point p, int16_t modifiers, int32_t when);
    virtual Boolean PtInObject(Point p);
    virtual int16_t PtInObjectHandle(Point p);
    virtual void ResizeObject(LongPt* previous, LongPt* current, LongPt* start);
    virtual void MoveObject(int16_t dh, int16_t dv, Boolean redraw);
    virtual void DrawRgn(RgnHandle rgn);
    // The base sets up pen and colours; each kind draws itself after calling it.
    virtual void DrawObject(const Rect* area, int16_t dh, int16_t dv, Boolean showSelection);
    virtual void DrawObjectHandle(const Rect* area, int16_t dh, int16_t dv, Boolean showSelection);
    virtual Boolean IsSelected();
    virtual void SelectDrwObj(Boolean redrawNow, Boolean unused);
    virtual void UnselectDrwObj(Boolean redrawNow);
    virtual void HiliteConName();
    virtual void Shuffle();

    // The 44 stored bytes; the presence fields say only whether a data handle is there.
    void GetRecord(DrawObjData* record) const;
    void SetRecord(const DrawObjData& record);
    Boolean InScaledList() const;
    // The background every drawing and click starts from.
    void SetObjectBackground() const;
    // Invalidates the bounds (scaled) grown by `grow` in the list's pane.
    void RefreshBounds(int16_t grow);

    CDrawList* itsList;
    Rect bounds;
    RGBColor color;
    Handle data1;
    Handle data2;
    uint8_t patternNum;
    uint8_t kind;
    uint8_t penSize;
    uint8_t objNum;
    uint8_t variant;
    int8_t just;
    Rect refRect;           // lines: start point, then end point
    int16_t extra;
    uint8_t visible;
    uint8_t spare;
    int16_t extraPair[2];
    TEHandle liveText;      // text objects while shown; never stored
    uint8_t selected;
    uint8_t hitPart;
    const Pattern* patternPtr;
    Rect clickBounds;
    int16_t formerIndex;
    uint8_t namedPicture;
};

// The kind changes in place: each gives an object the class of its name, keeping every
// field, and answers the object as it now is. The old pointer names the object that was
// replaced: use the answer from here on. Filled once, statically.
using DrawClassMorph = CDrawObj* (*)(CDrawObj* obj);
extern const DrawClassMorph gClassCDrawRect, gClassCDrawRndRect, gClassCDrawOval, gClassCDrawLine,
    gClassCDrawText, gClassCDrawPict, gClassCDrawLevel, gClassCDrawMovie;
// The morph of a kind's class; null for kinds whose class this program does not have.
DrawClassMorph MorphForKind(uint8_t kind);

// The rectangle of two points, whichever way round.
Rect SpanRect(Point a, Point b);

// Erases `area` of a prepared pane and draws the pane's contents there at once, clipped to
// it: an object that reaches beyond the area is not drawn over the objects in front of it
// outside it.
void DrawPaneAreaNow(CPane* pane, Rect area);
