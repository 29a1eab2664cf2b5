// blockcall/tests/DateTextTest.cpp
#include "blockcall/DateText.h"

#include <gtest/gtest.h>

#include <string>

#include "blockcall/math/tests/ErrorRecorder.h"
#include "toolbox/text/PascalStrings.h"

namespace runtime {
namespace {

std::string Text(const unsigned char* p) { return FromPascal(p); }

// The count is a 32-bit unsigned number carried in an int32_t, so dates from 2040 come back
// negative and are cast before comparing. For 1 March 1904, 60 days (a leap year) give 5184000 and
// 13:05:09 adds 47109, in all 5231109. The 2040 case at 6:28:15 is 2^32 - 1, the last second that
// fits.
TEST(DateText, SecondsSince1904AsUnsigned) {
    struct Case { int32_t y, mo, d, h, mi, s; uint32_t seconds; const char* date; const char* time; };
    const Case cases[] = {
        {1904, 1, 1, 0, 0, 0, 0u, "1/1/1904", "12:00:00 AM"},
        {1904, 3, 1, 13, 5, 9, 5231109u, "3/1/1904", "1:05:09 PM"},
        {2000, 1, 1, 0, 0, 0, 3029529600u, "1/1/2000", "12:00:00 AM"},
        {2026, 12, 12, 23, 59, 59, 3879964799u, "12/12/2026", "11:59:59 PM"},
        {2040, 2, 6, 6, 28, 15, 4294967295u, "2/6/2040", "6:28:15 AM"},
        {2039, 14, 1, 0, 0, 0, 4294512000u, "2/1/2040", "12:00:00 AM"},   // month 14 carries
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        test::ErrorRecorder errors;
        const int32_t seconds = calcDate(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(static_cast<uint32_t>(seconds), c.seconds);
        EXPECT_TRUE(errors.None());
        unsigned char text[256];
        dateToString(text, seconds);
        EXPECT_EQ(Text(text), c.date);
        timeToString(text, seconds);
        EXPECT_EQ(Text(text), c.time);
    }
}

// A result of 0 is also the valid midnight of 1 January 1904, so the recorded error is what tells
// failure apart. Midnight of 7 February 2040 is the first midnight past the range, 63104 seconds
// beyond 2^32.
TEST(DateText, MomentsOutsideTheCountAreReported) {
    for (int32_t year : {2040, 2041, 2100, 1903}) {
        SCOPED_TRACE(year);
        test::ErrorRecorder errors;
        EXPECT_EQ(calcDate(year, year == 2040 ? 2 : 1, year == 2040 ? 7 : 1, 0, 0, 0), 0);
        ASSERT_EQ(errors.Errors().size(), 1u);
        EXPECT_EQ(errors.Errors()[0].number, 0);
    }
}


}  // namespace
}  // namespace runtime
