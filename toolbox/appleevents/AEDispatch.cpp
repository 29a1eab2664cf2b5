// toolbox/appleevents/AEDispatch.cpp
// The handler tables, the events waiting for AEProcessAppleEvent, and interaction.
#include <deque>
#include <vector>

#include "toolbox/appleevents/AESingleInstance.h"
#include "toolbox/events/Events.h"

namespace {

// A table holds at most one entry for each pair of class and ID, since installing the pair again
// overwrites it. The refCon is passed back to proc on each call.
struct Handler {
    AEEventClass eventClass;
    AEEventID eventID;
    AEEventHandlerProcPtr proc;
    int32_t refCon;
};

// State shared by all the calls below. The waiting queue owns the data of its events until
// AEProcessAppleEvent takes them; current points at a local variable of that call and is null
// outside a handler.
struct Dispatch {
    std::vector<Handler> handlers[2];       // the application's, the system's
    std::deque<AppleEvent> waiting;
    AEEventPoster poster = nullptr;
    AEBringToFrontProc bringToFront = nullptr;
    AEInteractAllowed level = kAEInteractWithLocal;
    const AppleEvent* current = nullptr;    // the event being handled
};

// Built on first use, so it is ready even for a caller that runs during static initialisation.
Dispatch& D() {
    static Dispatch d;
    return d;
}

std::vector<Handler>& Table(Boolean isSysHandler) { return D().handlers[isSysHandler ? 1 : 0]; }

// The best handler: exact class and id, then the class with any id, then any class with
// the id, then any class and id.
const Handler* Find(const std::vector<Handler>& table, AEEventClass cls, AEEventID id) {
    // The two arrays are read in step, one pair per pass over the whole table, so an exact entry
    // wins over a wildcard one whichever was installed first. The pointer returned holds only
    // until the table changes.
    const AEEventClass classes[] = {cls, cls, typeWildCard, typeWildCard};
    const AEEventID ids[] = {id, typeWildCard, id, typeWildCard};
    for (int i = 0; i < 4; ++i)
        for (const Handler& h : table)
            if (h.eventClass == classes[i] && h.eventID == ids[i]) return &h;
    return nullptr;
}

// Answers 0 when the attribute is absent or cannot be read as a type code, so callers treat 0 as
// no code.
OSType CodeAttribute(const AppleEvent* event, AEKeyword key) {
    OSType code = 0;
    if (AEGetAttributePtr(event, key, typeType, nullptr, &code, sizeof code, nullptr) != noErr) return 0;
    return code;
}

}  // namespace

OSErr AEInstallEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerProcPtr handler,
                            int32_t handlerRefcon, Boolean isSysHandler) {
    if (handler == nullptr) return paramErr;
    std::vector<Handler>& table = Table(isSysHandler);
    for (Handler& h : table) {
        if (h.eventClass == theAEEventClass && h.eventID == theAEEventID) {
            // Overwriting in place keeps the pair unique, which lets removal and lookup stop at
            // the first match.
            h = Handler{theAEEventClass, theAEEventID, handler, handlerRefcon};
            return noErr;
        }
    }
    table.push_back(Handler{theAEEventClass, theAEEventID, handler, handlerRefcon});
    return noErr;
}

OSErr AERemoveEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerProcPtr handler,
                           Boolean isSysHandler) {
    std::vector<Handler>& table = Table(isSysHandler);
    for (auto it = table.begin(); it != table.end(); ++it) {
        // A null handler removes whatever is installed for the pair; otherwise the installed
        // procedure must be the same one. Wildcards are compared literally here.
        if (it->eventClass == theAEEventClass && it->eventID == theAEEventID &&
            (handler == nullptr || it->proc == handler)) {
            table.erase(it);
            return noErr;
        }
    }
    return errAEHandlerNotFound;
}

OSErr AEGetEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerProcPtr* handler,
                        int32_t* handlerRefcon, Boolean isSysHandler) {
    // Looks for exactly this pair and does not fall back to wildcard entries, unlike the search
    // made when an event is dispatched.
    for (const Handler& h : Table(isSysHandler)) {
        if (h.eventClass == theAEEventClass && h.eventID == theAEEventID) {
            if (handler != nullptr) *handler = h.proc;
            if (handlerRefcon != nullptr) *handlerRefcon = h.refCon;
            return noErr;
        }
    }
    return errAEHandlerNotFound;
}

void AESetEventPoster(AEEventPoster poster) { D().poster = poster; }

void AEQueueAppleEvent(AppleEvent* theAppleEvent) {
    if (theAppleEvent == nullptr || theAppleEvent->descriptorType != typeAppleEvent) return;
    // The queue takes over the data handle, and the caller's descriptor is cleared below so that
    // disposing of it cannot free the queued event.
    D().waiting.push_back(*theAppleEvent);
    const AppleEvent& queued = D().waiting.back();
    *theAppleEvent = AEDesc{typeNull, nullptr};
    // The poster is told the class and ID, the values AEProcessAppleEvent later uses to pick the
    // event out of the queue.
    if (D().poster != nullptr)
        D().poster(CodeAttribute(&queued, keyEventClassAttr), CodeAttribute(&queued, keyEventIDAttr));
}

