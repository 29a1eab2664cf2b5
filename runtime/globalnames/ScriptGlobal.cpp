// runtime/globalnames/ScriptGlobal.cpp
#include "runtime/globalnames/ScriptGlobal.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "blockcall/GlobalsRecord.h"
#include "blockcall/NumberFormat.h"
#include "toolbox/utilities/NumberStrings.h"

namespace {

enum class Family { Plain, Sys, Zrd };
enum class Kind { Long, Real, String };

// A run of consecutive numbers of one family and kind at one place of the record.
struct Place {
    int16_t count;
    uint16_t offset;
};
struct GlobalFamily {
    Family family;
    Kind kind;
    Place places[3];   // numbers from 0 in order; unused places have count 0
};

// Where each family lives in the globals record (stored compiled code uses the same places).
constexpr GlobalFamily kFamilies[] = {
    {Family::Plain, Kind::Real, {{10, 0x00C0}, {10, 0x0720}, {0, 0}}},
    {Family::Plain, Kind::Long, {{10, 0x1210}, {0, 0}, {0, 0}}},
    {Family::Plain, Kind::String, {{10, 0x1238}, {0, 0}, {0, 0}}},
    {Family::Sys, Kind::Real, {{10, 0x0784}, {10, 0x2112}, {0, 0}}},
    {Family::Sys, Kind::Long, {{10, 0x07E8}, {10, 0x1E90}, {10, 0x2176}}},
    {Family::Sys, Kind::String, {{10, 0x0810}, {0, 0}, {0, 0}}},
    {Family::Zrd, Kind::Real, {{7, 0x266A}, {0, 0}, {0, 0}}},
    {Family::Zrd, Kind::Long, {{9, 0x26BA}, {0, 0}, {0, 0}}},
    {Family::Zrd, Kind::String, {{7, 0x29DE}, {0, 0}, {0, 0}}},
};

constexpr int32_t Step(Kind k) { return k == Kind::Long ? 4 : k == Kind::Real ? 8 : 256; }

unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c; }

// The first characters of `text` (from `from`) equal the upper-case `prefix`, letter case
// aside. A text shorter than the prefix is compared only as far as it goes, unless `whole`
// asks for all of the prefix.
bool PrefixTest(ConstStr255Param text, int from, const char* prefix, bool whole) {
    const int n = static_cast<int>(std::strlen(prefix));
    const int have = text[0] - from;
    if (whole && have < n) return false;
    const int compared = have < n ? have : n;
    for (int i = 0; i < compared; ++i)
        if (Upper(text[1 + from + i]) != static_cast<unsigned char>(prefix[i])) return false;
    return true;
}

// The field of number n, or null when the family has no such number.
unsigned char* Field(const GlobalFamily& f, int32_t n) {
    if (n < 0) return nullptr;
    for (const Place& p : f.places) {
        if (n < p.count) return reinterpret_cast<unsigned char*>(&globals) + p.offset + Step(f.kind) * n;
        n -= p.count;
    }
    return nullptr;
}

double TextToReal(ConstStr255Param value) {
    char text[256];
    std::memcpy(text, value + 1, value[0]);
    text[value[0]] = 0;
    return std::atof(text);
}

void RealToText(double v, Str255 value) {
    char text[kFtoaBufferSize];
    const int16_t n = ftoa(v, text, 15, kFtoaGeneral);
    const int length = n < 255 ? n : 255;
    std::memcpy(value + 1, text, static_cast<size_t>(length));
    value[0] = static_cast<unsigned char>(length);
}

// The global a name gives: its family and kind, and the text of its number.
struct Named {
    const GlobalFamily* family = nullptr;
    Str255 number = {};
};

