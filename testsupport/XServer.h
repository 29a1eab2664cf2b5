// testsupport/XServer.h
#pragma once
// For tests on the real display (SDL2): the X server they draw on. With DISPLAY set the
// test uses it; otherwise it starts Xvfb on a free display number and stops it again at
// the end.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace testsupport {

class XServer {
public:
    ~XServer() { Stop(); }
    bool Start() {
        if (const char* d = getenv("DISPLAY"); d != nullptr && *d != 0) return true;
        // Xvfb picks a free display itself and writes its number to the pipe, so tests
        // started side by side never share or race for one.
        int fds[2];
        if (pipe(fds) != 0) return false;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", nullptr};
        // The server ends with the test program, also when that dies without stopping it:
        // left running, it would hold the test's output open and its runner would wait.
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(127);
            close(fds[0]);
            execvp("Xvfb", const_cast<char**>(argv));
            _exit(127);
        }
        const bool spawned = pid_ > 0;
        close(fds[1]);
        std::string number;
        char c;
        while (spawned && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!spawned) pid_ = 0;
        if (number.empty()) {
            Stop();
            return false;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
        unsetenv("DISPLAY");
    }

private:
    pid_t pid_ = 0;
};

}  // namespace testsupport
