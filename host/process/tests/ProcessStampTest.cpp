// The stamp of a process: this one's runs, an ended child's has ended, and a stamp of
// another machine or a number given again to a later process is told apart.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "host/process/ProcessStamp.h"

namespace {

using host::StampedProcess;

TEST(ProcessStamp, TellsARunningProcessFromOneThatEnded) {
    const std::string mine = host::ThisProcessStamp();
    EXPECT_EQ(mine.find(' '), std::string::npos);
    EXPECT_EQ(host::StateOfProcess(mine), StampedProcess::Running);

    // A child's stamp, read while it runs and after it has ended.
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string stamp = host::ThisProcessStamp();
        if (write(toParent[1], stamp.data(), stamp.size()) < 0) _exit(2);
        char go;
        if (read(toChild[0], &go, 1) < 0) _exit(3);   // until the parent has looked
        _exit(0);
    }
    char buffer[256] = {0};
    const ssize_t n = read(toParent[0], buffer, sizeof buffer - 1);
    ASSERT_GT(n, 0);
    const std::string childStamp(buffer, static_cast<size_t>(n));
    EXPECT_EQ(host::StateOfProcess(childStamp), StampedProcess::Running);
    ASSERT_EQ(write(toChild[1], "x", 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) close(fd);
    EXPECT_EQ(host::StateOfProcess(childStamp), StampedProcess::Ended);

    const std::string machine = mine.substr(0, mine.find(':'));
    const std::string pid = std::to_string(getpid());
    struct Case { std::string stamp; StampedProcess state; };
    const Case cases[] = {
        {machine + ":" + pid + ":" + mine.substr(mine.rfind(':') + 1) + "1", StampedProcess::Ended},   // a later start
        {"another-machine:" + pid + mine.substr(mine.rfind(':')), StampedProcess::Unknown},
        {"", StampedProcess::Unknown},
        {machine + ":x1:0", StampedProcess::Unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(host::StateOfProcess(c.stamp), c.state) << c.stamp;
}

}  // namespace
