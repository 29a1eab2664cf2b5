// runtime/links/AutomationVariants.cpp
#include "runtime/links/AutomationVariants.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "toolbox/text/MacRoman.h"

namespace runtime {

using host::bus::BusValue;

Variant MakeLong(int32_t value) {
    Variant v;
    v.vt = VT_I4;
    v.integer = value;
    return v;
}

Variant MakeReal(double value) {
    Variant v;
    v.vt = VT_R8;
    v.real = value;
    return v;
}

// The text is held in Mac Roman; VariantToBus turns it into UTF-8 when it goes out.
Variant MakeText(const std::string& mac) {
    Variant v;
    v.vt = VT_BSTR;
    v.text = mac;
    return v;
}

namespace {

// VT_BOOL is left out although it also uses the `integer` field: its true is -1, and callers that
// need another number for it must treat it apart.
bool IsIntegerType(uint16_t vt) {
    return vt == VT_I2 || vt == VT_I4 || vt == VT_I8 || vt == VT_UI1 || vt == VT_UI2 || vt == VT_UI4 || vt == VT_UI8;
}

// The whole text as one number.
bool ReadNumber(const std::string& text, double* out) {
    size_t start = 0, end = text.size();
    while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    // Blank text is no number and fails, whereas a VT_EMPTY value converts to 0.
    if (start == end) return false;
    const std::string t = text.substr(start, end - start);
    char* stop = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // make a good number fail below.
    errno = 0;
    const double d = std::strtod(t.c_str(), &stop);
    // The number must reach the end of the trimmed text: "12abc" stops at the "a" and fails.
    // "1e999" fails by ERANGE. An infinity written as text does pass here and is refused later by
    // the integer conversions.
    if (stop == t.c_str() || *stop != 0 || errno == ERANGE || std::isnan(d)) return false;
    *out = d;
    return true;
}

// Fifteen significant digits give 0.1 as "0.1" and a third as "0.333333333333333". Reading such
// text back need not give exactly the same real.
std::string RealText(double d) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", d);
    return buffer;
}

// A real to a 32-bit integer, rounding half to even; false out of range.
bool RealToLong(double d, int64_t* out) {
    if (!std::isfinite(d)) return false;
    // The range is tested after rounding and before the cast, which would be undefined for a value
    // that does not fit. 2147483647.4 rounds down and passes; 2147483647.5 rounds to the even
    // 2147483648 and fails.
    const double r = std::nearbyint(d);
    if (r < INT32_MIN || r > INT32_MAX) return false;
    *out = static_cast<int64_t>(r);
    return true;
}

}  // namespace

