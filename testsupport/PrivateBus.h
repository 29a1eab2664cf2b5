// testsupport/PrivateBus.h
#pragma once
// A session bus of the test's own: a dbus-daemon listening on a socket in a folder of the
// test, named in DBUS_SESSION_BUS_ADDRESS while the object lives (the program's processes
// and outside clients started meanwhile find it there). Stopped and the variable put
// back when the object goes.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

extern char** environ;

namespace testsupport {

class PrivateBus {
public:
    // `folder` is the test's own folder; the socket is made in it.
    explicit PrivateBus(const std::string& folder) {
        socket_ = folder + "/session-bus";
        address_ = "unix:path=" + socket_;
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
            hadOld_ = true;
            old_ = old;
        }
        const std::string addressArg = "--address=" + address_;
        const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--nopidfile", addressArg.c_str(), nullptr};
        // The daemon holds none of the test's output (its notes, such as a file limit it may
        // not raise, are not the test's) and ends with the test program, also when that dies
        // without stopping it: left running, it would keep the test's runner waiting.
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(127);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, 1);
                dup2(null, 2);
            }
            execvp("dbus-daemon", const_cast<char**>(argv));
            _exit(127);
        }
        if (pid_ < 0) {
            pid_ = -1;
            return;
        }
        // Ready once its socket takes connections.
        for (int i = 0; i < 1000 && !ready_; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {   // no dbus-daemon here
                pid_ = -1;
                return;
            }
            ready_ = Accepts();
            if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    }
    ~PrivateBus() {
        Stop();
        if (hadOld_) setenv("DBUS_SESSION_BUS_ADDRESS", old_.c_str(), 1);
        else unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ::unlink(socket_.c_str());
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool Ready() const { return ready_; }
    // Ends the bus daemon, as when the session's bus goes away under its programs.
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    const std::string& Address() const { return address_; }

private:
    bool Accepts() const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0) return false;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket_.c_str(), sizeof address.sun_path - 1);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return ok;
    }

    pid_t pid_ = -1;
    bool ready_ = false;
    std::string socket_;
    std::string address_;
    bool hadOld_ = false;
    std::string old_;
};

}  // namespace testsupport
