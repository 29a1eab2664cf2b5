/*
 * Checks the conversions between text, decimal records and doubles with tables of cases. str2dec
 * turns text into a record and dec2num turns the record into a double; num2dec followed by dec2str
 * goes the other way, both steers taken from one decform. A record keeps a sign, digits without a
 * point and a power of ten, so "12.50" is expected as 125 with exponent -1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "toolbox/utilities/SANE.h"

namespace {
// The digits are counted by a length, so the string is built from that and not from a terminator.
std::string Sig(const decimal& d) { return std::string(reinterpret_cast<const char*>(d.sig.text), d.sig.length); }
}  // namespace

TEST(SANE, ScanningDecimalText) {
    struct Case { const char* text; int16_t ix; bool vp; char sgn; const char* sig; int16_t exp; };
    const Case cases[] = {
        {"123", 3, true, 0, "123", 0},
        {"  -45", 5, true, 1, "45", 0},
        {"12.50", 5, true, 0, "125", -1},
        {"1e3", 3, true, 0, "1", 3},
        {"1000", 4, true, 0, "1", 3},
        {"007", 3, true, 0, "7", 0},
        {"0.0", 3, true, 0, "0", 0},
        {"12a", 2, false, 0, "12", 0},      // a valid number, then something else
        {"1e", 1, true, 0, "1", 0},         // the start of an exponent: a valid prefix
        {"1e+x", 1, false, 0, "1", 0},
        {"-", 0, true, 1, "N017", 0},       // no number yet, but the start of one
        {"", 0, true, 0, "N017", 0},
        {"abc", 0, false, 0, "N017", 0},
        {"inf", 3, true, 0, "I", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        decimal d{};
        // ix goes in as the start of the scan and comes back just past the number: for "1e" it
        // stays at 1, before the unfinished exponent. vp starts nonzero so that a row expecting
        // false fails if it is left unwritten.
        int16_t ix = 0, vp = -1;
        str2dec(c.text, &ix, &d, &vp);
        EXPECT_EQ(ix, c.ix);
        EXPECT_EQ(vp != 0, c.vp);
        EXPECT_EQ(d.sgn, c.sgn);
        EXPECT_EQ(Sig(d), c.sig);
        EXPECT_EQ(d.exp, c.exp);
    }
}

TEST(SANE, NumbersFromRecords) {
    struct Case { const char* text; double value; };
    const Case cases[] = {{"2147483647", 2147483647.0}, {"-2147483648", -2147483648.0}, {"12.5", 12.5},
                          {"1e300", 1e300}, {"0.1", 0.1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        decimal d{};
        int16_t ix = 0, vp = 0;
        str2dec(c.text, &ix, &d, &vp);
        // Exact equality is meant: 0.1 has to become the same double as the literal.
        EXPECT_EQ(dec2num(&d), c.value);
    }
    decimal nan{};
    int16_t ix = 0, vp = 0;
    str2dec("x", &ix, &nan, &vp);
    // A NaN equals nothing, itself included, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(dec2num(&nan)));
}

TEST(SANE, FormattingNumbers) {
    struct Case { char style; int16_t digits; double x; const char* text; };
    // digits counts places after the point for FIXEDDECIMAL and significant digits for
    // FLOATDECIMAL. The float style puts a blank where a minus sign would stand.
    const Case cases[] = {
        {FIXEDDECIMAL, 0, 123.0, "123"},
        {FIXEDDECIMAL, 0, -2147483648.0, "-2147483648"},
        {FIXEDDECIMAL, 0, 0.0, "0"},
        {FIXEDDECIMAL, 2, 3.14159, "3.14"},
        {FIXEDDECIMAL, 1, 9.96, "10.0"},
        {FIXEDDECIMAL, 3, 0.5, "0.500"},
        {FIXEDDECIMAL, 2, 0.004, "0.00"},
        {FLOATDECIMAL, 5, 12345.0, " 1.2345e+4"},
        {FLOATDECIMAL, 3, -0.00125, "-1.25e-3"},
        {FLOATDECIMAL, 2, INFINITY, " INF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const decform f{c.style, 0, c.digits};
        decimal d{};
        num2dec(&f, c.x, &d);
        char text[256];
        dec2str(&f, &d, text);
        EXPECT_STREQ(text, c.text);
    }
}
