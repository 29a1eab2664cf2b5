// runtime/links/TypeInfoQueries.cpp
#include "runtime/links/TypeInfoQueries.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "blockcall/RuntimeErrorHook.h"
#include "runtime/arrays/DynamicArrays.h"
#include "runtime/links/AutomationCalls.h"
#include "runtime/links/DDELinks.h"
#include "toolbox/text/MacRoman.h"

namespace runtime {

namespace {

// Answers block code's questions about the interface of an automation object: its functions, help
// contexts, documentation and parameter names. Most queries come in two forms that share one
// worker: the embed form passes dispatch 0 with a block and item, the dispatch form passes a
// dispatch without them. TypeInfoOf turns either into a described object, so the dispatch forms
// must catch 0 themselves before it is taken for an embed. Texts go back through the caller's
// dynamic array as length-prefixed strings in elements of fixed size, with the element count as
// the answer.
constexpr int kMaxNames = 20;
// One length byte and the characters fill an element exactly: 1 + 255 = 256 here, 1 + 31 = 32 for
// names.
constexpr int32_t kDocElementBytes = 256, kDocElementChars = 255;
constexpr int32_t kNameElementBytes = 32, kNameElementChars = 31;
// Answers a bad function index or selector, and so differs from the 0 given when there is no type
// information.
constexpr int32_t kNoFuncInfo = -2;

std::string sDocString;   // the text of the last documentation query

// The object whose interface a query reads: the embed's for dispatch 0, else the object
// block code holds; null when there is no type information (after the message box when
// the object could not describe itself).
AutomationObject* TypeInfoOf(int32_t dispatch, int32_t block, const unsigned char* item) {
    if (dispatch == kDispatchNone) return nullptr;
    // The embed's own dispatch replaces the 0; an embed that has none yet ends the query without a
    // message.
    if (dispatch == 0) {
        EmbeddedAutomation* embed = TheAutomationEmbeds().GetTheEmbed(block, item);
        if (embed == nullptr) return nullptr;
        dispatch = embed->GetDispatch();
        if (dispatch == 0) return nullptr;
    }
    AutomationObject* object = FindAutomationObject(dispatch);
    if (object == nullptr) return nullptr;
    // The description has to succeed before the members are read. The failure text comes from the
    // bus in UTF-8 and the box takes Mac Roman; without a text the failure's name is shown.
    if (!DescribeObject(object)) {
        const host::bus::BusFailure& f = object->describeFailure;
        ShowLinkMessageBox("Error", Utf8ToMacRoman(f.text.empty() ? f.name : f.text));
        return nullptr;
    }
    // An object described with no members is treated like a missing one, so callers need only the
    // null test.
    return object->members.empty() ? nullptr : object;
}

// Dispids count from 1 in member order: dispid 1 is members[0], and with 5 members 0 and 6 both
// give null. The pointer leads into the object's own list and must not be kept past a change to
// it.
const host::bus::BusMember* MemberOf(const AutomationObject* object, int32_t dispid) {
    if (dispid < 1 || dispid > static_cast<int32_t>(object->members.size())) return nullptr;
    return &object->members[static_cast<size_t>(dispid - 1)];
}

// The suffixes are tried in order and the first annotation with text wins.
std::string HelpString(const host::bus::BusMember& m) {
    for (const char* suffix : {"HelpString", "DocString", "Description"}) {
        const std::string s = m.Annotation(suffix);
        if (!s.empty()) return s;
    }
    return {};
}

// `index` counts from 0 in funcs, unlike a dispid. Selectors 0 to 5 describe the function itself;
// from 20 on they give parameter types.
int32_t KorvanGetFuncInfo(const AutomationObject* object, int32_t index, int32_t selector) {
    if (index < 0 || index >= static_cast<int32_t>(object->funcs.size())) return kNoFuncInfo;
    const FuncDesc& f = object->funcs[static_cast<size_t>(index)];
    const int32_t params = static_cast<int32_t>(f.paramTypes.size());
    switch (selector) {
    case 0: return f.invokeKind;
    case 1: return params;
    case 2: return f.optionalParams;
    case 3: return f.memberID;
    case 4: return translateVT(f.returnType);
    case 5: return (f.returnType & VT_ARRAY) != 0 ? 1 : 0;
    default:
        // With 3 parameters, selectors 20 to 22 give their types in order and 23 gives -2.
        if (selector >= 20 && selector - 20 < params) return translateVT(f.paramTypes[static_cast<size_t>(selector - 20)]);
        return kNoFuncInfo;
    }
}

int32_t myGetFuncIndex(int32_t dispatch, int32_t block, const unsigned char* item, int32_t dispid) {
    const AutomationObject* object = TypeInfoOf(dispatch, block, item);
    if (object == nullptr) return 0;
    for (size_t i = 0; i < object->funcs.size(); ++i)
        if (object->funcs[i].memberID == dispid) return static_cast<int32_t>(i);
    // The object was described but no function carries this dispid; the 0 above means there was no
    // type information.
    return -1;
}

int32_t MyGetHelpContext(int32_t dispatch, int32_t block, const unsigned char* item, int32_t dispid) {
    const AutomationObject* object = TypeInfoOf(dispatch, block, item);
    if (object == nullptr) return 0;
    const host::bus::BusMember* m = MemberOf(object, dispid);
    // Text that does not start with a decimal number reads as 0, and "12 main" reads as 12.
    return m == nullptr ? 0 : static_cast<int32_t>(std::strtol(m->Annotation("HelpContext").c_str(), nullptr, 10));
}

// Replaces the block's dynamic array `number` by `count` zero-filled elements of `bytes`;
// null after a reported failure.
unsigned char* FreshArray(int16_t number, int32_t count, int32_t bytes) {
    const DynArrayStorage storage = ResizeDynArrayStorage(number, static_cast<uint32_t>(count * bytes), 0);
    // Clearing makes each element an empty string until it is filled and leaves no old bytes
    // behind short texts.
    if (storage.data != nullptr) std::memset(storage.data, 0, storage.size);
    return storage.data;
}

int32_t myGetDoc(int32_t dispatch, int32_t block, const unsigned char* item, const ArrayArg& a, int32_t dispid,
                 int32_t kind) {
    // Rows must hold a single string element: a row size of 256 shifts to 1 and passes, while 512
    // gives 2 and raises the error. This comes before the clearing below, so a refused array
    // leaves the last text alone.
    if (a.number == 0 || a.type != kTypeString || (a.rowBytes >> 8) != 1) {
        RaiseRuntimeError(kErrBadNameArray);
        return 0;
    }
    // Cleared before the lookups, so a query that finds nothing does not leave the previous text
    // behind.
    sDocString.clear();
    if (dispatch == kDispatchNone) return 0;
    const AutomationObject* object = TypeInfoOf(dispatch, block, item);
    if (object == nullptr) return 0;
    const host::bus::BusMember* m = MemberOf(object, dispid);
    if (m == nullptr) return 0;
    sDocString = kind == 1 ? HelpString(*m) : kind == 2 ? m->Annotation("HelpFile") : m->name;
    if (sDocString.empty()) return 0;
    const std::string text = Utf8ToMacRoman(sDocString);
    const int32_t length = static_cast<int32_t>(text.size()) + 1;   // with its terminating zero
    // 300 characters make a length of 301, and 301 / 255 + 1 gives 2 elements, holding 255 and 45.
    // 254 characters make 255 and also give 2, the second one empty.
    const int32_t count = length / kDocElementChars + 1;
    unsigned char* data = FreshArray(a.number, count, kDocElementBytes);
    if (data == nullptr) return 0;
    for (int32_t k = 0; k < count; ++k) {
        const size_t from = static_cast<size_t>(k) * kDocElementChars;
        // The test for `from` handles that empty last element: without it the unsigned subtraction
        // would wrap and the copy would read past the text.
        const size_t n = from >= text.size() ? 0 : std::min<size_t>(kDocElementChars, text.size() - from);
        unsigned char* element = data + static_cast<size_t>(k) * kDocElementBytes;
        element[0] = static_cast<unsigned char>(n);
        if (n > 0) std::memcpy(element + 1, text.data() + from, n);
    }
    return count;
}

int32_t KorvanGetNames(int32_t dispatch, int32_t block, const unsigned char* item, const ArrayArg& a,
                       int32_t dispid) {
    // Unlike myGetDoc, this answers 0 for no object before it looks at the array, so no array
    // error is raised then.
    if (dispatch == kDispatchNone) return 0;
    if (a.number == 0 || a.type != kTypeString31 || (a.rowBytes >> 5) != 1) {
        RaiseRuntimeError(kErrBadNameArray);
        return 0;
    }
    const AutomationObject* object = TypeInfoOf(dispatch, block, item);
    if (object == nullptr) return 0;
    const host::bus::BusMember* m = MemberOf(object, dispid);
    if (m == nullptr) return 0;
    // The member's own name comes first, so there is at least one element. Only methods add
    // argument names, without the out arguments, and the limit of 20 includes the member: at most
    // 19 arguments are listed.
    std::vector<std::string> names = {m->name};
    if (m->kind == host::bus::BusMember::kMethod)
        for (const host::bus::BusArg& arg : m->args)
            if (!arg.out && static_cast<int>(names.size()) < kMaxNames) names.push_back(arg.name);
    unsigned char* data = FreshArray(a.number, static_cast<int32_t>(names.size()), kNameElementBytes);
    if (data == nullptr) return 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string mac = Utf8ToMacRoman(names[i]);
        // The cut to 31 is made after the conversion, where a character is one byte, so it cannot
        // split one.
        const size_t n = std::min<size_t>(mac.size(), kNameElementChars);
        unsigned char* element = data + i * kNameElementBytes;
        element[0] = static_cast<unsigned char>(n);
        std::memcpy(element + 1, mac.data(), n);
    }
    return static_cast<int32_t>(names.size());
}

}  // namespace

