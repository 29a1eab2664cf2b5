// modelwindow/CGetInfo.h
#pragma once
// The Get Info window of one worksheet object: a modeless window showing its type,
// number and name, creation and modification times, size and place, and for a block
// its library and its block type's times. The object keeps the window while it is open
// and brings it up to date whenever it marks itself changed.
#include "framework/dialogs/CDLOGDirector.h"
#include "toolbox/MacTypes.h"

class CWorkShtObj;

constexpr int16_t kGetInfoDLOG = 503;
// 1 January 1980 on the toolbox clock: times not after it count as never set.
constexpr uint32_t secs1980 = 2398377600u;

class CGetInfo : public CDLOGDirector {
    DECLARE_CLASS_INFO(CGetInfo)
public:
    // Opens the window of `obj`, placed by the decorator, not resizable.
    virtual void IGetInfo(CWorkShtObj* obj);
    // Gathers the object's present values and shows them.
    virtual void UpdateGetInfoWindow();
    virtual void UpdateGetInfoNow(uint32_t created, uint32_t modified, int32_t size, Rect place,
                                  ConstStr255Param typeName, ConstStr255Param name);
    // Clears the object's reference to this window, then disposes as a director.
    void Dispose() override;

    CWorkShtObj* itsObject;   // not owned

private:
    void SetItemText(int16_t item, ConstStr255Param text);
};

// A time as short date, a space and the time with seconds; `never` (item of list
// `list`) when it is not after January 1980.
void GetInfoTime(uint32_t time, int16_t list, int16_t never, Str255 text);
