// framework/app/CAppleEvent.cpp
#include "framework/app/CAppleEvent.h"

#include "framework/app/CSwitchboard.h"
#include "framework/core/CArray.h"
#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "toolbox/memory/Memory.h"

// Holds one Apple event while a handler works on it. IAppleEvent must run first, since it fills
// the fields that the other methods read. The result starts as not handled, so an event nobody
// answers reports that by itself. Parameter access raises a failure on error, while
// RequestInteraction returns its error to the caller.
DEFINE_CLASS_INFO(CAppleEvent, CObject)

void CAppleEvent::IAppleEvent(const AppleEvent* anEvent, AppleEvent* aReply, int32_t aRefCon,
                              AEEventClass anEventClass, AEEventID anEventID) {
    // Copies of the descriptors: the Apple Event Manager keeps owning their data.
    event = *anEvent;
    // Without a reply a null descriptor stands in, so GetAEReply still returns a usable pointer.
    reply = aReply != nullptr ? *aReply : AEDesc{typeNull, nullptr};
    refCon = aRefCon;
    eventClass = anEventClass;
    eventID = anEventID;
    interacted = false;
    errorResult = errAEEventNotHandled;
    notification = nullptr;
    idleProc = nullptr;
}

AEEventClass CAppleEvent::GetEventClass() { return eventClass; }
AEEventID CAppleEvent::GetEventID() { return eventID; }
AppleEvent* CAppleEvent::GetAEEvent() { return &event; }
AppleEvent* CAppleEvent::GetAEReply() { return &reply; }
int32_t CAppleEvent::GetAERefCon() { return refCon; }
void CAppleEvent::SetErrorResult(OSErr error) { errorResult = error; }
OSErr CAppleEvent::GetErrorResult() { return errorResult; }

// The list is a new descriptor, which the caller must dispose of.
void CAppleEvent::GetDescList(AEKeyword keyword, AEDescList* list) {
    FailOSErr(AEGetParamDesc(&event, keyword, typeAEList, list));
}

CArray* CAppleEvent::ExtractFromDescList(AEKeyword keyword, DescType desiredType, Size itemSize) {
    // Starting as a null descriptor lets the CATCH branch dispose of the list even when the
    // failure came before it was filled.
    AEDescList list{typeNull, nullptr};
    Handle scratch = nullptr;
    CArray* items = nullptr;
    TRY {
        items = new CArray;
        items->IArray(static_cast<int32_t>(itemSize));
        GetDescList(keyword, &list);
        scratch = NewHandleCanFail(itemSize);
        FailNIL(scratch);
        HLock(scratch);
        int32_t count = 0;
        FailOSErr(AECountItems(&list, &count));
        for (int32_t i = 1; i <= count; ++i) {
            // One locked scratch block serves every item in turn. Indexes start at 1 in both the
            // descriptor list and the array, so order is kept, and an empty list gives an empty
            // array.
            AEKeyword itemKeyword;
            DescType actualType;
            Size actualSize;
            FailOSErr(AEGetNthPtr(&list, i, desiredType, &itemKeyword, &actualType, *scratch, itemSize, &actualSize));
            items->InsertAtIndex(*scratch, i);
        }
        AEDisposeDesc(&list);
        DisposeHandle(scratch);
    } CATCH {
        AEDisposeDesc(&list);
        if (scratch != nullptr) DisposeHandle(scratch);
        __ForgetObject(items);
    } ENDTRY
    return items;
}

// The attribute exists only while a required parameter is still unread, so "not found" is the good
// answer. The null buffer of size 0 asks about its presence alone.
Boolean CAppleEvent::GotRequiredParams() {
    DescType actualType;
    Size actualSize;
    return AEGetAttributePtr(&event, keyMissedKeywordAttr, typeWildCard, &actualType, nullptr, 0, &actualSize) ==
           errAEDescNotFound;
}

OSErr CAppleEvent::RequestInteraction(int32_t timeout) {
    // Only a success is remembered; after an error the next call asks again.
    if (interacted) return noErr;
    const OSErr err = AEInteractWithUser(timeout, notification, idleProc != nullptr ? idleProc : AppleEventIdleProc);
    if (err == noErr) interacted = true;
    return err;
}
