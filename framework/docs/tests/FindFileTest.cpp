// Looking for a file by name in a folder tree: depth first, past folders of the same
// name, never through symbolic links, never forever.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/docs/FindFile.h"
#include "testsupport/PascalStrings.h"
#include "testsupport/TempPath.h"
#include "toolbox/files/Files.h"

namespace {

namespace fs = std::filesystem;

class FindFile : public testing::Test {
protected:
    FindFile() : tree_("findfile") {}
    std::string Root() const { return tree_.Path(); }
    void File(const std::string& rel) {
        fs::create_directories(fs::path(Root() + "/" + rel).parent_path());
        std::ofstream(Root() + "/" + rel) << "x";
    }
    void Folder(const std::string& rel) { fs::create_directories(Root() + "/" + rel); }
    int32_t DirOf(const std::string& rel) const {
        int32_t id = 0;
        EXPECT_EQ(DirIDForPath(rel.empty() ? Root() : Root() + "/" + rel, &id), noErr) << rel;
        return id;
    }
    int16_t Volume() const {
        FSSpec fileSpec{};
        PathToFSSpec(Root() + "/probe", &fileSpec);
        return fileSpec.vRefNum;
    }
    int32_t Find(const char* name) const { return FindFileInVol(testsupport::PName(name).s, Volume(), DirOf("")); }

private:
    testsupport::TempFolder tree_;
};

TEST_F(FindFile, AnswersTheFolderFirstReachedDepthFirst) {
    File("top.lbr");
    File("a/b/deep.lbr");
    File("a/twice.lbr");
    File("c/twice.lbr");
    File("b/twice.lbr");
    Folder("named.lbr/inner");
    File("z/named.lbr");
    EXPECT_EQ(Find("top.lbr"), DirOf(""));
    EXPECT_EQ(Find("deep.lbr"), DirOf("a/b"));
    EXPECT_EQ(Find("twice.lbr"), DirOf("a"));      // "a" is listed before "b" and "c"
    EXPECT_EQ(Find("named.lbr"), DirOf("z"));      // a folder of that name is no answer
    EXPECT_EQ(Find("missing.lbr"), 0);
}

TEST_F(FindFile, FollowsNoLinksAndEndsInALoop) {
    File("real/inside.lbr");
    fs::create_directory_symlink(Root() + "/real", Root() + "/alink");
    fs::create_directory_symlink(Root(), Root() + "/real/up");   // a loop through a link
    Folder("other");
    File("outside/only.lbr");
    fs::create_directory_symlink(Root() + "/outside", Root() + "/other/elsewhere");
    EXPECT_EQ(Find("inside.lbr"), DirOf("real"));   // not through "alink"
    EXPECT_EQ(Find("nowhere.lbr"), 0);                // the loop ends
    fs::remove_all(Root() + "/outside/only.lbr");
    EXPECT_EQ(Find("only.lbr"), 0);                   // only reachable through a link
}

TEST_F(FindFile, StopsAtItsDepthLimit) {
    std::string shallow, deep;
    for (int i = 0; i < 63; ++i) shallow += "d/";
    for (int i = 0; i < 65; ++i) deep += "e/";
    File(shallow + "near.lbr");
    File(deep + "far.lbr");
    EXPECT_EQ(Find("near.lbr"), DirOf(shallow.substr(0, shallow.size() - 1)));
    EXPECT_EQ(Find("far.lbr"), 0);
}

// A folder of more entries than a 16-bit index reaches, its one subfolder listed last:
// the search lists the folder once and goes past entry 32,767.
TEST_F(FindFile, SearchesPastThe32767thEntryOfAFolder) {
    Folder("crowded");
    for (int i = 0; i < 32800; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/crowded/f%05d", i);
        const int fd = ::open((Root() + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << name;
        ::close(fd);
    }
    File("crowded/zz/wanted.lbr");
    EXPECT_EQ(Find("wanted.lbr"), DirOf("crowded/zz"));
}

}  // namespace
