// The table of the files block code has open: references never clash with the report and
// trace files, the table holds 200 files, and a file is found by its reference, its path
// or the file name of a path (case-sensitively).
#include <gtest/gtest.h>

#include <cstring>

#include "blockcall/OpenFiles.h"

namespace {

// Builds a length-prefixed string in one shared buffer, so a result lasts until the next call and
// two results cannot be used together. The text must fit the single length byte, at most 255
// characters.
const unsigned char* P(const char* s) {
    static Str255 buffer;
    buffer[0] = static_cast<unsigned char>(std::strlen(s));
    std::memcpy(buffer + 1, s, buffer[0]);
    return buffer;
}

// Takes a free entry and fills in its name and path, or returns null when the table is full. The
// copy length is the length byte plus the characters. The entry stays taken until CloseOpenFile.
OpenFileEntry* Enter(const char* name, const char* path) {
    OpenFileEntry* e = NewOpenFileEntry();
    if (e == nullptr) return nullptr;
    std::memcpy(e->name, P(name), std::strlen(name) + 1);
    e->path = path;
    return e;
}

TEST(OpenFiles, TwoHundredEntriesWithReferencesAboveTheReportsAndReusedWhenFreed) {
    int16_t first = 0, last = 0;
    for (int i = 0; i < kOpenFileEntries; ++i) {
        OpenFileEntry* e = Enter("f.txt", "/x/f.txt");
        ASSERT_NE(e, nullptr) << i;
        EXPECT_GT(e->refNum, 2) << "1 and 2 are the report and trace files";
        EXPECT_EQ(OpenFileByRef(e->refNum), e);
        if (i == 0) first = e->refNum;
        last = e->refNum;
    }
    EXPECT_EQ(NewOpenFileEntry(), nullptr) << "the 201st";
    // Closing one entry of the full table makes its reference invalid, and the next new entry gets
    // that same number.
    EXPECT_TRUE(CloseOpenFile(*OpenFileByRef(first)));
    EXPECT_EQ(OpenFileByRef(first), nullptr);
    OpenFileEntry* again = NewOpenFileEntry();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->refNum, first);
    // Emptying the whole table keeps these entries out of the next test. The references tried
    // afterwards are the reserved ones, a negative one, a closed one, one past the last and one
    // too large for int16_t.
    for (OpenFileEntry& e : gOpenFiles) CloseOpenFile(e);
    for (int32_t ref : {0, 1, 2, -1, static_cast<int32_t>(last), last + 1, 70000}) EXPECT_EQ(OpenFileByRef(ref), nullptr) << ref;
}

TEST(OpenFiles, FoundByPathAndByTheFileNameOfAPathCaseSensitively) {
    const int16_t data = Enter("data.txt", "/home/me/data.txt")->refNum;
    const int16_t last = Enter("/x/last.txt", "/x/last.txt")->refNum;
    // A refNum of 0 means not found. The part after the last slash or backslash must match in
    // full, so "ata.txt" fails as a mere ending and "data.txt/" has no file name left.
    // "/y/last.txt" finds the entry opened from /x, since the directory need not agree.
    struct Case {
        const char* path;
        int16_t refNum;
    } cases[] = {{"data.txt", data},    {"/home/me/data.txt", data}, {"C:\\Korvan\\data.txt", data},
                 {"Data.txt", 0},       {"data.txt/", 0},            {"ata.txt", 0},
                 {"/y/last.txt", last}, {"", 0},                     {"other.txt", 0}};
    for (const Case& c : cases) EXPECT_EQ(FindOpenFile(P(c.path)), c.refNum) << c.path;
    EXPECT_EQ(OpenFileByPath("/home/me/data.txt")->refNum, data);
    EXPECT_EQ(OpenFileByPath("/home/me/Data.txt"), nullptr);
    CloseOpenFile(*OpenFileByRef(data));
    EXPECT_EQ(FindOpenFile(P("data.txt")), 0) << "a closed entry";
    CloseOpenFile(*OpenFileByRef(last));
}

}  // namespace