// Converts to one of five types: VT_I4, VT_R8, VT_BOOL, VT_BSTR or VT_DISPATCH; other targets
// fail. The result is built in `v` and copied at the end, so `out` is unchanged on failure.
bool ChangeType(const Variant& in, uint16_t vt, Variant* out) {
    Variant v;
    v.vt = vt;
    const uint16_t from = in.vt;
    switch (vt) {
    case VT_I4: {
        if (from == VT_EMPTY) v.integer = 0;
        else if (IsIntegerType(from) || from == VT_BOOL) {
            // Wider integers are refused when they do not fit, not cut down. A true Boolean passes
            // as -1.
            if (in.integer < INT32_MIN || in.integer > INT32_MAX) return false;
            v.integer = in.integer;
        } else if (from == VT_R4 || from == VT_R8) {
            if (!RealToLong(in.real, &v.integer)) return false;
        } else if (from == VT_BSTR) {
            double d = 0;
            if (!ReadNumber(in.text, &d) || !RealToLong(d, &v.integer)) return false;
        } else {
            return false;
        }
        break;
    }
    case VT_R8: {
        if (from == VT_EMPTY) v.real = 0;
        else if (IsIntegerType(from) || from == VT_BOOL) v.real = static_cast<double>(in.integer);
        else if (from == VT_R4 || from == VT_R8) v.real = in.real;
        else if (from == VT_BSTR) {
            if (!ReadNumber(in.text, &v.real)) return false;
        } else {
            return false;
        }
        break;
    }
    case VT_BOOL: {
        if (from == VT_EMPTY) v.integer = 0;
        else if (IsIntegerType(from) || from == VT_BOOL) v.integer = in.integer != 0 ? -1 : 0;
        else if (from == VT_R4 || from == VT_R8) v.integer = in.real != 0 ? -1 : 0;
        else if (from == VT_BSTR) {
            double d = 0;
            // Just these two spellings of each word count; "TRUE" is tried as a number and fails.
            // Numbers are not rounded first, so "0.4" is true.
            if (in.text == "True" || in.text == "true") v.integer = -1;
            else if (in.text == "False" || in.text == "false") v.integer = 0;
            else if (ReadNumber(in.text, &d)) v.integer = d != 0 ? -1 : 0;
            else return false;
        } else {
            return false;
        }
        break;
    }
    case VT_BSTR: {
        if (from == VT_EMPTY) v.text.clear();
        else if (from == VT_BOOL) v.text = in.integer != 0 ? "True" : "False";
        else if (IsIntegerType(from)) v.text = std::to_string(in.integer);
        else if (from == VT_R4 || from == VT_R8) v.text = RealText(in.real);
        else if (from == VT_BSTR) v.text = in.text;
        else if ((from & VT_ARRAY) != 0) {
            // Elements are joined by tabs, the form SplitText takes apart: 1, 2.5 and "x" become
            // "1", tab, "2.5", tab, "x". An element with no text form, such as an object, fails
            // the whole array.
            for (size_t i = 0; i < in.items.size(); ++i) {
                Variant element;
                if (!ChangeType(in.items[i], VT_BSTR, &element)) return false;
                if (i > 0) v.text += '\t';
                v.text += element.text;
            }
        } else {
            return false;
        }
        break;
    }
    case VT_DISPATCH:
        if (from != VT_DISPATCH) return false;
        // The number is copied without touching the object's reference count.
        v.dispatch = in.dispatch;
        break;
    default:
        return false;
    }
    *out = v;
    return true;
}

namespace {

// A signature's arrays nest no deeper than the bus allows (64 levels); a longer run of
// them, from another program's introspection data, is no type this program converts.
constexpr size_t kMaxArrayNesting = 64;

}  // namespace

// Outside arrays the first character alone decides, so of several types in a row the first is
// given. "ai" gives VT_ARRAY with VT_I4.
uint16_t VarTypeOfSignature(const std::string& signature) {
    if (signature.empty()) return VT_EMPTY;
    // This keeps the recursion below shallow. A signature of nothing but "a" has no other
    // character to find, so the search gives npos, which is above the limit, and it is refused
    // too.
    if (signature[0] == 'a' && signature.find_first_not_of('a') > kMaxArrayNesting) return VT_UNKNOWN;
    switch (signature[0]) {
    case 'y': return VT_UI1;
    case 'b': return VT_BOOL;
    case 'n': return VT_I2;
    case 'q': return VT_UI2;
    case 'i': return VT_I4;
    case 'u': return VT_UI4;
    case 'x': return VT_I8;
    case 't': return VT_UI8;
    case 'd': return VT_R8;
    case 's':
    case 'g': return VT_BSTR;
    case 'o': return VT_DISPATCH;
    case 'v': return VT_VARIANT;
    case 'a': {
        if (signature.size() > 1 && signature[1] == '{') return VT_UNKNOWN;
        const uint16_t element = VarTypeOfSignature(signature.substr(1));
        // The type has one array flag and room for one element type, so an array of arrays such as
        // "aai" cannot be expressed and becomes VT_UNKNOWN.
        if ((element & VT_ARRAY) != 0 || element == VT_UNKNOWN) return VT_UNKNOWN;
        return static_cast<uint16_t>(VT_ARRAY | element);
    }
    default: return VT_UNKNOWN;
    }
}