int32_t AEWaitingEventCount() { return static_cast<int32_t>(D().waiting.size()); }

OSErr AEProcessAppleEvent(const EventRecord* theEventRecord) {
    if (theEventRecord == nullptr) return paramErr;
    // The ID's high half is in v and its low half in h. Going through uint16_t stops sign
    // extension: an h of -1 gives 0x0000FFFF and leaves the high half alone.
    const auto wanted = static_cast<AEEventClass>(theEventRecord->message);
    // The record carries the event's ID in its where field (see PostHighLevelEvent).
    const auto wantedID = static_cast<AEEventID>((static_cast<uint32_t>(static_cast<uint16_t>(theEventRecord->where.v)) << 16) |
                                                 static_cast<uint16_t>(theEventRecord->where.h));
    // A class of 0 takes the oldest waiting event, and an ID of 0 takes the oldest of the class.
    auto matches = [&](const AppleEvent& e) {
        if (wanted == 0) return true;
        return CodeAttribute(&e, keyEventClassAttr) == wanted &&
               (wantedID == 0 || CodeAttribute(&e, keyEventIDAttr) == wantedID);
    };
    auto it = D().waiting.begin();
    while (it != D().waiting.end() && !matches(*it)) ++it;
    AppleEvent event{typeNull, nullptr};
    if (it != D().waiting.end()) {
        // Taken off the queue before any handler runs, so a handler that processes events itself
        // cannot meet this one again. From here this call owns the data and disposes of it at the
        // end.
        event = *it;
        D().waiting.erase(it);
    } else if (wanted != 0 && wantedID != 0) {
        // A high-level event posted without an Apple event behind it (the frame's close box,
        // a termination signal) stands for that event without parameters.
        if (AECreateAppleEvent(wanted, wantedID, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &event) != noErr)
            return errAEEventNotHandled;
    } else {
        return errAEEventNotHandled;
    }

    // Read from the event and not from the record, whose class or ID may have been 0.
    const AEEventClass cls = CodeAttribute(&event, keyEventClassAttr);
    const AEEventID id = CodeAttribute(&event, keyEventIDAttr);
    AppleEvent reply{typeNull, nullptr};
    AECreateAppleEvent(kCoreEventClass, 'ansr', nullptr, 0, 0, &reply);
    // Kept and put back afterwards, so that when a handler processes another event, the outer one
    // is current again once the inner one is done.
    const AppleEvent* outer = D().current;
    D().current = &event;
    OSErr result = errAEEventNotHandled;
    // The application's table comes first. The system's is tried only if no entry matched or the
    // handler answered errAEEventNotHandled; any other result, error or not, ends the search.
    for (Boolean system : {kFalse, kTrue}) {
        // A copy: the handler may install or remove handlers.
        const Handler* found = Find(Table(system), cls, id);
        if (found == nullptr) continue;
        const Handler h = *found;
        result = h.proc(&event, &reply, h.refCon);
        if (result != errAEEventNotHandled) break;
    }
    D().current = outer;
    if (result != noErr) AEPutParamPtr(&reply, keyErrorNumber, typeShortInteger, &result, sizeof result);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);
    return result;
}

OSErr AESetInteractionAllowed(AEInteractAllowed level) {
    // A level out of range is refused and the earlier one stays in force.
    if (level > kAEInteractWithAll) return paramErr;
    D().level = level;
    return noErr;
}

OSErr AEGetInteractionAllowed(AEInteractAllowed* level) {
    if (level == nullptr) return paramErr;
    *level = D().level;
    return noErr;
}

void AESetBringToFrontProc(AEBringToFrontProc proc) { D().bringToFront = proc; }

// Does nothing until a procedure has been set.
void AEBringToFront() {
    if (D().bringToFront != nullptr) D().bringToFront();
}

OSErr AEInteractWithUser(int32_t /*timeOutInTicks*/, NMRec* /*nmReqPtr*/, AEIdleProcPtr /*idleProc*/) {
    // The limits apply only while an event is being handled; outside a handler the program may
    // always interact.
    if (const AppleEvent* event = D().current) {
        // Preset because a failed read leaves it alone: an event without the attribute allows
        // interaction.
        int16_t mode = kAECanInteract;
        AEGetAttributePtr(event, keyInteractLevelAttr, typeShortInteger, nullptr, &mode, sizeof mode, nullptr);
        if (mode == kAENeverInteract) return errAENoUserInteraction;
        // Likewise 0 when the attribute is absent, and such an event passes the level check. Only
        // a nonzero sender is refused, and only at kAEInteractWithSelf.
        int32_t sender = 0;
        AEGetAttributePtr(event, keyOriginalAddressAttr, typeLongInteger, nullptr, &sender, sizeof sender, nullptr);
        if (sender != 0 && D().level == kAEInteractWithSelf) return errAENoUserInteraction;
    }
    // The program is the front process once its frame is brought forward, so there is
    // nothing to wait for.
    AEBringToFront();
    return noErr;
}
