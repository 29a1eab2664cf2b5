// shell/CharClasses.h
#pragma once
// The program's character classes of a byte: letters A-Z and a-z, digits, punctuation
// (every other visible character 0x21-0x7E, the underscore included), the blank (space)
// and the motion characters (tab, line feed, vertical tab, form feed, return). Bytes from
// 0x80 belong to no class.
#include <cstdint>

constexpr bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool IsPunct(unsigned char c) { return c >= 0x21 && c <= 0x7E && !IsLetter(c) && !IsDigit(c); }
constexpr bool IsBlank(unsigned char c) { return c == ' '; }
constexpr bool IsMotion(unsigned char c) { return c >= 0x09 && c <= 0x0D; }
