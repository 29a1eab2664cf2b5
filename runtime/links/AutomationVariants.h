// runtime/links/AutomationVariants.h
#pragma once
// The values of block code's automation calls: variants with the variant type codes block
// code and the type-information queries speak of, their conversions into one another,
// and their conversion to and from the values of the session bus. Text is Mac Roman here
// and UTF-8 on the bus.
#include <cstdint>
#include <string>
#include <vector>

#include "host/bus/AutomationBus.h"

namespace runtime {

using HRESULT32 = int32_t;

enum VarType : uint16_t {
    VT_EMPTY = 0, VT_NULL = 1, VT_I2 = 2, VT_I4 = 3, VT_R4 = 4, VT_R8 = 5, VT_BSTR = 8, VT_DISPATCH = 9,
    VT_BOOL = 11, VT_VARIANT = 12, VT_UNKNOWN = 13, VT_UI1 = 17, VT_UI2 = 18, VT_UI4 = 19, VT_I8 = 20, VT_UI8 = 21,
    VT_ARRAY = 0x2000, VT_BYREF = 0x4000,
};

// Failure codes of a call, as block code receives them.
constexpr HRESULT32 kS_OK = 0;
constexpr HRESULT32 RPC_E_DISCONNECTED = static_cast<HRESULT32>(0x80010108);
constexpr HRESULT32 DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT32>(0x80020001);
constexpr HRESULT32 DISP_E_MEMBERNOTFOUND = static_cast<HRESULT32>(0x80020003);
constexpr HRESULT32 DISP_E_PARAMNOTFOUND = static_cast<HRESULT32>(0x80020004);
constexpr HRESULT32 DISP_E_TYPEMISMATCH = static_cast<HRESULT32>(0x80020005);
constexpr HRESULT32 DISP_E_UNKNOWNNAME = static_cast<HRESULT32>(0x80020006);
constexpr HRESULT32 DISP_E_NONAMEDARGS = static_cast<HRESULT32>(0x80020007);
constexpr HRESULT32 DISP_E_BADVARTYPE = static_cast<HRESULT32>(0x80020008);
constexpr HRESULT32 DISP_E_EXCEPTION = static_cast<HRESULT32>(0x80020009);
constexpr HRESULT32 DISP_E_OVERFLOW = static_cast<HRESULT32>(0x8002000A);
constexpr HRESULT32 DISP_E_UNKNOWNLCID = static_cast<HRESULT32>(0x8002000C);
constexpr HRESULT32 DISP_E_BADPARAMCOUNT = static_cast<HRESULT32>(0x8002000E);
constexpr HRESULT32 DISP_E_PARAMNOTOPTIONAL = static_cast<HRESULT32>(0x8002000F);
constexpr HRESULT32 E_FAIL32 = static_cast<HRESULT32>(0x80004005);

struct Variant {
    uint16_t vt = VT_EMPTY;
    int64_t integer = 0;            // VT_I2, VT_I4, VT_I8, VT_UI*, VT_BOOL (-1 true, 0 false)
    double real = 0;                // VT_R4, VT_R8
    std::string text;               // VT_BSTR, Mac Roman
    int32_t dispatch = 0;           // VT_DISPATCH: block code's number of the object
    std::vector<Variant> items;     // VT_ARRAY | element type
    int32_t slot = -1;              // VT_BYREF | VT_VARIANT: the by-reference slot it points to
};

Variant MakeLong(int32_t value);
Variant MakeReal(double value);
Variant MakeText(const std::string& mac);

// Converts `in` to `vt` (VT_I4, VT_R8, VT_BSTR, VT_DISPATCH or VT_BOOL); false when it
// cannot. An array becomes text as its elements separated by tabs; text becomes a number
// only when the whole of it reads as one.
bool ChangeType(const Variant& in, uint16_t vt, Variant* out);

// The variant type of a bus signature: the basic types, variants, object paths as objects,
// arrays of them with VT_ARRAY, and VT_UNKNOWN for structures and dictionaries.
uint16_t VarTypeOfSignature(const std::string& signature);

// The bus value for a member's parameter of `signature` (empty: the value's own type);
// false when it does not convert. Text given for an array parameter is split at tabs.
bool VariantToBus(const Variant& in, const std::string& signature, host::bus::BusValue* out);

// A value read from the bus; object paths become objects of `busName` through `makeObject`.
using ObjectMaker = int32_t (*)(const std::string& busName, const std::string& path);
Variant VariantFromBus(const host::bus::BusValue& value, const std::string& busName, ObjectMaker makeObject);

}  // namespace runtime
