// testsupport/XServer.h
#pragma once
// For tests on the real display (SDL2): the X server they draw on. With DISPLAY set the
// test uses it; otherwise it starts Xvfb on a free display number and stops it again at
// the end.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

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
        const bool spawned = posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) == 0;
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
