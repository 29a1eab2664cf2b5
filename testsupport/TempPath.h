// testsupport/TempPath.h
#pragma once
// ctest runs every test in a process of its own and many at once, so a fixed name in the
// temporary folder would be shared by tests running side by side: one test could truncate
// a file another is reading. Each test process therefore writes inside a folder of its own
// in the temporary folder, removed with all it holds when the process ends, and a
// temporary folder gets a name no other test has. Pictures of the screen that a person
// should look at are kept instead, in one folder under the build tree.
#include <gtest/gtest.h>
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

// A new, empty folder in the temporary folder, removed with all it holds when the
// object goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& name) {
        std::string pattern = testing::TempDir() + "korvan-" + name + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "cannot make " + pattern);
        path_ = pattern;
        maker_ = ::getpid();
        Live().insert(this);
    }
    ~TempFolder() {
        Live().erase(this);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string Path(const std::string& name) const { return path_ + "/" + name; }

private:
    // A process that ends through exit() (a death test's child exits inside the test)
    // removes the folders it made and never got to destroy; its parent's stay.
    static std::set<TempFolder*>& Live() {
        static std::set<TempFolder*>* live = [] {
            std::atexit([] {
                std::error_code ignored;
                for (TempFolder* f : *live_)
                    if (f->maker_ == ::getpid()) std::filesystem::remove_all(f->path_, ignored);
            });
            return live_ = new std::set<TempFolder*>;
        }();
        return *live;
    }
    static inline std::set<TempFolder*>* live_ = nullptr;
    std::string path_;
    pid_t maker_ = 0;
};

namespace detail {
// The temporary folder of this test process, made at its first use. Only the process
// that made it removes it: a forked child that exits leaves it to its parent.
class ProcessFolder {
public:
    static const std::string& Path() {
        static ProcessFolder folder;
        return folder.folder_->Path();
    }

private:
    ProcessFolder() : folder_(new TempFolder("test-" + std::to_string(::getpid()))), owner_(::getpid()) {}
    ~ProcessFolder() {
        if (::getpid() == owner_) delete folder_;
    }
    TempFolder* folder_;
    pid_t owner_;
};
}  // namespace detail

// A file (or folder) name of the test's own, inside the test process's temporary folder.
inline std::string TempPath(const std::string& name) { return detail::ProcessFolder::Path() + "/" + name; }

// Where a test writes a picture of the screen for a person to look at: the folder
// "screenshots" of the build tree, kept after the run.
inline std::string ScreenshotPath(const std::string& name) {
#ifdef KORVAN_BUILD_DIR
    std::string build = KORVAN_BUILD_DIR;
#else
    const char* env = std::getenv("KORVAN_BUILD");
    std::string build = env != nullptr ? env : "";
#endif
    if (build.empty()) return TempPath(name);
    const std::string folder = build + "/screenshots";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder + "/" + name;
}

}  // namespace testsupport
