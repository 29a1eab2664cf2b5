// model/blocktypes/tests/ModelResourcesTest.cpp
// The model's texts as the build compiles them into Korvan.RSR.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/ErrorAlert.h"   // kErrorMessageList
#include "model/blocktypes/tests/ModelTestSupport.h"
#include "toolbox/resources/Resources.h"

namespace {

using namespace modeltest;

// KORVAN_BUILD, else three folders above this program (build/model/blocktypes/<program>).
std::string BuildFolder() {
    if (const char* build = std::getenv("KORVAN_BUILD")) return build;
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    std::string path(exe, static_cast<size_t>(n));
    for (int i = 0; i < 3; ++i) path = path.substr(0, path.rfind('/'));
    return path;
}

class ModelResources : public testing::Test {
protected:
    void SetUp() override {
        std::string path = BuildFolder() + "/app/Korvan.RSR";
        struct stat st;
        if (stat(path.c_str(), &st) != 0) GTEST_SKIP() << path << " is not built";
        refNum_ = OpenResFileAtPath(path, 1);
        ASSERT_GT(refNum_, 0);
        dialogs::ClearAlertLog();
    }
    void TearDown() override {
        if (refNum_ > 0) CloseResFile(refNum_);
        dialogs::ClearAlertLog();
    }
    int16_t refNum_ = -1;
};

TEST_F(ModelResources, MessagesTheModelShows) {
    for (int16_t n : {2, 4, 9, 50, 82, 87, 97, 130, 192, 207, 220, 244}) {
        SCOPED_TRACE(testing::Message() << "message " << n);
        Str255 text;
        GetIndString(text, kErrorMessageList, n);
        EXPECT_GT(text[0], 0);
    }
    for (int16_t n : {1, 2, 3}) {
        Str255 text;
        GetIndString(text, 138, n);
        EXPECT_GT(text[0], 0);
    }
}

}  // namespace
