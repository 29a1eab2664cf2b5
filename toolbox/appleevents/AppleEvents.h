// toolbox/appleevents/AppleEvents.h
#pragma once
// The Apple Event Manager: descriptors, lists and records, Apple events with their
// parameters and attributes, the handler table and dispatch, and the required events
// (open application, open documents, print documents, quit) that reach the program from
// its command line and from later starts of the program (see AESingleInstance.h).
#include "toolbox/MacTypes.h"

using DescType = OSType;
using AEKeyword = OSType;
using AEEventClass = OSType;
using AEEventID = OSType;

// A descriptor: its type and its data. Lists, records and Apple events keep their items
// in the data handle in a form of this manager's own; read them through the calls below.
struct AEDesc {
    DescType descriptorType;
    Handle dataHandle;
};
using AEDescList = AEDesc;
using AERecord = AEDesc;
using AppleEvent = AEDesc;
using AEAddressDesc = AEDesc;

// Descriptor types.
enum : DescType {
    typeWildCard = '****',
    typeNull = 'null',
    typeAEList = 'list',
    typeAERecord = 'reco',
    typeAppleEvent = 'aevt',
    typeType = 'type',
    typeEnumerated = 'enum',
    typeKeyword = 'keyw',
    typeFSS = 'fss ',
    typeChar = 'TEXT',
    typeShortInteger = 'shor',
    typeLongInteger = 'long',
    typeBoolean = 'bool',
    typeProcessSerialNumber = 'psn ',
};

// Keywords of parameters and attributes.
enum : AEKeyword {
    keyDirectObject = '----',
    keyErrorNumber = 'errn',
    keyEventClassAttr = 'evcl',
    keyEventIDAttr = 'evid',
    keyAddressAttr = 'addr',
    keyReturnIDAttr = 'rtid',
    keyTransactionIDAttr = 'tran',
    keyMissedKeywordAttr = 'miss',
    keyOptionalKeywordAttr = 'optk',
    keyInteractLevelAttr = 'inte',
    keyOriginalAddressAttr = 'from',   // the sending process (typeLongInteger), 0 for the program itself
};

// The required events.
enum : OSType {
    kCoreEventClass = 'aevt',
    kAEOpenApplication = 'oapp',
    kAEOpenDocuments = 'odoc',
    kAEPrintDocuments = 'pdoc',
    kAEQuitApplication = 'quit',
};

enum : OSErr {
    errAECoercionFail = -1700,
    errAEDescNotFound = -1701,
    errAECorruptData = -1702,
    errAEWrongDataType = -1703,
    errAENotAEDesc = -1704,
    errAEBadListItem = -1705,
    errAENewerVersion = -1706,
    errAENotAppleEvent = -1707,
    errAEEventNotHandled = -1708,
    errAEReplyNotValid = -1709,
    errAEUnknownSendMode = -1710,
    errAEWaitCanceled = -1711,
    errAETimeout = -1712,
    errAENoUserInteraction = -1713,
    errAENotASpecialFunction = -1714,
    errAEParamMissed = -1715,
    errAEUnknownAddressType = -1716,
    errAEHandlerNotFound = -1717,
    errAEReplyNotArrived = -1718,
    errAEIllegalIndex = -1719,
};

constexpr int16_t kAutoGenerateReturnID = -1;
constexpr int32_t kAnyTransactionID = 0;

// --- Descriptors ------------------------------------------------------------------------------
OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result);
// Releases the data and leaves the null descriptor.
OSErr AEDisposeDesc(AEDesc* theAEDesc);
OSErr AEDuplicateDesc(const AEDesc* theAEDesc, AEDesc* result);
// Converts to another type: the same data for the same type or typeWildCard, one-item
// lists for typeAEList, whole numbers between 'shor' and 'long', and four-character
// codes among 'type', 'enum' and 'keyw'; errAECoercionFail otherwise.
OSErr AECoerceDesc(const AEDesc* theAEDesc, DescType toType, AEDesc* result);

