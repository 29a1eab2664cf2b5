/*
 * Checks the conversion of C strings to length-prefixed ones, and their copying and joining. The
 * length is a single byte, and the two ways of exceeding it differ: conversion wraps the length,
 * joining cuts the text at 255.
 */
#include "framework/core/PStrings.h"
#include "toolbox/text/PascalStrings.h"

#include <gtest/gtest.h>

#include <string>

namespace {
std::string Text(const unsigned char* p) {
    return FromPascal(p);
}
}  // namespace

TEST(PStrings, CtoPWrapsAtTwoHundredFiftySix) {
    struct Case { size_t length; unsigned char expected; };
    // The length is kept modulo 256, so 300 characters leave 300 - 256 = 44 and 256 leave an empty
    // string.
    const Case cases[] = {{0, 0}, {5, 5}, {255, 255}, {256, 0}, {300, 44}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string s(c.length, 'x');
        Str255 p;
        EXPECT_EQ(CtoP(p, s.c_str()), p);
        EXPECT_EQ(p[0], c.expected);
        EXPECT_EQ(Text(p), std::string(c.expected, 'x'));
    }
}

TEST(PStrings, ConcatCutsAt255) {
    struct Case { size_t first, second, result; };
    // For 250 + 10 only 5 characters of the second string fit; a full first string takes none.
    const Case cases[] = {{250, 10, 255}, {3, 4, 7}, {255, 1, 255}, {0, 255, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " + " << c.second);
        Str255 a, b;
        CtoP(a, std::string(c.first, 'a').c_str());
        CtoP(b, std::string(c.second, 'b').c_str());
        ConcatPStrings(a, b);
        EXPECT_EQ(a[0], c.result);
        EXPECT_EQ(Text(a), std::string(c.first, 'a') + std::string(c.result - c.first, 'b'));
    }
}

TEST(PStrings, CopyAndLength) {
    Str255 a, b;
    CtoP(a, "korvan");
    CopyPString(a, b);
    EXPECT_EQ(Text(b), "korvan");
    EXPECT_EQ(cstrlen("korvan"), 6);
    EXPECT_EQ(cstrlen(""), 0);
}
