// runtime/links/AutomationCalls.h
#pragma once
// Block code's automation calls on other programs' objects over the session bus: the
// objects block code holds by number (made from a programmatic identifier, or given back
// as a call's result), the shared argument list it fills one value at a time, the calls
// of methods and property gets and puts by member number, and the typed reading of the
// result and of by-reference arguments. The embed forms (block number and item name) go
// through the embedded objects of the model, which the seam AutomationEmbeds gives.
//
// A programmatic identifier names an object as "bus.name [/object/path [interface]]",
// separated by blanks. Without a path the object is at the bus name with its dots as
// slashes ("org.example.Calc" is at "/org/example/Calc"); without an interface the
// object's first one that is not one of the bus's standard interfaces is taken.
// "Korvan.Application" (and its class identifier) is this program's own object.
#include <cstdint>
#include <string>
#include <vector>

#include "host/bus/AutomationBus.h"
#include "runtime/links/AutomationVariants.h"
#include "toolbox/MacTypes.h"

namespace runtime {

constexpr int32_t kErrNoEmbedItem = 215;       // run-time error: the item is no embedded-object item
constexpr int32_t kErrBadNameArray = 216;      // run-time error: the array given to a name query
constexpr int32_t kDispatchNone = INT32_MIN;   // block code's "no object"
constexpr int32_t kMemberNotFound = -100;      // OLEGetDispID of a name that is not a member
constexpr const char* kKorvanClassID = "{5C0D2A42-9E3B-47F6-B812-6A4F90C3D7E5}";

// --- Objects block code holds -----------------------------------------------------------

// A function description of an object's interface, as the type-information queries read it.
struct FuncDesc {
    int16_t invokeKind = 1;           // 1 method, 2 property get, 4 property put
    int32_t memberID = 0;             // the member's number (DISPID)
    uint16_t returnType = VT_EMPTY;
    std::vector<uint16_t> paramTypes;
    int16_t optionalParams = 0;
};

struct AutomationObject {
    std::string busName, path, interface;
    int32_t refs = 1;
    bool described = false;
    host::bus::BusFailure describeFailure;
    // The interface's methods and properties; member k has the number k + 1.
    std::vector<host::bus::BusMember> members;
    std::vector<FuncDesc> funcs;
};

// Splits a programmatic identifier by the rule above; false when it names nothing.
bool ResolveProgID(const std::string& progID, std::string* busName, std::string* path, std::string* interface);
// A new number for an object (count 1).
int32_t NewAutomationObject(const std::string& busName, const std::string& path, const std::string& interface);
AutomationObject* FindAutomationObject(int32_t dispatch);
// Reads the object's introspection data once; false (with the failure kept) when it cannot.
bool DescribeObject(AutomationObject* object);
// Every object forgotten (the program ends).
void ForgetAutomationObjects();

// --- The embedded objects of the model ------------------------------------------------------------

// One embedded object of the model as block code's automation reaches it.
class EmbeddedAutomation {
public:
    virtual ~EmbeddedAutomation() = default;
    // The object's number for calls (an object of the table above); 0 when it has none.
    virtual int32_t GetDispatch() = 0;
    // Kind 0: the object's number with a new reference that block code gives back; else 0.
    virtual int32_t GetInterface(int32_t kind) = 0;
    // The member number of a name; kMemberNotFound for an empty name or no member.
    virtual int32_t FindDispID(ConstStr255Param name) = 0;
    // The name of member `dispid` (0 to 1000); false when there is none.
    virtual bool GetDispatchName(int32_t dispid, std::string* name) = 0;
    // Inserts an object of `classString` (empty: the user chooses) into the item's place.
    virtual int32_t InsertObjectInDialog(ConstStr255Param classString) = 0;
    virtual void Select(bool select, bool activate) = 0;
};

// What block code's automation asks of the embedded objects. The default knows no
// embedded-object item: a block number naming no block finds nothing, and an item name
// of a block is no embedded-object item (run-time error 215). The program's embedded
// objects install their own.
class AutomationEmbeds {
public:
    virtual ~AutomationEmbeds() = default;
    // The embed of item `item` of block `block` of the active model; none for an empty item.
    virtual EmbeddedAutomation* GetTheEmbed(int32_t block, ConstStr255Param item);
    // Inserts an object into the front worksheet at (h, v) (-1, -1: its place point); 1 inserted.
    virtual int32_t InsertWorksheetObject(ConstStr255Param classString, int32_t h, int32_t v);
    // The user's choice of a class in the insert-object dialog; false when cancelled. The
    // default is the program's: objects are embedded from files only (the system's object
    // classes are COM's), so there is no class to offer: a beep, and nothing chosen.
    virtual bool ChooseObjectClass(std::string* classIdentifier);
};
AutomationEmbeds& TheAutomationEmbeds();
void SetAutomationEmbeds(AutomationEmbeds& embeds);
void ResetAutomationEmbeds();

extern uint8_t gUserGotInterface;

// --- The calls ---------------------------------------------------------------------------------------

int32_t EmbedInvoke(int32_t dispatch, int32_t block, ConstStr255Param item, int32_t dispid, int32_t flags);
int32_t KorvanInvoke(int32_t dispatch, int32_t dispid, int32_t flags);
// The message box of a failed call that has no error number.
void ShowException(const char* name, HRESULT32 code, HRESULT32 statusCode, const std::string& description);
// The pending arguments (for tests): how many, and how many named.
int32_t PendingArgumentCount();

// Slot functions.
int32_t OLEGetInterface(int32_t block, const unsigned char* item, int32_t kind);                  // 1428
int32_t OLERelease(int32_t dispatch);                                                            // 1429
int32_t OLEAddRef(int32_t dispatch);                                                             // 1505
int32_t OLECreateObject(const unsigned char* progID);                                            // 1520
unsigned char* OLEGetGUID(unsigned char* result);                                                // 1448
int32_t OLEInsertObject(int32_t block, const unsigned char* item, const unsigned char* classString, int32_t h,
                        int32_t v);                                                              // 1449
int32_t OLEActivate(int32_t block, const unsigned char* item);                                   // 1458
int32_t OLEDeactivate(int32_t block, const unsigned char* item);                                 // 1459
int32_t OLEStringParam(const unsigned char* text);                                               // 1446
int32_t OLELongParam(int32_t value);                                                             // 1435
int32_t OLERealParam(double value);                                                              // 1436
int32_t OLEDispatchParam(int32_t dispatch);                                                      // 1534
int32_t OLEVariantParam(const unsigned char* text);                                              // 1510
int32_t OLESetNamedParam(int32_t dispid);                                                        // 1567
int32_t OLEInvoke(int32_t block, const unsigned char* item, int32_t dispid);                     // 1434
int32_t OLEPropertyGet(int32_t block, const unsigned char* item, int32_t dispid);                // 1491
int32_t OLEPropertyPut(int32_t block, const unsigned char* item, int32_t dispid);                // 1490
int32_t OLEDispatchInvoke(int32_t dispatch, int32_t dispid);                                     // 1498
int32_t OLEDispatchPropertyGet(int32_t dispatch, int32_t dispid);                                // 1500
int32_t OLEDispatchPropertyPut(int32_t dispatch, int32_t dispid);                                // 1499
int32_t OLELongResult();                                                                         // 1438
double OLERealResult();                                                                          // 1439
unsigned char* OLEStringResult(unsigned char* result);                                           // 1447
int32_t OLEDispatchResult();                                                                     // 1502
unsigned char* OLEVariantResult(unsigned char* result, int32_t position);                        // 1509

}  // namespace runtime