// The mask drops the flag bits, so a by-reference type gets the code of its plain type. The array
// flag then adds 10: VT_R8 gives 2 and an array of it 12. An unlisted type gives 10 and an array
// of it 20.
int32_t translateVT(uint16_t vt) {
    int32_t code;
    switch (vt & 0x0FFF) {
    case VT_EMPTY: case VT_NULL: code = 0; break;
    case VT_I2: case VT_I4: code = 1; break;
    case VT_R4: case VT_R8: code = 2; break;
    case VT_BSTR: case 30: code = 3; break;
    case VT_DISPATCH: code = 4; break;
    case VT_VARIANT: code = 9; break;
    default: code = 10; break;
    }
    return (vt & VT_ARRAY) != 0 ? code + 10 : code;
}

int32_t OLEGetDispID(int32_t block, const unsigned char* item, const unsigned char* name) {
    EmbeddedAutomation* embed = TheAutomationEmbeds().GetTheEmbed(block, item);
    return embed == nullptr ? 0 : embed->FindDispID(name);
}

unsigned char* OLEGetDispatchName(unsigned char* result, int32_t block, const unsigned char* item, int32_t dispid) {
    // Set first, so that a missing embed, a dispid outside 0 to 1000 or an unknown one all give an
    // empty string.
    result[0] = 0;
    EmbeddedAutomation* embed = TheAutomationEmbeds().GetTheEmbed(block, item);
    std::string name;
    if (embed != nullptr && dispid >= 0 && dispid <= 1000 && embed->GetDispatchName(dispid, &name)) {
        const size_t n = std::min<size_t>(name.size(), 255);
        result[0] = static_cast<unsigned char>(n);
        std::memcpy(result + 1, name.data(), n);
    }
    return result;
}

