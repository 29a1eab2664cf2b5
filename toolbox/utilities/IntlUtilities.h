// toolbox/utilities/IntlUtilities.h
#pragma once
// The International Utilities and the Script Manager's text calls the program uses:
// comparing names, ordering text, changing case, and dates and times as text, all over
// Mac Roman with this system's one set of international settings (United States).
#include "toolbox/MacTypes.h"
#include "toolbox/utilities/DateTime.h"

using ScriptCode = int16_t;
constexpr ScriptCode smSystemScript = -1;
constexpr ScriptCode smRoman = 0;

// 0 when the strings are equal with case ignored (accents count), 1 otherwise.
int16_t IUEqualString(ConstStr255Param aStr, ConstStr255Param bStr);
// -1, 0 or 1: the strings in the system's sort order. Letters sort by their plain form
// first with case ignored; only strings equal that way are ordered by accents and case.
// The resource of sorting rules is not used (there is one set of rules).
int16_t IUCompPString(ConstStr255Param aStr, ConstStr255Param bStr, Handle itl2Handle);
int16_t IUCompString(ConstStr255Param aStr, ConstStr255Param bStr);
// IUEqualString over text given by address and length (each up to 255 bytes taken).
int16_t IUMagIDString(const void* aPtr, const void* bPtr, int16_t aLen, int16_t bLen);

// Mac Roman has single bytes only: every byte of text is one character.
constexpr int16_t smSingleByte = 0;
int16_t CharByte(const void* textBuf, int16_t textOffset);

// Script Manager variables: the system runs one script (Roman) and has it enabled.
enum : int16_t {
    smVersion = 0,
    smEnabled = 4,
    smSysScript = 18,
    smKeyScript = 22,
    smRegionCode = 40,
    smDoubleByte = 54,
};
// 0 for any variable not listed above.
int32_t GetScriptManagerVariable(int16_t selector);

// Case of len bytes of Mac Roman text, in place; accented letters too.
void UppercaseText(Ptr textPtr, int16_t len, ScriptCode script);
void LowercaseText(Ptr textPtr, int16_t len, ScriptCode script);

using DateForm = int16_t;
enum : DateForm {
    shortDate = 0,    // 2/6/2040
    longDate = 1,     // Monday, February 6, 2040
    abbrevDate = 2,   // Mon, Feb 6, 2040
};

// The date of dateTime as text. The year is written in full so that every date reads back
// as itself, 2040 and later included.
void IUDateString(uint32_t dateTime, DateForm longFlag, Str255 result);
void IUDatePString(uint32_t dateTime, DateForm longFlag, Str255 result, Handle intlHandle);
void IULDateString(const LongDateTime* dateTime, DateForm longFlag, Str255 result, Handle intlHandle);
// The time as "h:mm AM", with seconds "h:mm:ss PM".
void IUTimeString(uint32_t dateTime, Boolean wantSeconds, Str255 result);
void IUTimePString(uint32_t dateTime, Boolean wantSeconds, Str255 result, Handle intlHandle);
void IULTimeString(const LongDateTime* dateTime, Boolean wantSeconds, Str255 result, Handle intlHandle);
