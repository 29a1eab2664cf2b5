// runtime/globalnames/ScriptGlobal.cpp
#include "runtime/globalnames/ScriptGlobal.h"

#include <cstdlib>
#include <cstring>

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
// aside; a text shorter than the prefix is compared only as far as it goes.
bool PrefixTest(ConstStr255Param text, int from, const char* prefix) {
    const int n = static_cast<int>(std::strlen(prefix));
    const int have = text[0] - from;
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

}  // namespace

int32_t scriptGlobal(uint8_t set, ConstStr255Param name, Str255 value) {
    Family family;
    int rest;
    if (PrefixTest(name, 0, "ZRDGLOBAL")) {
        family = Family::Zrd;
        rest = 9;
    } else if (PrefixTest(name, 0, "SYSGLOBAL")) {
        family = Family::Sys;
        rest = 9;
    } else if (PrefixTest(name, 0, "GLOBAL")) {
        family = Family::Plain;
        rest = 6;
    } else {
        return 0;
    }
    Kind kind = Kind::Real;
    if (PrefixTest(name, rest, "INT")) {
        kind = Kind::Long;
        rest += 3;
    } else if (PrefixTest(name, rest, "STR")) {
        kind = Kind::String;
        rest += 3;
    }
    Str255 numberText;
    const int length = name[0] > rest ? name[0] - rest : 0;
    numberText[0] = static_cast<unsigned char>(length);
    std::memcpy(numberText + 1, name + 1 + rest, static_cast<size_t>(length));
    int32_t number;
    StringToNum(numberText, &number);

    const GlobalFamily* f = nullptr;
    for (const GlobalFamily& candidate : kFamilies)
        if (candidate.family == family && candidate.kind == kind) f = &candidate;
    unsigned char* field = Field(*f, number);

    switch (kind) {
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
    return 1;
}
