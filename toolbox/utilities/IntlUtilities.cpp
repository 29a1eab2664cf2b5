// toolbox/utilities/IntlUtilities.cpp
#include "toolbox/utilities/IntlUtilities.h"

#include <cstdio>
#include <cstring>

#include "toolbox/text/TextUtils.h"

namespace {

// Mac Roman letters that have a case partner: {lower, upper}.
struct CasePair {
    unsigned char lower, upper;
};
// Each code stands in one pair only, so ToUpper and ToLower undo each other on these letters. The
// searches take the first match, so a code entered twice on the same side would leave its later
// pair unreached.
constexpr CasePair kAccentedCase[] = {
    {0x8A, 0x80}, {0x8C, 0x81}, {0x8D, 0x82}, {0x8E, 0x83}, {0x96, 0x84}, {0x9A, 0x85},
    {0x9F, 0x86}, {0x88, 0xCB}, {0x8B, 0xCC}, {0x9B, 0xCD}, {0xCF, 0xCE}, {0xBE, 0xAE},
    {0xBF, 0xAF}, {0x89, 0xE5}, {0x90, 0xE6}, {0x87, 0xE7}, {0x91, 0xE8}, {0x8F, 0xE9},
    {0x92, 0xEA}, {0x94, 0xEB}, {0x95, 0xEC}, {0x93, 0xED}, {0x97, 0xEE}, {0x99, 0xEF},
    {0x98, 0xF1}, {0x9C, 0xF2}, {0x9E, 0xF3}, {0x9D, 0xF4}, {0xD8, 0xD9},
};

unsigned char ToUpper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    for (const CasePair& p : kAccentedCase)
        if (p.lower == c) return p.upper;
    // A byte with no partner (digit, sign, capital, or a letter missing from the table) comes back
    // unchanged.
    return c;
}

unsigned char ToLower(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    for (const CasePair& p : kAccentedCase)
        if (p.upper == c) return p.lower;
    return c;
}

constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// Makes a Pascal string: the length byte first, then the characters without their closing zero.
// The length is capped at 255 because one byte holds it and a Str255 has room for no more.
void StoreText(const char* text, Str255 result) {
    const size_t n = std::strlen(text);
    result[0] = static_cast<unsigned char>(n > 255 ? 255 : n);
    std::memcpy(result + 1, text, result[0]);
}

void FormatDate(const DateTimeRec& d, DateForm form, Str255 result) {
    char text[64];
    // Days count from 1 and the table from 0. Adding 6 instead of taking 1 away keeps the index
    // from going negative: Sunday is (1 + 6) % 7 = 0, Saturday (7 + 6) % 7 = 6, and a day of 0
    // still lands inside the table. The month line does the same with 11 and 12.
    const char* day = kDayNames[(d.dayOfWeek + 6) % 7];
    const char* month = kMonthNames[(d.month + 11) % 12];
    // Any form other than longDate and abbrevDate falls through to the short one. The abbreviated
    // form cuts both names to three letters with %.3s, so it needs no tables of its own.
    if (form == longDate)
        std::snprintf(text, sizeof text, "%s, %s %d, %d", day, month, d.day, d.year);
    else if (form == abbrevDate)
        std::snprintf(text, sizeof text, "%.3s, %.3s %d, %d", day, month, d.day, d.year);
    else
        std::snprintf(text, sizeof text, "%d/%d/%d", d.month, d.day, d.year);
    StoreText(text, result);
}

void FormatTime(const DateTimeRec& d, Boolean wantSeconds, Str255 result) {
    char text[32];
    // Hours 0 and 12 both show as 12, and the half of the day tells them apart: 0 gives 12 AM, 12
    // gives 12 PM, 13 gives 1 PM.
    const int hour12 = d.hour % 12 == 0 ? 12 : d.hour % 12;
    const char* half = d.hour < 12 ? "AM" : "PM";
    if (wantSeconds)
        std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour12, d.minute, d.second, half);
    else
        std::snprintf(text, sizeof text, "%d:%02d %s", hour12, d.minute, half);
    StoreText(text, result);
}

}  // namespace

int16_t IUEqualString(ConstStr255Param aStr, ConstStr255Param bStr) {
    // EqualString's yes becomes 0 here. The 1 means only that the strings differ, not which comes
    // first, so it is no use for sorting.
    return EqualString(aStr, bStr, kFalse, kTrue) ? 0 : 1;
}

int16_t IUCompPString(ConstStr255Param aStr, ConstStr255Param bStr, Handle /*itl2Handle*/) {
    // RelString's order already puts letters first, then accents, then case.
    return RelString(aStr, bStr, kTrue, kTrue);
}

