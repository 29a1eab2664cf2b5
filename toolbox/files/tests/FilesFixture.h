// toolbox/files/tests/FilesFixture.h
#pragma once
// A temporary folder for each test, and Toolbox strings made from text.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "toolbox/files/Files.h"
#include "testsupport/TempPath.h"
#include "toolbox/text/PascalStrings.h"

// A Str255 made from Mac Roman bytes.
struct PStr {
    // A length byte followed by room for 255 characters.
    unsigned char s[256];
    // The text may have at most 255 bytes, the most that the length byte and the array can hold.
    // The constructor is implicit, so a std::string can be passed too.
    PStr(std::string_view text) {
        s[0] = static_cast<unsigned char>(text.size());
        std::memcpy(s + 1, text.data(), text.size());
    }
    operator const unsigned char*() const { return s; }
    // The writable form serves fields such as ioNamePtr. Either pointer is good only as long as
    // the PStr lives; a temporary lasts to the end of the full call expression.
    operator unsigned char*() { return s; }
};

inline std::string Text(const unsigned char* p) { return FromPascal(p); }

class FilesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(DirIDForPath(folder, &folderID), noErr);
        savedCurrent = std::filesystem::current_path();
    }
    void TearDown() override { std::filesystem::current_path(savedCurrent); }

    std::string PathOf(const std::string& relative) const { return folder + "/" + relative; }

    void WriteHostFile(const std::string& relative, const std::string& content) const {
        // The stream is a temporary, so the file is closed and its contents written out by the end
        // of the statement.
        std::ofstream(PathOf(relative), std::ios::binary) << content;
    }
    std::string ReadHostFile(const std::string& relative) const {
        std::ifstream in(PathOf(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool HostExists(const std::string& relative) const {
        struct stat st;
        // lstat does not follow links, so a dangling link still exists.
        return lstat(PathOf(relative).c_str(), &st) == 0;
    }

    // Must stay declared before folder, whose initializer reads it.
    const testsupport::TempFolder temp{"files"};
    const std::string folder = temp.Path();
    int32_t folderID = 0;
    std::filesystem::path savedCurrent;
};