// False when the name belongs to no family. With `whole`, every prefix must be there in
// full.
bool ParseName(ConstStr255Param name, bool whole, Named* named) {
    Family family;
    int rest;
    if (PrefixTest(name, 0, "ZRDGLOBAL", whole)) {
        family = Family::Zrd;
        rest = 9;
    } else if (PrefixTest(name, 0, "SYSGLOBAL", whole)) {
        family = Family::Sys;
        rest = 9;
    } else if (PrefixTest(name, 0, "GLOBAL", whole)) {
        family = Family::Plain;
        rest = 6;
    } else {
        return false;
    }
    Kind kind = Kind::Real;
    if (PrefixTest(name, rest, "INT", whole)) {
        kind = Kind::Long;
        rest += 3;
    } else if (PrefixTest(name, rest, "STR", whole)) {
        kind = Kind::String;
        rest += 3;
    }
    const int length = name[0] > rest ? name[0] - rest : 0;
    named->number[0] = static_cast<unsigned char>(length);
    std::memcpy(named->number + 1, name + 1 + rest, static_cast<size_t>(length));
    for (const GlobalFamily& candidate : kFamilies)
        if (candidate.family == family && candidate.kind == kind) named->family = &candidate;
    return true;
}

// The number of decimal digits only, and at least one; -1 for other text or a number
// larger than any family's.
int32_t DigitsNumber(ConstStr255Param text) {
    constexpr int32_t kBeyondEveryFamily = 1000;
    int32_t n = 0;
    for (int i = 1; i <= text[0]; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        n = n * 10 + (text[i] - '0');
        if (n > kBeyondEveryFamily) return -1;
    }
    return text[0] > 0 ? n : -1;
}

// The text of `value` without the blanks and line ends around it.
std::string Trimmed(ConstStr255Param value) {
    std::string text(reinterpret_cast<const char*>(value + 1), value[0]);
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The text is a number that the kind of global holds.
bool IsNumberFor(Kind kind, const std::string& text) {
    if (text.empty()) return false;
    if (kind == Kind::Long) {
        int64_t v = 0;
        return WholeNumberText(text, &v) && v >= INT32_MIN && v <= INT32_MAX;
    }
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

// Reads or writes the global's field (none when its number is out of range).
void Access(uint8_t set, const Named& named, Str255 value) {
    int32_t number;
    StringToNum(named.number, &number);
    const GlobalFamily& f = *named.family;
    unsigned char* field = Field(f, number);
    switch (f.kind) {
    case Kind::Long: {
        int32_t v;
        StringToNum(value, &v);
        if (field != nullptr) {
            if (set) std::memcpy(field, &v, 4);
            else std::memcpy(&v, field, 4);
        }
        if (!set) NumToString(v, value);
        break;
    }
    case Kind::Real: {
        double v = TextToReal(value);
        if (field != nullptr) {
            if (set) std::memcpy(field, &v, 8);
            else std::memcpy(&v, field, 8);
        }
        if (!set) RealToText(v, value);
        break;
    }
    case Kind::String:
        if (field != nullptr) {
            if (set) std::memcpy(field, value, static_cast<size_t>(value[0]) + 1);
            else std::memcpy(value, field, static_cast<size_t>(field[0]) + 1);
        }
        break;
    }
}

}  // namespace

int32_t scriptGlobal(uint8_t set, ConstStr255Param name, Str255 value) {
    Named named;
    if (!ParseName(name, false, &named)) return 0;
    Access(set, named, value);
    return 1;
}

int32_t strictScriptGlobal(uint8_t set, ConstStr255Param name, Str255 value) {
    Named named;
    if (!ParseName(name, true, &named) || Field(*named.family, DigitsNumber(named.number)) == nullptr) return 0;
    if (!set || named.family->kind == Kind::String) {
        Access(set, named, value);
        return 1;
    }
    const std::string text = Trimmed(value);
    if (!IsNumberFor(named.family->kind, text)) return kNotANumber;
    Str255 number;
    number[0] = static_cast<unsigned char>(text.size());
    std::memcpy(number + 1, text.data(), text.size());
    Access(set, named, number);
    return 1;
}
