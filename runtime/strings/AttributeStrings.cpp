// runtime/strings/AttributeStrings.cpp
#include "runtime/strings/AttributeStrings.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "blockcall/NoValue.h"
#include "blockcall/NumberFormat.h"
#include "blockcall/math/RealValues.h"
#include "runtime/strings/StringFunctions.h"
#include "toolbox/text/TextUtils.h"

namespace runtime {

namespace {

constexpr size_t kMaxLength = 255;
constexpr int16_t kValueDigits = 7;

// Case and diacritics are ignored, as everywhere names of pairs are compared.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    Str255 pa, pb;
    pa[0] = pb[0] = static_cast<unsigned char>(a.size());
    std::memcpy(pa + 1, a.data(), a.size());
    std::memcpy(pb + 1, b.data(), b.size());
    return EqualString(pa, pb, false, false);
}

std::string Text(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

void Store(unsigned char* result, const std::string& text) {
    const size_t n = std::min(text.size(), kMaxLength);
    result[0] = static_cast<unsigned char>(n);
    std::memcpy(result + 1, text.data(), n);
}

// Where the pair of `name` starts: the first "name=" at the start of the list or right
// after a ';'; npos when there is none.
size_t FindPair(const std::string& list, const std::string& name) {
    const std::string key = name + "=";
    for (size_t at = 0; at + key.size() <= list.size(); ++at)
        if ((at == 0 || list[at - 1] == ';') && SameText(list.substr(at, key.size()), key)) return at;
    return std::string::npos;
}

// The text between the '=' at `equals` and the next ';' (or the end), read as a number.
double ValueAfter(const std::string& list, size_t equals) {
    const size_t end = list.find(';', equals + 1);
    const std::string value = list.substr(equals + 1, (end == std::string::npos ? list.size() : end) - equals - 1);
    return str2numKor(reinterpret_cast<const unsigned char*>(value.data()), static_cast<int32_t>(value.size()));
}

std::string WithoutPairs(std::string list, const std::string& name) {
    for (size_t at; (at = FindPair(list, name)) != std::string::npos;) {
        const size_t end = list.find(';', list.find('=', at));
        list.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
    return list;
}

}  // namespace

double GetAttributeValue(unsigned char* list, unsigned char* name) {
    const std::string text = Text(list);
    if (name[0] == 0) {
        const size_t equals = text.empty() ? std::string::npos : text.find('=', 1);
        return equals == std::string::npos ? NoValue() : ValueAfter(text, equals);
    }
    const std::string key = Text(name);
    const size_t at = FindPair(text, key);
    return at == std::string::npos ? NoValue() : ValueAfter(text, at + key.size());
}

unsigned char* RemoveAttribute(unsigned char* result, unsigned char* list, unsigned char* name) {
    Store(result, WithoutPairs(Text(list), Text(name)));
    return result;
}

unsigned char* SetAttribute(unsigned char* result, unsigned char* list, unsigned char* name, double value) {
    // The general format with 7 significant digits; NoValue has no text.
    char number[kFtoaBufferSize] = {};
    if (!isNan(value)) ftoa(value, number, kValueDigits, kFtoaGeneral);
    const std::string key = Text(name);
    Store(result, key + "=" + number + ";" + WithoutPairs(Text(list), key));
    return result;
}

}  // namespace runtime
