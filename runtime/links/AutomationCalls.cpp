// runtime/links/AutomationCalls.cpp
#include "runtime/links/AutomationCalls.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "blockcall/RuntimeErrorHook.h"
#include "host/bus/LinkBus.h"
#include "model/blocks/BlockCallState.h"
#include "runtime/links/AdviseSlots.h"
#include "runtime/links/DDELinks.h"
#include "shell/ErrorAlert.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/text/MacRoman.h"

namespace runtime {

// Lets block code call objects on D-Bus in the manner of Automation calls. Objects are kept under
// numbers in sObjects; the parameter calls fill one shared argument list, an invoke or property
// call sends it through EmbedInvoke, KorvanInvoke and Invoke, and the result calls then read
// theReturnVariant or the by-reference slots. So the order is parameters, call, results, and
// callers share that state. DescribeObject numbers an object's members from its introspection,
// read when first needed. A failure becomes a code that KorvanInvoke reports to the user and
// returns.
uint8_t gUserGotInterface = 0;

namespace {

constexpr int32_t kFirstObject = 0x10000;   // clear of 1 to 31, which answer -2
// With this step the numbers run 0x10000, 0x10010, 0x10020 and so on.
constexpr int32_t kObjectStep = 0x10;
constexpr int32_t kCallTimeOut = 30000;      // a call waits for its object at most this long
// By-reference arguments must be among the first ten appended, as a slot has the same index as its
// argument.
constexpr int kPassedSlots = 10;
constexpr int16_t kDispatchMethod = 1, kDispatchGet = 2, kDispatchPut = 4;
// In Automation the new value of a property put is a named argument with this number. PropertyPut
// enters it; the put branch of Invoke does not read it.
constexpr int32_t kDispidPropertyPut = -3;

// --- Objects ------------------------------------------------------------------------------------------

std::map<int32_t, AutomationObject> sObjects;
int32_t sNextObject = kFirstObject;

// The first byte is the length, so the text may hold zero bytes and needs no terminator. The bytes
// stay Mac Roman; null gives an empty string.
std::string AutomationCallsMac(ConstStr255Param p) {
    return p == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// p must have room for 256 bytes. A longer text is cut: 300 characters are stored as length 255
// and the first 255 of them.
unsigned char* ToP(const std::string& mac, unsigned char* p) {
    const size_t n = std::min<size_t>(mac.size(), 255);
    p[0] = static_cast<unsigned char>(n);
    std::memcpy(p + 1, mac.data(), n);
    return p;
}

// Tests for a prefix, with the closing dot: "org.freedesktop.DBus.Properties" is standard, while
// "org.freedesktop.DBus", the bus's own interface, is not and can still be chosen by
// DescribeObject.
bool IsStandardInterface(const std::string& name) { return name.rfind("org.freedesktop.DBus.", 0) == 0; }

// Handed to VariantFromBus, which thereby gives an object found in a result its own number. The
// interface is left empty, so DescribeObject picks one at the object's first use.
int32_t MakeObjectOf(const std::string& busName, const std::string& path) {
    return NewAutomationObject(busName, path, "");
}

// --- The shared argument list -----------------------------------------------------------------------

struct DispParams {
    // Block code appends the last argument first. For f(a, b, c) the elements are c, b, a.
    std::vector<Variant> args;       // element 0 is the last argument
    // named[i] belongs to args[i], so the named arguments must be appended before the positional
    // ones.
    std::vector<int32_t> named;      // the numbers of the first args, in order
};
DispParams theDispParam;
// Outlives ClearArguments, so that the result calls can still convert it once the call is over. A
// put and a method without results set it to an empty variant.
Variant theReturnVariant;
Variant thePassedVariant[kPassedSlots];

// Empties only the list and its names. The by-reference slots keep their values, because
// OLEVariantResult reads them after EmbedInvoke has cleared the arguments.
void ClearArguments() {
    theDispParam.args.clear();
    theDispParam.named.clear();
}

void Append(const Variant& v) { theDispParam.args.push_back(v); }

// The value an argument passes: a by-reference one its slot's.
const Variant& ValueOf(const Variant& arg) {
    // A slot number outside the table is not followed; the argument then stands for itself.
    if ((arg.vt & VT_BYREF) != 0 && arg.slot >= 0 && arg.slot < kPassedSlots) return thePassedVariant[arg.slot];
    return arg;
}

// The failure codes the error alert reports with a number of its own (string list 300);
// 0 where that number holds another message in the list, so the text here is shown.
struct InvokeError {
    HRESULT32 code;
    int16_t number;
    const char* text;
};
// Codes missing here, DISP_E_EXCEPTION among them, fall through to ShowException in KorvanInvoke.
// An entry with number 0 must carry a text.
constexpr InvokeError kInvokeErrors[] = {
    {DISP_E_BADPARAMCOUNT, 0, "The object's member was called with the wrong number of arguments."},
    {DISP_E_TYPEMISMATCH, 0, "An argument of the call does not have the type the object's member takes."},
    {DISP_E_UNKNOWNNAME, 253, nullptr},
    {DISP_E_PARAMNOTFOUND, 254, nullptr},
    {DISP_E_MEMBERNOTFOUND, 255, nullptr},
    {DISP_E_UNKNOWNINTERFACE, 256, nullptr},
    {DISP_E_BADVARTYPE, 257, nullptr},
    {RPC_E_DISCONNECTED, 258, nullptr},
};

// A bus error as the failure code of a call; DISP_E_EXCEPTION for the object's own errors.
HRESULT32 CodeOfFailure(const host::bus::BusFailure& f) {
    const std::string& n = f.name;
    // A write refused as read-only counts as a missing member, the same answer Invoke gives when
    // the description already says that the property is not writable.
    if (n == "org.freedesktop.DBus.Error.UnknownMethod" || n == "org.freedesktop.DBus.Error.UnknownProperty" ||
        n == "org.freedesktop.DBus.Error.PropertyReadOnly" || n == "org.freedesktop.DBus.Error.UnknownObject")
        return DISP_E_MEMBERNOTFOUND;
    if (n == "org.freedesktop.DBus.Error.UnknownInterface") return DISP_E_UNKNOWNINTERFACE;
    if (n == "org.freedesktop.DBus.Error.InvalidArgs" || n == "org.freedesktop.DBus.Error.InvalidSignature")
        return DISP_E_TYPEMISMATCH;
    // The object is gone, did not answer in time or could not be started: to the caller these are
    // one case, a lost connection.
    if (n == "org.freedesktop.DBus.Error.ServiceUnknown" || n == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
        n == "org.freedesktop.DBus.Error.Disconnected" || n == "org.freedesktop.DBus.Error.NoReply" ||
        n == "org.freedesktop.DBus.Error.Timeout" || n == "org.freedesktop.DBus.Error.TimedOut" ||
        n == "org.freedesktop.DBus.Error.NoServer" || n == "org.freedesktop.DBus.Error.SpawnExecFailed" ||
        n == "org.freedesktop.DBus.Error.SpawnChildExited")
        return RPC_E_DISCONNECTED;
    return DISP_E_EXCEPTION;
}

// Filled when the bus call itself fails, not when Invoke rejects the arguments beforehand.
// KorvanInvoke shows it only for a code that has no entry in kInvokeErrors.
struct ExceptionRecord {
    HRESULT32 statusCode = 0;
    std::string description;   // Mac Roman
};

// The call on the object over the bus. Arguments are the pending list; the result goes to
// theReturnVariant and by-reference arguments get the object's out values of their names.
HRESULT32 Invoke(AutomationObject* object, int32_t dispid, int32_t flags, ExceptionRecord* ex) {
    if (!DescribeObject(object)) {
        // A lost connection keeps its own code, so that the user is told of that and not of a
        // missing member.
        const HRESULT32 code = CodeOfFailure(object->describeFailure);
        // An object that does not describe itself has no members to number.
        return code == RPC_E_DISCONNECTED ? code : DISP_E_MEMBERNOTFOUND;
    }
    // Member numbers count from 1, as DescribeObject hands them out: number 1 is members[0].
    if (dispid < 1 || dispid > static_cast<int32_t>(object->members.size())) return DISP_E_MEMBERNOTFOUND;
    const host::bus::BusMember& member = object->members[static_cast<size_t>(dispid - 1)];
    const std::vector<Variant>& args = theDispParam.args;
    const std::vector<int32_t>& named = theDispParam.named;
    host::bus::BusFailure failure;

    // Put is tested first and returns in every case, so a put can never call a method. The names
    // list plays no part here.
    if ((flags & kDispatchPut) != 0) {
        if (member.kind != host::bus::BusMember::kProperty || !member.writable) return DISP_E_MEMBERNOTFOUND;
        // Bus properties take no indexes: the value alone.
        if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
        host::bus::BusValue value;
        if (!VariantToBus(ValueOf(args[0]), member.type, &value)) return DISP_E_TYPEMISMATCH;
        if (!host::bus::SetProperty(object->busName, object->path, object->interface, member.name, value,
                                    kCallTimeOut, &failure)) {
            ex->description = Utf8ToMacRoman(failure.text + " (" + failure.name + ")");
            ex->statusCode = E_FAIL32;
            return CodeOfFailure(failure);
        }
        theReturnVariant = Variant{};
        return kS_OK;
    }
    if (member.kind == host::bus::BusMember::kProperty) {
        // OLEInvoke passes the method flag alone and so cannot read a property; the property-get
        // calls pass both flags and can.
        if ((flags & kDispatchGet) == 0 || !member.readable) return DISP_E_MEMBERNOTFOUND;
        if (!args.empty()) return DISP_E_BADPARAMCOUNT;
        host::bus::BusValue value;
        if (!host::bus::GetProperty(object->busName, object->path, object->interface, member.name, kCallTimeOut,
                                    &value, &failure)) {
            ex->description = Utf8ToMacRoman(failure.text + " (" + failure.name + ")");
            ex->statusCode = E_FAIL32;
            return CodeOfFailure(failure);
        }
        theReturnVariant = VariantFromBus(value, object->busName, MakeObjectOf);
        return kS_OK;
    }

    // A method: the arguments in the member's order, named ones at their positions.
    std::vector<const host::bus::BusArg*> ins, outs;
    // The list holds only what is sent. Out arguments are set apart here and matched with the
    // results after the call.
    for (const host::bus::BusArg& a : member.args) (a.out ? outs : ins).push_back(&a);
    // Bus methods have no optional arguments, so the count must fit exactly. A by-reference
    // argument counts as one that is sent.
    if (args.size() != ins.size()) return DISP_E_BADPARAMCOUNT;
    // sourceOf[p] is the index in args of the value for input p, or -1 while none is assigned.
    std::vector<int> sourceOf(ins.size(), -1);
    for (size_t i = 0; i < named.size() && i < args.size(); ++i) {
        // A name is the input's position counted from 0. A position out of range or named twice is
        // refused, since a value would otherwise be lost.
        const int32_t position = named[i];
        if (position < 0 || position >= static_cast<int32_t>(ins.size()) || sourceOf[static_cast<size_t>(position)] >= 0)
            return DISP_E_PARAMNOTFOUND;
        sourceOf[static_cast<size_t>(position)] = static_cast<int>(i);
    }
    // The positional ones are appended last first: the last element is the first argument.
    int next = static_cast<int>(args.size()) - 1;
    // Fills the inputs left free by names. For f(a, b, c) with args c, b, a and named {2}: c took
    // input 2 from element 0, next starts at 2, so input 0 gets element 2 (a) and input 1 gets
    // element 1 (b).
    for (size_t p = 0; p < ins.size(); ++p) {
        if (sourceOf[p] >= 0) continue;
        // Elements below named.size() belong to named arguments and must not be used a second time
        // as positional ones.
        if (next < static_cast<int>(named.size())) return DISP_E_PARAMNOTFOUND;
        sourceOf[p] = next--;
    }
    // All values are converted before anything is sent, so a type that does not fit is found
    // before the object has done any work.
    std::vector<host::bus::BusValue> sent(ins.size());
    for (size_t p = 0; p < ins.size(); ++p)
        if (!VariantToBus(ValueOf(args[static_cast<size_t>(sourceOf[p])]), ins[p]->type, &sent[p]))
            return DISP_E_TYPEMISMATCH;
    std::vector<host::bus::BusValue> results;
    if (!host::bus::CallMember(object->busName, object->path, object->interface, member.name, sent, kCallTimeOut,
                               &results, &failure)) {
        ex->description = Utf8ToMacRoman(failure.text + " (" + failure.name + ")");
        ex->statusCode = E_FAIL32;
        return CodeOfFailure(failure);
    }
    // Out values named as a by-reference argument go back into its slot; the first other
    // one is the result.
    theReturnVariant = Variant{};
    bool haveResult = false;
    for (size_t o = 0; o < results.size(); ++o) {
        // A result beyond the declared out arguments has no name. It can match no slot and can
        // only become the return value.
        const std::string name = o < outs.size() ? outs[o]->name : std::string();
        bool taken = false;
        for (size_t p = 0; p < ins.size() && !name.empty(); ++p) {
            const Variant& arg = args[static_cast<size_t>(sourceOf[p])];
            // For a method with input "text" and outputs "text" and "count", a by-reference "text"
            // gets the first output back in its slot, and "count" becomes the return value.
            if ((arg.vt & VT_BYREF) != 0 && ins[p]->name == name && arg.slot >= 0 && arg.slot < kPassedSlots) {
                thePassedVariant[arg.slot] = VariantFromBus(results[o], object->busName, MakeObjectOf);
                taken = true;
            }
        }
        // Further unmatched results are dropped, as there is one return variant.
        if (!taken && !haveResult) {
            // Storing a new object in sObjects here leaves `object` and `member` valid: inserting
            // into a std::map does not move its other entries.
            theReturnVariant = VariantFromBus(results[o], object->busName, MakeObjectOf);
            haveResult = true;
        }
    }
    return kS_OK;
}

// A string result into block code's length-prefixed string, cut at 255 characters.
unsigned char* StringOut(const Variant& v, unsigned char* result) {
    // Set first, so that a value with no text form gives an empty string.
    result[0] = 0;
    Variant text;
    if (ChangeType(v, VT_BSTR, &text)) ToP(text.text, result);
    return result;
}

AutomationEmbeds sNoEmbeds;
AutomationEmbeds* sEmbeds = &sNoEmbeds;

}  // namespace

// --- Objects ------------------------------------------------------------------------------------------

bool ResolveProgID(const std::string& progID, std::string* busName, std::string* path, std::string* interface) {
    // Splits at blanks and tabs into one to three words: bus name, object path, interface. With
    // the bus name alone the path is derived from it: "org.example.My-App" gives
    // "/org/example/My_App", since a bus path may not hold a hyphen. An interface left empty is
    // chosen later by DescribeObject. The outputs may be written even when the answer is false.
    std::vector<std::string> words;
    size_t at = 0;
    while (at < progID.size()) {
        while (at < progID.size() && (progID[at] == ' ' || progID[at] == '\t')) ++at;
        size_t end = at;
        while (end < progID.size() && progID[end] != ' ' && progID[end] != '\t') ++end;
        if (end > at) words.push_back(progID.substr(at, end - at));
        at = end;
    }
    if (words.empty() || words.size() > 3) return false;
    if (words.size() == 1 && (words[0] == "Korvan.Application" || words[0] == kKorvanClassID)) {
        *busName = host::bus::BusNameOf("Korvan");
        *path = host::bus::kAutomationPath;
        *interface = host::bus::kAutomationInterface;
        return true;
    }
    *busName = words[0];
    if (words.size() >= 2) {
        *path = words[1];
    } else {
        *path = "/" + words[0];
        for (char& c : *path)
            if (c == '.') c = '/';
            else if (c == '-') c = '_';
    }
    *interface = words.size() == 3 ? words[2] : std::string();
    return !busName->empty() && (*path)[0] == '/';
}

// Only makes the entry; the bus is not asked whether the object exists. OLECreateObject therefore
// describes it at once.
int32_t NewAutomationObject(const std::string& busName, const std::string& path, const std::string& interface) {
    const int32_t id = sNextObject;
    sNextObject += kObjectStep;
    if (sNextObject <= 0) sNextObject = kFirstObject;   // numbers stay positive
    AutomationObject o;
    o.busName = busName;
    o.path = path;
    o.interface = interface;
    sObjects[id] = o;
    return id;
}

// The pointer stays good until the entry is erased by OLERelease, a failed OLECreateObject or
// ForgetAutomationObjects.
AutomationObject* FindAutomationObject(int32_t dispatch) {
    auto found = sObjects.find(dispatch);
    return found == sObjects.end() ? nullptr : &found->second;
}

bool DescribeObject(AutomationObject* object) {
    // An object is described once, so its member numbers stay the same for as long as its entry
    // lives. After a failure the flag stays false and the next call asks again.
    if (object->described) return true;
    std::string xml;
    std::vector<host::bus::BusInterface> interfaces;
    object->describeFailure = {};
    if (!host::bus::Introspect(object->busName, object->path, kCallTimeOut, &xml, &object->describeFailure))
        return false;
    if (!host::bus::ParseIntrospection(xml, &interfaces)) {
        object->describeFailure = {"org.freedesktop.DBus.Error.InvalidSignature",
                                   "The object's description could not be read."};
        return false;
    }
    const host::bus::BusInterface* chosen = nullptr;
    for (const host::bus::BusInterface& i : interfaces) {
        // With no interface given, the first one that is not standard is taken; otherwise the name
        // must match exactly. If none fits, the object counts as described but has no members, and
        // any member number fails.
        if (object->interface.empty() ? !IsStandardInterface(i.name) : i.name == object->interface) {
            chosen = &i;
            break;
        }
    }
    object->members.clear();
    object->funcs.clear();
    if (chosen != nullptr) {
        object->interface = chosen->name;
        // Signals cannot be called and get no number, so numbers follow the order of methods and
        // properties alone.
        for (const host::bus::BusMember& m : chosen->members)
            if (m.kind != host::bus::BusMember::kSignal) object->members.push_back(m);
    }
    for (size_t k = 0; k < object->members.size(); ++k) {
        const host::bus::BusMember& m = object->members[k];
        const int32_t id = static_cast<int32_t>(k + 1);
        if (m.kind == host::bus::BusMember::kMethod) {
            FuncDesc f;
            f.invokeKind = kDispatchMethod;
            f.memberID = id;
            for (const host::bus::BusArg& a : m.args) {
                // The first out argument gives the return type: inputs i and s with outputs b and
                // d make two parameter types and the return type of b.
                if (!a.out) f.paramTypes.push_back(VarTypeOfSignature(a.type));
                else if (f.returnType == VT_EMPTY) f.returnType = VarTypeOfSignature(a.type);
            }
            object->funcs.push_back(f);
        } else {
            // A property that can be read and written gets two entries with the same member
            // number, told apart by invokeKind.
            if (m.readable) object->funcs.push_back(FuncDesc{kDispatchGet, id, VarTypeOfSignature(m.type), {}, 0});
            if (m.writable)
                object->funcs.push_back(FuncDesc{kDispatchPut, id, VT_EMPTY, {VarTypeOfSignature(m.type)}, 0});
        }
    }
    object->described = true;
    return true;
}

void ForgetAutomationObjects() {
    // sNextObject is not reset, so a number handed out earlier is not at once taken by a new
    // object.
    sObjects.clear();
    ClearArguments();
    theReturnVariant = Variant{};
    for (Variant& v : thePassedVariant) v = Variant{};
}

// --- Embedded objects ------------------------------------------------------------------------------

EmbeddedAutomation* AutomationEmbeds::GetTheEmbed(int32_t block, ConstStr255Param item) {
    // A blank item is no error: calls by object number pass a null item, and must get past here
    // without a message.
    if (item == nullptr || item[0] == 0) return nullptr;
    // Blocks count from 0 here. The runtime error is raised only for a block that exists;
    // otherwise the answer is a silent null.
    if (LinkedBlock(gActiveModelWorkSht, block, false) == nullptr) return nullptr;
    RaiseRuntimeError(kErrNoEmbedItem);
    return nullptr;
}

int32_t AutomationEmbeds::InsertWorksheetObject(ConstStr255Param, int32_t, int32_t) { return 0; }

bool AutomationEmbeds::ChooseObjectClass(std::string*) {
    SysBeep(1);
    return false;
}

AutomationEmbeds& TheAutomationEmbeds() { return *sEmbeds; }
// Keeps the address, not a copy: embeds must live until ResetAutomationEmbeds or another set
// replaces it.
void SetAutomationEmbeds(AutomationEmbeds& embeds) { sEmbeds = &embeds; }
void ResetAutomationEmbeds() { sEmbeds = &sNoEmbeds; }

// --- Calls ----------------------------------------------------------------------------------------------

void ShowException(const char* name, HRESULT32 code, HRESULT32 statusCode, const std::string& description) {
    char text[512];
    switch (code) {
    case DISP_E_NONAMEDARGS:
        std::snprintf(text, sizeof text, "%s: Object implementation does not support named arguments.", name);
        break;
    case DISP_E_EXCEPTION: {
        // The description is printed behind this prefix, from position n, and cut to what remains
        // of the buffer.
        const int n = std::snprintf(text, sizeof text, "%s: Error %X: ", name, static_cast<unsigned>(statusCode));
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%s",
                      description.empty() ? "<<No Description>>" : description.c_str());
        break;
    }
    case DISP_E_OVERFLOW:
        std::snprintf(text, sizeof text, "%s: Overflow while coercing argument values.", name);
        break;
    case DISP_E_UNKNOWNLCID: std::snprintf(text, sizeof text, "%s: The locale ID is unknown.", name); break;
    case DISP_E_PARAMNOTOPTIONAL: std::snprintf(text, sizeof text, "%s: Missing a required parameter.", name); break;
    default: std::snprintf(text, sizeof text, "%s: Unknown error occured.", name); break;
    }
    ShowLinkMessageBox("Korvan", text);
}

int32_t KorvanInvoke(int32_t dispatch, int32_t dispid, int32_t flags) {
    if (dispatch == 0) return -1;
    AutomationObject* object = FindAutomationObject(dispatch);
    ExceptionRecord ex;
    // A number block code no longer holds is an object gone.
    const HRESULT32 code = object == nullptr ? RPC_E_DISCONNECTED : Invoke(object, dispid, flags, &ex);
    if (code == kS_OK) return 0;
    for (const InvokeError& e : kInvokeErrors) {
        if (e.code != code) continue;
        Str255 text;
        if (e.text != nullptr) ToP(e.text, text);
        error(e.number, e.text != nullptr ? text : nullptr, false);
        return code;
    }
    ShowException("invoke", code, ex.statusCode, ex.description);
    return code;
}

// The common way of all calls. An embedded object found for the item takes the place of the number
// passed in. With neither, nothing is called and the answer is 0. Once past the check for -2, the
// arguments are used up whether or not the call succeeds.
int32_t EmbedInvoke(int32_t dispatch, int32_t block, ConstStr255Param item, int32_t dispid, int32_t flags) {
    if ((dispatch >= 1 && dispatch <= 31) || dispatch == kDispatchNone) return -2;
    EmbeddedAutomation* embed = TheAutomationEmbeds().GetTheEmbed(block, item);
    if (embed != nullptr) dispatch = embed->GetDispatch();
    int32_t answer = 0;
    if (embed != nullptr || dispatch != 0) answer = KorvanInvoke(dispatch, dispid, flags);
    ClearArguments();
    return answer;
}

int32_t PendingArgumentCount() { return static_cast<int32_t>(theDispParam.args.size()); }

int32_t OLEGetInterface(int32_t block, const unsigned char* item, int32_t kind) {
    EmbeddedAutomation* embed = TheAutomationEmbeds().GetTheEmbed(block, item);
    if (embed == nullptr) return 0;
    // Set only when an embedded object was found, and before it is asked, so it does not tell
    // whether an interface came back.
    gUserGotInterface = 1;
    return embed->GetInterface(kind);
}

int32_t OLERelease(int32_t dispatch) {
    if (dispatch == 0) return 0;
    AutomationObject* object = FindAutomationObject(dispatch);
    if (object == nullptr) return 0;
    // Kept in a local because the erase below destroys the object that holds the count. After that
    // the number finds nothing, and a call on it reports a lost connection.
    const int32_t count = --object->refs;
    if (count <= 0) sObjects.erase(dispatch);
    return std::max(count, 0);
}

int32_t OLEAddRef(int32_t dispatch) {
    if (dispatch == 0) return 0;
    AutomationObject* object = FindAutomationObject(dispatch);
    return object == nullptr ? 0 : ++object->refs;
}

int32_t OLECreateObject(const unsigned char* progID) {
    std::string busName, path, interface;
    host::bus::BusFailure failure;
    std::string why;
    if (!ResolveProgID(MacRomanToUtf8(AutomationCallsMac(progID)), &busName, &path, &interface)) {
        why = "\"" + AutomationCallsMac(progID) + "\" names no object: a bus name, then an object path and an interface may follow.";
    } else {
        // Reaches a running object, or has the bus start the program that registered the name.
        const int32_t id = NewAutomationObject(busName, path, interface);
        if (DescribeObject(FindAutomationObject(id))) return id;
        // Copied before the erase, which destroys the entry together with its failure record.
        failure = FindAutomationObject(id)->describeFailure;
        sObjects.erase(id);
        why = Utf8ToMacRoman(failure.text.empty() ? failure.name : failure.text);
    }
    ShowLinkMessageBox("OleTest", "Create Instance Not Successful");
    ShowLinkMessageBox("Error", why);
    return 0;
}

unsigned char* OLEGetGUID(unsigned char* result) {
    result[0] = 0;
    std::string chosen;
    if (TheAutomationEmbeds().ChooseObjectClass(&chosen)) ToP(chosen, result);
    return result;
}

int32_t OLEInsertObject(int32_t block, const unsigned char* item, const unsigned char* classString, int32_t h,
                        int32_t v) {
    // A blank item means the worksheet of the active model; a named one means an item in the
    // block's dialog, and then the position h, v is not used.
    if (item == nullptr || item[0] == 0) {
        if (gActiveModelWorkSht == nullptr) return 0;
        return TheAutomationEmbeds().InsertWorksheetObject(classString, h, v);
    }
    EmbeddedAutomation* embed = TheAutomationEmbeds().GetTheEmbed(block, item);
    return embed == nullptr ? 0 : embed->InsertObjectInDialog(classString);
}

int32_t OLEActivate(int32_t block, const unsigned char* item) {
    if (EmbeddedAutomation* embed = TheAutomationEmbeds().GetTheEmbed(block, item)) embed->Select(true, true);
    return 0;
}

int32_t OLEDeactivate(int32_t block, const unsigned char* item) {
    if (EmbeddedAutomation* embed = TheAutomationEmbeds().GetTheEmbed(block, item)) embed->Select(false, true);
    return 0;
}

int32_t OLEStringParam(const unsigned char* text) {
    Append(MakeText(AutomationCallsMac(text)));
    return 0;
}

int32_t OLELongParam(int32_t value) {
    Append(MakeLong(value));
    return 0;
}

int32_t OLERealParam(double value) {
    Append(MakeReal(value));
    return 0;
}

int32_t OLEDispatchParam(int32_t dispatch) {
    Variant v;
    v.vt = VT_DISPATCH;
    v.dispatch = dispatch;
    Append(v);
    return 0;
}

// The slot is the argument's index in the whole list, not among by-reference ones. After one
// OLEStringParam, k is 1, and OLEVariantResult reads the value back at position 2. An eleventh
// argument gets -1 and is not appended.
int32_t OLEVariantParam(const unsigned char* text) {
    const size_t k = theDispParam.args.size();
    if (k >= static_cast<size_t>(kPassedSlots)) return -1;
    thePassedVariant[k] = MakeText(AutomationCallsMac(text));
    Variant v;
    v.vt = VT_BYREF | VT_VARIANT;
    v.slot = static_cast<int32_t>(k);
    Append(v);
    return 0;
}

// Names the argument with the same index in the list: the first call goes with the first one
// appended.
int32_t OLESetNamedParam(int32_t dispid) {
    theDispParam.named.push_back(dispid);
    return 0;
}

int32_t OLEInvoke(int32_t block, const unsigned char* item, int32_t dispid) {
    return EmbedInvoke(0, block, item, dispid, kDispatchMethod);
}

int32_t OLEPropertyGet(int32_t block, const unsigned char* item, int32_t dispid) {
    // Both flags let one call read a property or run a method that returns a value, so block code
    // need not know which the member is.
    return EmbedInvoke(0, block, item, dispid, kDispatchMethod | kDispatchGet);
}

namespace {
int32_t PropertyPut(int32_t dispatch, int32_t block, const unsigned char* item, int32_t dispid) {
    // A put without a value is refused before the object is looked up.
    if (theDispParam.args.empty()) return -3;
    // Replaces whatever names were set before, since a put has exactly one value.
    theDispParam.named.assign(1, kDispidPropertyPut);
    return EmbedInvoke(dispatch, block, item, dispid, kDispatchPut);
}
}  // namespace

int32_t OLEPropertyPut(int32_t block, const unsigned char* item, int32_t dispid) {
    return PropertyPut(0, block, item, dispid);
}

int32_t OLEDispatchInvoke(int32_t dispatch, int32_t dispid) {
    return EmbedInvoke(dispatch, 0, nullptr, dispid, kDispatchMethod);
}

int32_t OLEDispatchPropertyGet(int32_t dispatch, int32_t dispid) {
    return EmbedInvoke(dispatch, 0, nullptr, dispid, kDispatchMethod | kDispatchGet);
}

int32_t OLEDispatchPropertyPut(int32_t dispatch, int32_t dispid) { return PropertyPut(dispatch, 0, nullptr, dispid); }

// A result that cannot be converted gives 0, the same as a true 0. The other result calls likewise
// answer 0 or an empty string.
int32_t OLELongResult() {
    Variant v;
    return ChangeType(theReturnVariant, VT_I4, &v) ? static_cast<int32_t>(v.integer) : 0;
}

double OLERealResult() {
    Variant v;
    return ChangeType(theReturnVariant, VT_R8, &v) ? v.real : 0.0;
}

unsigned char* OLEStringResult(unsigned char* result) { return StringOut(theReturnVariant, result); }

int32_t OLEDispatchResult() {
    Variant v;
    return ChangeType(theReturnVariant, VT_DISPATCH, &v) ? v.dispatch : 0;
}

// Positions count from 1 in the order the arguments were appended, so position 1 is the call's
// last argument. Out of range gives an empty string.
unsigned char* OLEVariantResult(unsigned char* result, int32_t position) {
    result[0] = 0;
    if (position < 1 || position > kPassedSlots) return result;
    return StringOut(thePassedVariant[position - 1], result);
}

}  // namespace runtime
