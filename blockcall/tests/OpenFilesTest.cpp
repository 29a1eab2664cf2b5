// The table of the files block code has open: a file is found by the file name of a path,
// case-sensitively.
#include <gtest/gtest.h>

#include <cstring>

#include "blockcall/OpenFiles.h"

namespace {

void Enter(int entry, const char* name, int16_t refNum) {
    FileNameList[entry][0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(FileNameList[entry] + 1, name, std::strlen(name));
    refNumList[entry] = refNum;
}

const unsigned char* P(const char* s) {
    static Str255 buffer;
    buffer[0] = static_cast<unsigned char>(std::strlen(s));
    std::memcpy(buffer + 1, s, buffer[0]);
    return buffer;
}

TEST(OpenFiles, FoundByTheFileNameOfAPathCaseSensitively) {
    Enter(0, "data.txt", 7);
    Enter(kOpenFileEntries - 1, "last.txt", 9);
    struct Case {
        const char* path;
        int16_t refNum;
    } cases[] = {{"data.txt", 7},         {"/home/me/data.txt", 7}, {"C:\\Korvan\\data.txt", 7},
                 {"Data.txt", 0},         {"data.txt/", 0},         {"ata.txt", 0},
                 {"/x/last.txt", 9},      {"", 0},                  {"other.txt", 0}};
    for (const Case& c : cases) EXPECT_EQ(FindOpenFile(P(c.path)), c.refNum) << c.path;
    refNumList[0] = 0;
    EXPECT_EQ(FindOpenFile(P("data.txt")), 0) << "a closed entry";
    refNumList[kOpenFileEntries - 1] = 0;
}

}  // namespace
