// framework/app/CAppleEvent.h
#pragma once
// One Apple event being handled: copies of the event and reply descriptors, its class and
// id, and the result to give back. The switchboard makes it through the application's
// PackageAppleEvent, hands it to the gopher and disposes of it.
#include "framework/core/CObject.h"
#include "toolbox/appleevents/AppleEvents.h"

class CArray;

class CAppleEvent : public CObject {
    DECLARE_CLASS_INFO(CAppleEvent)
public:
    void IAppleEvent(const AppleEvent* anEvent, AppleEvent* aReply, int32_t aRefCon, AEEventClass anEventClass,
                     AEEventID anEventID);

    virtual AEEventClass GetEventClass();
    virtual AEEventID GetEventID();
    virtual AppleEvent* GetAEEvent();
    virtual AppleEvent* GetAEReply();
    virtual int32_t GetAERefCon();
    virtual void GetDescList(AEKeyword keyword, AEDescList* list);
    // Every item of the list parameter as desiredType, itemSize bytes each; the caller
    // owns the array.
    virtual CArray* ExtractFromDescList(AEKeyword keyword, DescType desiredType, Size itemSize);
    virtual Boolean GotRequiredParams();
    virtual OSErr RequestInteraction(int32_t timeout);
    virtual void SetErrorResult(OSErr error);
    virtual OSErr GetErrorResult();

    AppleEvent event;
    AppleEvent reply;
    int32_t refCon;
    AEEventClass eventClass;
    AEEventID eventID;
    Boolean interacted;
    OSErr errorResult;
    NMRec* notification;
    AEIdleProcPtr idleProc;
};
