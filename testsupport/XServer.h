// testsupport/XServer.h
#pragma once
// For tests on the real display (SDL2): the X server they draw on. With DISPLAY set the
// test uses it; otherwise it starts Xvfb on the first free display number and stops it
// again at the end.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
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
        for (int n = 91; n < 100; ++n) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            struct stat st;
            if (stat(socket.c_str(), &st) == 0 || stat(lock.c_str(), &st) == 0) continue;
            const std::string display = ":" + std::to_string(n);
            const char* argv[] = {"Xvfb", display.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", nullptr};
            if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
            for (int i = 0; i < 100; ++i) {
                if (stat(socket.c_str(), &st) == 0) {
                    setenv("DISPLAY", display.c_str(), 1);
                    return true;
                }
                usleep(50000);
            }
            Stop();
            return false;
        }
        return false;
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