namespace {

// Gives an integer for the bus within `low` and `high`, both included. Integer values go straight
// through; reals and text pass through a double and are rounded, so 254.5 becomes 254 for a byte,
// while 255.5 becomes 256 and is refused.
bool ToInteger(const Variant& in, int64_t low, int64_t high, BusValue* out) {
    int64_t n = 0;
    if (IsIntegerType(in.vt) || in.vt == VT_BOOL) {
        // Block code's true is -1, which unsigned types would refuse, so it is sent as 1.
        n = in.vt == VT_BOOL ? (in.integer != 0 ? 1 : 0) : in.integer;
    } else {
        double d = 0;
        if (in.vt == VT_R4 || in.vt == VT_R8) d = in.real;
        else if (in.vt == VT_BSTR) {
            if (!ReadNumber(in.text, &d)) return false;
        } else if (in.vt != VT_EMPTY) {
            return false;
        }
        if (!std::isfinite(d)) return false;
        d = std::nearbyint(d);
        // The limit lies a little below 2^63, about 9.223e18, so the cast stays defined. INT64_MAX
        // itself would not do as the limit: as a double it rounds up to 2^63, which no longer
        // fits.
        if (d < -9.2e18 || d > 9.2e18) return false;
        n = static_cast<int64_t>(d);
    }
    if (n < low || n > high) return false;
    out->kind = BusValue::kInteger;
    out->integer = n;
    return true;
}

// The elements of text given for an array parameter: tab-separated, none for no text.
std::vector<Variant> SplitText(const std::string& text) {
    std::vector<Variant> items;
    if (text.empty()) return items;
    size_t start = 0;
    for (;;) {
        // Two tabs together, or a tab at the end, give an empty element. For an array of numbers
        // that element then fails, as blank text is no number.
        const size_t tab = text.find('\t', start);
        items.push_back(MakeText(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return items;
}

}  // namespace

// With no signature, or "v", the value's own type decides what is sent; otherwise the signature
// decides and the value is converted to it. `out` is written just on success.
bool VariantToBus(const Variant& in, const std::string& sig, BusValue* out) {
    BusValue v;
    if (sig.empty() || sig == "v") {
        // The value's own type, inside a variant when the member takes any.
        switch (in.vt) {
        case VT_BOOL: v.kind = BusValue::kBool; v.integer = in.integer != 0; v.signature = "b"; break;
        case VT_I2: case VT_I4: case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8:
            // No signature is set here, so NaturalSignature chooses it below; the value's own
            // integer width is not passed on.
            v.kind = BusValue::kInteger; v.integer = in.integer; break;
        case VT_R4: case VT_R8: v.kind = BusValue::kReal; v.real = in.real; v.signature = "d"; break;
        case VT_BSTR: v.kind = BusValue::kText; v.text = MacRomanToUtf8(in.text); v.signature = "s"; break;
        default:
            // Empty values and objects have no form of their own for the bus and fail here. An
            // empty value does convert when the member names a number, Boolean or text type.
            if ((in.vt & VT_ARRAY) == 0) return false;
            v.kind = BusValue::kList;
            for (const Variant& item : in.items) {
                BusValue element;
                if (!VariantToBus(item, "", &element)) return false;
                v.items.push_back(element);
            }
        }
        if (v.signature.empty()) v.signature = host::bus::NaturalSignature(v);
        *out = v;
        return true;
    }
    v.signature = sig;
    switch (sig[0]) {
    case 'y': if (!ToInteger(in, 0, 255, &v)) return false; break;
    case 'n': if (!ToInteger(in, INT16_MIN, INT16_MAX, &v)) return false; break;
    case 'q': if (!ToInteger(in, 0, UINT16_MAX, &v)) return false; break;
    case 'i': if (!ToInteger(in, INT32_MIN, INT32_MAX, &v)) return false; break;
    case 'u': if (!ToInteger(in, 0, UINT32_MAX, &v)) return false; break;
    case 'x': if (!ToInteger(in, INT64_MIN, INT64_MAX, &v)) return false; break;
    // The upper limit is that of a signed 64-bit integer, since the value is carried in one; the
    // top half of the unsigned range cannot be sent.
    case 't': if (!ToInteger(in, 0, INT64_MAX, &v)) return false; break;
    case 'b': {
        Variant b;
        if (!ChangeType(in, VT_BOOL, &b)) return false;
        v.kind = BusValue::kBool;
        v.integer = b.integer != 0;
        break;
    }
    case 'd': {
        Variant r;
        if (!ChangeType(in, VT_R8, &r)) return false;
        v.kind = BusValue::kReal;
        v.real = r.real;
        break;
    }
    case 's': {
        Variant t;
        if (!ChangeType(in, VT_BSTR, &t)) return false;
        v.kind = BusValue::kText;
        v.text = MacRomanToUtf8(t.text);
        break;
    }
    case 'a': {
        const std::string element = sig.substr(1);
        if (element.empty() || element[0] == '{') return false;
        // Text is split at tabs, and another single value becomes a list of one. For "ad" the text
        // "1", tab, "2.5" gives the reals 1 and 2.5. For "aai" the text "1", tab, "2" gives two
        // lists of one integer, as each piece is split again.
        const std::vector<Variant> items =
            (in.vt & VT_ARRAY) != 0 ? in.items : in.vt == VT_BSTR ? SplitText(in.text) : std::vector<Variant>{in};
        v.kind = BusValue::kList;
        for (const Variant& item : items) {
            BusValue e;
            if (!VariantToBus(item, element, &e)) return false;
            v.items.push_back(e);
        }
        break;
    }
    default:
        // Object paths, signatures and structures are not made from block code's values.
        return false;
    }
    *out = v;
    return true;
}

// The way back from VariantToBus. It has no failure result: a kind without a counterpart becomes
// VT_EMPTY.
Variant VariantFromBus(const BusValue& value, const std::string& busName, ObjectMaker makeObject) {
    Variant v;
    const char code = value.signature.empty() ? 0 : value.signature[0];
    switch (value.kind) {
    case BusValue::kBool: v.vt = VT_BOOL; v.integer = value.integer != 0 ? -1 : 0; break;
    case BusValue::kInteger:
        // The width comes from the signature's first character; "i", no signature or another
        // character gives VT_I4.
        v.vt = code == 'x' ? VT_I8 : code == 't' ? VT_UI8 : code == 'u' ? VT_UI4 : code == 'y' ? VT_UI1
             : code == 'n' ? VT_I2 : code == 'q' ? VT_UI2 : VT_I4;
        v.integer = value.integer;
        break;
    case BusValue::kReal: v.vt = VT_R8; v.real = value.real; break;
    case BusValue::kText: v.vt = VT_BSTR; v.text = Utf8ToMacRoman(value.text); break;
    case BusValue::kPath:
        v.vt = VT_DISPATCH;
        // A path names an object only together with its bus name, so both go to `makeObject`.
        // Without a maker the number is 0.
        v.dispatch = makeObject != nullptr ? makeObject(busName, value.text) : 0;
        break;
    case BusValue::kList: {
        // The element type is that of the first item as long as the others agree: 1 and 2 give an
        // array of VT_I4, 1 and "x" one of VT_VARIANT. An empty list keeps VT_VARIANT. Once mixed
        // it stays so, because no item made here has the type VT_VARIANT.
        uint16_t element = VT_VARIANT;
        for (size_t i = 0; i < value.items.size(); ++i) {
            v.items.push_back(VariantFromBus(value.items[i], busName, makeObject));
            if (i == 0) element = v.items[0].vt;
            else if (v.items[i].vt != element) element = VT_VARIANT;
        }
        v.vt = static_cast<uint16_t>(VT_ARRAY | element);
        break;
    }
    default: v.vt = VT_EMPTY; break;
    }
    return v;
}

}  // namespace runtime
