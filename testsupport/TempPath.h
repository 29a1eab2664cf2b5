// testsupport/TempPath.h
#pragma once
// ctest runs every test in a process of its own and many at once, so a fixed name in the
// temporary folder would be shared by tests running side by side: one test could truncate
// a file another is reading. The process number keeps each test's files its own, and a
// temporary folder gets a name no other test has.
#include <gtest/gtest.h>
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

inline std::string TempPath(const std::string& name) {
    return testing::TempDir() + name + "." + std::to_string(::getpid());
}

// A new, empty folder in the temporary folder, removed with all it holds when the
// object goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& name) {
        std::string pattern = testing::TempDir() + "korvan-" + name + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "cannot make " + pattern);
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string Path(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace testsupport