// The null handle changes nothing, since IUCompPString does not look at that argument.
int16_t IUCompString(ConstStr255Param aStr, ConstStr255Param bStr) { return IUCompPString(aStr, bStr, nullptr); }

// Works on bare bytes with no length byte, so a Pascal string is passed from its second byte. Each
// byte is replaced by one byte, so the length stays the same; a zero or negative len changes
// nothing.
void UppercaseText(Ptr textPtr, int16_t len, ScriptCode /*script*/) {
    if (textPtr == nullptr) return;
    for (int16_t i = 0; i < len; ++i)
        textPtr[i] = static_cast<char>(ToUpper(static_cast<unsigned char>(textPtr[i])));
}

void LowercaseText(Ptr textPtr, int16_t len, ScriptCode /*script*/) {
    if (textPtr == nullptr) return;
    for (int16_t i = 0; i < len; ++i)
        textPtr[i] = static_cast<char>(ToLower(static_cast<unsigned char>(textPtr[i])));
}

// The other two date calls end here, so a change of format or calendar made here reaches them all.
// With either pointer null, result is left as it was.
void IULDateString(const LongDateTime* dateTime, DateForm longFlag, Str255 result, Handle /*intlHandle*/) {
    if (dateTime == nullptr || result == nullptr) return;
    DateTimeRec d{};
    LongSecondsToDate(*dateTime, &d);
    FormatDate(d, longFlag, result);
}

void IUDatePString(uint32_t dateTime, DateForm longFlag, Str255 result, Handle intlHandle) {
    // Widening the unsigned count keeps it positive: 0xFFFFFFFF becomes 4294967295, a moment in
    // 2040. Passed through a signed 32-bit value it would turn into -1, a second before 1904.
    const LongDateTime secs = dateTime;
    IULDateString(&secs, longFlag, result, intlHandle);
}

void IUDateString(uint32_t dateTime, DateForm longFlag, Str255 result) {
    IUDatePString(dateTime, longFlag, result, nullptr);
}

// The time counterpart of IULDateString: the other two time calls end here, and a null pointer
// leaves result untouched.
void IULTimeString(const LongDateTime* dateTime, Boolean wantSeconds, Str255 result, Handle /*intlHandle*/) {
    if (dateTime == nullptr || result == nullptr) return;
    DateTimeRec d{};
    LongSecondsToDate(*dateTime, &d);
    FormatTime(d, wantSeconds, result);
}

void IUTimePString(uint32_t dateTime, Boolean wantSeconds, Str255 result, Handle intlHandle) {
    const LongDateTime secs = dateTime;
    IULTimeString(&secs, wantSeconds, result, intlHandle);
}

void IUTimeString(uint32_t dateTime, Boolean wantSeconds, Str255 result) {
    IUTimePString(dateTime, wantSeconds, result, nullptr);
}

int16_t IUMagIDString(const void* aPtr, const void* bPtr, int16_t aLen, int16_t bLen) {
    Str255 a{}, b{};
    auto copy = [](const void* from, int16_t len, Str255 to) {
        // A negative length counts as empty and a long one is cut to 255, so two texts that differ
        // only after their 255th byte compare as equal.
        const int16_t n = len < 0 ? 0 : (len > 255 ? 255 : len);
        to[0] = static_cast<unsigned char>(n);
        // The length byte is already set, so a null address must put it back to 0; otherwise the
        // zeros in the buffer would be compared as text.
        if (n > 0 && from != nullptr) std::memcpy(to + 1, from, static_cast<size_t>(n));
        else to[0] = 0;
    };
    copy(aPtr, aLen, a);
    copy(bPtr, bLen, b);
    return IUEqualString(a, b);
}

int16_t CharByte(const void*, int16_t) { return smSingleByte; }

int32_t GetScriptManagerVariable(int16_t selector) {
    struct Var { int16_t selector; int32_t value; };
    constexpr Var kVars[] = {
        {smVersion, 0x0710},   // the Script Manager version of the calls built here
        {smEnabled, 1},        // one script enabled
        {smSysScript, smRoman},
        {smKeyScript, smRoman},
        {smRegionCode, 0},     // United States
        {smDoubleByte, 0},     // no double-byte script installed
    };
    for (const Var& v : kVars)
        if (v.selector == selector) return v.value;
    // The same 0 is a real answer for some variables, such as smDoubleByte, so a caller cannot
    // tell from it that a selector is unknown.
    return 0;
}
