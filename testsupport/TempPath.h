// testsupport/TempPath.h
#pragma once
// ctest runs every test in a process of its own and many at once, so a fixed name in the
// temporary folder would be shared by tests running side by side: one test could truncate
// a file another is reading. The process number keeps each test's files its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace testsupport {

inline std::string TempPath(const std::string& name) {
    return testing::TempDir() + name + "." + std::to_string(::getpid());
}

}  // namespace testsupport
