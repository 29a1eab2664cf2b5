// testsupport/OutsideProgram.h
#pragma once
// Tests that drive the program from another process (gdbus, a Python client, a second
// korvan) start it with both its output streams in one file, which the test reads once
// the process has ended.
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

// Starts argv (looked up on PATH) with standard output and error written to `out`;
// its process number, or -1 when it could not be started.
inline pid_t StartOutside(std::vector<std::string> argv, const std::string& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

}  // namespace testsupport
