// host/bus/AutomationBus.h
#pragma once
// Automation on the session bus, over the links' connection (LinkBus.h): the program's own
// scriptable object at kAutomationPath on the program's bus name, and calls on the objects
// of other programs, addressed by bus name, object path and interface, with methods called
// and properties read and written by name. What an object offers comes from its
// introspection data, read here into interfaces, members and argument types.
//
// Values cross as BusValue: the bus's basic types, variants unwrapped, and arrays, structs
// and dictionary entries as lists of their parts. Text is UTF-8.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host::bus {

inline constexpr const char* kAutomationPath = "/org/korvan/Application";
inline constexpr const char* kAutomationInterface = "org.korvan.Application1";
// The annotation that carries a member's help string in introspection data.
inline constexpr const char* kHelpStringAnnotation = "org.korvan.HelpString";
// The error of a call that failed with a described exception.
inline constexpr const char* kAutomationExceptionError = "org.korvan.Application1.Error.Exception";

struct BusValue {
    enum Kind : uint8_t { kNone, kBool, kInteger, kReal, kText, kPath, kList, kOther };
    Kind kind = kNone;
    int64_t integer = 0;            // kBool (0 or 1) and kInteger
    double real = 0;                // kReal
    std::string text;               // kText and kPath
    std::vector<BusValue> items;    // kList: an array's elements, a struct's fields
    // The bus signature the value had when read, or is to be sent as; empty when sending
    // takes its natural type.
    std::string signature;
};

// An error reply: its error name and message.
struct BusFailure {
    std::string name;
    std::string text;
};

// --- The program's object -----------------------------------------------------------------------

class AutomationServer {
public:
    virtual ~AutomationServer() = default;
    // A call of `member` on the object: true with the reply's values, or false with the
    // error to reply.
    virtual bool Call(const std::string& member, const std::vector<BusValue>& args, std::vector<BusValue>* results,
                      BusFailure* failure) = 0;
};
// The object is offered while a server is set (null takes it away).
void SetAutomationServer(AutomationServer* server);
AutomationServer* CurrentAutomationServer();
// The object's introspection data: the interface with its methods, argument names and
// help strings.
const char* AutomationIntrospection();

// --- Introspection data -------------------------------------------------------------------------

struct BusArg {
    std::string name;
    std::string type;
    bool out = false;
};

struct BusMember {
    enum Kind : uint8_t { kMethod, kProperty, kSignal };
    Kind kind = kMethod;
    std::string name;
    std::vector<BusArg> args;       // methods and signals
    std::string type;               // properties
    bool readable = false, writable = false;
    std::vector<std::pair<std::string, std::string>> annotations;

    // The value of the first annotation whose name ends with `suffix`; empty when none.
    std::string Annotation(const std::string& suffix) const;
};

struct BusInterface {
    std::string name;
    std::vector<BusMember> members;
};

// Reads introspection data; false when it is not the description of a node.
bool ParseIntrospection(const std::string& xml, std::vector<BusInterface>* interfaces);

// The first complete type of `signature` and its length; 0 when there is none.
size_t FirstTypeLength(const std::string& signature);
// The signature a value takes when none is given.
std::string NaturalSignature(const BusValue& value);

// --- Calls on other programs' objects -------------------------------------------------------------

// Each waits at most `timeoutMs` while serving what else arrives; false with `failure`
// set when the call failed (an error reply, no bus, no answer, or a value that does not
// fit its signature).
bool Introspect(const std::string& busName, const std::string& path, int32_t timeoutMs, std::string* xml,
                BusFailure* failure);
bool CallMember(const std::string& busName, const std::string& path, const std::string& interface,
                const std::string& member, const std::vector<BusValue>& args, int32_t timeoutMs,
                std::vector<BusValue>* results, BusFailure* failure);
bool GetProperty(const std::string& busName, const std::string& path, const std::string& interface,
                 const std::string& name, int32_t timeoutMs, BusValue* value, BusFailure* failure);
bool SetProperty(const std::string& busName, const std::string& path, const std::string& interface,
                 const std::string& name, const BusValue& value, int32_t timeoutMs, BusFailure* failure);

// The values of a message in the bus's wire format (how other programs' arguments and
// replies are read); false when the bytes are no message.
bool ReadMarshalledMessage(const char* bytes, int length, std::vector<BusValue>* values);

}  // namespace host::bus
