// runtime/strings/StringFunctions.h
#pragma once
// The text functions of block code on length-prefixed Mac Roman strings (a length byte
// and up to 255 characters; the 15- and 31-character forms occupy 16 and 32 bytes).
// A string result goes into the caller's 256-byte buffer, whose address is returned.
// Positions count from 0. Every copy is clamped to the field it lands in.
#include <cstdint>

namespace runtime {

using PStr = unsigned char*;

void myStrcpy(PStr destination, PStr source);                                   // 40
void myStrcpy15(PStr destination, PStr source);                                 // 182
void myStrcpy31(PStr destination, PStr source);                                 // 1304
void myStrcat(PStr destination, PStr source);                                   // 41
int32_t myStrlen(PStr s);                                                       // 99
PStr strPart(PStr result, PStr s, int32_t start, int32_t count);                // 100
int32_t strFind(PStr s, PStr t, int32_t caseSensitive, int32_t diacriticsSensitive);  // 101
PStr strReplace(PStr result, PStr s, int32_t start, int32_t count, PStr r);     // 102
PStr strPutAscii(PStr result, int32_t code);                                    // 103
int32_t strGetAscii(PStr s);                                                    // 104
int32_t pstrcmp(PStr a, PStr b);                                                // 45
int32_t stringCompare(PStr a, PStr b, int32_t caseSensitive, int32_t diacriticsSensitive);  // 1264
PStr StringCase(PStr result, PStr s, int32_t mode);                             // 1305
PStr stringTrim(PStr result, PStr s, int32_t mode);                             // 1524
double strToReal(PStr s);                                                       // 98
void DLLPtoCString(PStr s);                                                     // 1432
void DLLCtoPString(PStr s);                                                     // 1484

// Text to real as the program reads numbers typed by users: ',' counts as '.', and
// text without a digit before its first letter or punctuation is NoValue.
double str2numKor(const unsigned char* text, int32_t length);

}  // namespace runtime
