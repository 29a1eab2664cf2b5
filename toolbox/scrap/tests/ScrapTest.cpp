// Scrap Manager: typed entries, and text shared with the host clipboard.
#include <gtest/gtest.h>

#include <cstring>

#include "host/display/HeadlessDisplay.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/scrap/Scrap.h"

namespace {

TEST(Scrap, EntriesAreFoundByTypeWithTheirOffsets) {
    ASSERT_EQ(ZeroScrap(), noErr);
    const int16_t before = InfoScrap()->scrapCount;
    const char pict[] = {1, 2, 3};
    ASSERT_EQ(PutScrap(3, 'PICT', pict), noErr);
    ASSERT_EQ(PutScrap(5, 'TEXT', "Hello"), noErr);
    EXPECT_EQ(InfoScrap()->scrapCount, before);        // putting does not count as a change
    EXPECT_EQ(InfoScrap()->scrapSize, 8 + 4 + 8 + 6);

    Handle h = NewHandle(0);
    int32_t offset = 0;
    EXPECT_EQ(GetScrap(h, 'TEXT', &offset), 5);
    EXPECT_EQ(offset, 8 + 4 + 8);
    EXPECT_EQ(std::memcmp(*h, "Hello", 5), 0);
    EXPECT_EQ(GetScrap(nullptr, 'PICT', &offset), 3);
    EXPECT_EQ(offset, 8);
    EXPECT_EQ(GetScrap(h, 'styl', &offset), noTypeErr);
    EXPECT_EQ(PutScrap(-1, 'TEXT', "x"), paramErr);
    DisposeHandle(h);

    ZeroScrap();
    EXPECT_EQ(InfoScrap()->scrapCount, before + 1);
    EXPECT_EQ(GetScrap(nullptr, 'PICT', &offset), noTypeErr);
}

TEST(Scrap, TextGoesToAndComesFromTheHostClipboard) {
    host::HeadlessDisplay& display = host::Headless();
    ZeroScrap();
    const char text[] = "caf\x8E\rline two";          // Mac Roman e-acute, CR line end
    PutScrap(static_cast<int32_t>(std::strlen(text)), 'TEXT', text);
    EXPECT_EQ(display.ClipboardText(), "caf\xC3\xA9\nline two");

    // Another program copies: the scrap becomes that text, and the count moves on.
    const int16_t before = InfoScrap()->scrapCount;
    display.SetClipboardText("na\xC3\xAFve\r\nthree");
    EXPECT_EQ(InfoScrap()->scrapCount, before + 1);
    Handle h = NewHandle(0);
    int32_t offset;
    ASSERT_EQ(GetScrap(h, 'TEXT', &offset), 11);
    EXPECT_EQ(std::string(*h, 11), "na\x95ve\rthree");
    EXPECT_EQ(InfoScrap()->scrapCount, before + 1);   // seen once, counted once
    DisposeHandle(h);
}

}  // namespace