int32_t OLEGetFuncInfo(int32_t block, const unsigned char* item, int32_t index, int32_t selector) {
    const AutomationObject* object = TypeInfoOf(0, block, item);
    return object == nullptr ? 0 : KorvanGetFuncInfo(object, index, selector);
}

int32_t OLEDispatchGetFuncInfo(int32_t dispatch, int32_t index, int32_t selector) {
    // Dispatch 0 here is no object: the embed form passes it with a block and an item.
    const AutomationObject* object = dispatch == 0 ? nullptr : TypeInfoOf(dispatch, 0, nullptr);
    return object == nullptr ? 0 : KorvanGetFuncInfo(object, index, selector);
}

int32_t OLEGetFuncIndex(int32_t block, const unsigned char* item, int32_t dispid) {
    return myGetFuncIndex(0, block, item, dispid);
}

int32_t OLEDispatchGetFuncIndex(int32_t dispatch, int32_t dispid) {
    // Passing 0 on would start an embed lookup with a null item.
    return dispatch == 0 ? 0 : myGetFuncIndex(dispatch, 0, nullptr, dispid);
}

int32_t OLEGetHelpContext(int32_t block, const unsigned char* item, int32_t dispid) {
    return MyGetHelpContext(0, block, item, dispid);
}

int32_t OLEDispatchGetHelpContext(int32_t dispatch, int32_t dispid) {
    return dispatch == 0 ? 0 : MyGetHelpContext(dispatch, 0, nullptr, dispid);
}

int32_t OLEGetDoc(int32_t block, const unsigned char* item, KORVAN_ARRAY_PARAMS(doc), int32_t dispid, int32_t kind) {
    return myGetDoc(0, block, item, KORVAN_ARRAY_ARG(doc), dispid, kind);
}

int32_t OLEDispatchGetDoc(int32_t dispatch, KORVAN_ARRAY_PARAMS(doc), int32_t dispid, int32_t kind) {
    // Replaced rather than answered at once, so that myGetDoc still checks the array and clears
    // the last text.
    if (dispatch == 0) dispatch = kDispatchNone;
    return myGetDoc(dispatch, 0, nullptr, KORVAN_ARRAY_ARG(doc), dispid, kind);
}

int32_t OLEGetNames(int32_t block, const unsigned char* item, KORVAN_ARRAY_PARAMS(names), int32_t dispid) {
    return KorvanGetNames(0, block, item, KORVAN_ARRAY_ARG(names), dispid);
}

int32_t OLEDispatchGetNames(int32_t dispatch, KORVAN_ARRAY_PARAMS(names), int32_t dispid) {
    // Keeps 0 from being read as the embed form; KorvanGetNames then answers 0.
    if (dispatch == 0) dispatch = kDispatchNone;
    return KorvanGetNames(dispatch, 0, nullptr, KORVAN_ARRAY_ARG(names), dispid);
}

}  // namespace runtime
