// testsupport/OutsideProgram.h
#pragma once
// Tests that drive the program from another process (gdbus, a Python client, a second
// korvan) start it with both its output streams in one file, which the test reads once
// the process has ended.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace testsupport {

// Starts argv (looked up on PATH) with standard output and error written to `out`;
// its process number, or -1 when it could not be started. The process ends with the test
// program, also when that is killed before it could stop it: left running (a korvan in the
// middle of endless statements, say), it would take a core from every test after it.
inline pid_t StartOutside(std::vector<std::string> argv, const std::string& out) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        const int file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (file < 0 || dup2(file, 1) < 0 || dup2(file, 2) < 0) _exit(127);
        if (file > 2) close(file);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

}  // namespace testsupport