// --- Lists and records ---------------------------------------------------------------------------
OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord, AEDescList* resultList);
OSErr AECountItems(const AEDescList* theAEDescList, int32_t* theCount);
// index from 1; 0 (or one past the end) appends.
OSErr AEPutPtr(AEDescList* theAEDescList, int32_t index, DescType typeCode, const void* dataPtr, Size dataSize);
OSErr AEPutDesc(AEDescList* theAEDescList, int32_t index, const AEDesc* theAEDesc);
// Copies at most maximumSize bytes of item `index` as desiredType; actualSize is the
// item's whole size.
OSErr AEGetNthPtr(const AEDescList* theAEDescList, int32_t index, DescType desiredType, AEKeyword* theAEKeyword,
                  DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetNthDesc(const AEDescList* theAEDescList, int32_t index, DescType desiredType, AEKeyword* theAEKeyword,
                   AEDesc* result);
OSErr AEDeleteItem(AEDescList* theAEDescList, int32_t index);
OSErr AEPutKeyPtr(AERecord* theAERecord, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                  Size dataSize);
OSErr AEPutKeyDesc(AERecord* theAERecord, AEKeyword theAEKeyword, const AEDesc* theAEDesc);
OSErr AEGetKeyPtr(const AERecord* theAERecord, AEKeyword theAEKeyword, DescType desiredType, DescType* typeCode,
                  void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetKeyDesc(const AERecord* theAERecord, AEKeyword theAEKeyword, DescType desiredType, AEDesc* result);

// --- Apple events ----------------------------------------------------------------------------------
OSErr AECreateAppleEvent(AEEventClass theAEEventClass, AEEventID theAEEventID, const AEAddressDesc* target,
                         int16_t returnID, int32_t transactionID, AppleEvent* result);
OSErr AEPutParamPtr(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                    Size dataSize);
OSErr AEPutParamDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc);
// Reading a parameter marks it as seen; the missed-keyword attribute names the first
// parameter no handler has read.
OSErr AEGetParamPtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                    DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetParamDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType, AEDesc* result);
OSErr AEPutAttributePtr(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                        Size dataSize);
OSErr AEGetAttributePtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                        DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetAttributeDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                         AEDesc* result);

// --- Handlers and dispatch ----------------------------------------------------------------------------
using AEEventHandlerProcPtr = OSErr (*)(const AppleEvent* theAppleEvent, AppleEvent* reply, int32_t handlerRefcon);

// A handler for a class and id; typeWildCard in either matches every value. An exact entry
// is preferred over one with wildcards.
OSErr AEInstallEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerProcPtr handler,
                            int32_t handlerRefcon, Boolean isSysHandler);
OSErr AERemoveEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerProcPtr handler,
                           Boolean isSysHandler);
OSErr AEGetEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerProcPtr* handler,
                        int32_t* handlerRefcon, Boolean isSysHandler);

struct EventRecord;
// Handles the Apple event a high-level event announces: the oldest waiting one whose
// class is the event's message (any, when the message is 0) goes to its handler.
// errAEEventNotHandled when no handler takes it or none waits.
OSErr AEProcessAppleEvent(const EventRecord* theEventRecord);

// The Apple events waiting for AEProcessAppleEvent. Each arrival is announced through the
// poster, which the Event Manager's side installs to post a high-level event (class in the
// message, id in where).
using AEEventPoster = void (*)(AEEventClass eventClass, AEEventID eventID);
void AESetEventPoster(AEEventPoster poster);
// Takes the event (the queue owns it from then on).
void AEQueueAppleEvent(AppleEvent* theAppleEvent);
int32_t AEWaitingEventCount();

// --- Interaction -------------------------------------------------------------------------------------------
using AEInteractAllowed = uint8_t;
enum : AEInteractAllowed {
    kAEInteractWithSelf = 0,
    kAEInteractWithLocal = 1,
    kAEInteractWithAll = 2,
};
// Whether the sender lets the handler ask the user (kept in keyInteractLevelAttr).
enum : uint8_t {
    kAECanInteract = 0,
    kAENeverInteract = 1,
};
OSErr AESetInteractionAllowed(AEInteractAllowed level);
OSErr AEGetInteractionAllowed(AEInteractAllowed* level);

struct NMRec;
struct MacRegion;
using AEIdleProcPtr = Boolean (*)(EventRecord* theEvent, int32_t* sleepTime, MacRegion*** mouseRgn);
// Lets the handler of the current event talk to the user: the program is brought to the
// front (through the hook the host installs). errAENoUserInteraction when the sender
// forbade it, or when the event came from another process and only the program's own
// events may interact.
OSErr AEInteractWithUser(int32_t timeOutInTicks, NMRec* nmReqPtr, AEIdleProcPtr idleProc);
using AEBringToFrontProc = void (*)();
void AESetBringToFrontProc(AEBringToFrontProc proc);
// Brings the program forward with the installed procedure (nothing without one).
void AEBringToFront();
