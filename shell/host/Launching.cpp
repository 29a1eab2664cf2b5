// shell/host/Launching.cpp
#include "shell/host/Launching.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "shell/host/HostPaths.h"

namespace {

std::string gOpener = "xdg-open";

}  // namespace

void SetDesktopOpener(const std::string& program) { gOpener = program.empty() ? "xdg-open" : program; }
const std::string& DesktopOpener() { return gOpener; }

int LaunchProgram(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return EINVAL;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The exec's failure comes back through a pipe that closes on a successful exec.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return errno;
    const pid_t child = fork();
    if (child < 0) {
        const int e = errno;
        close(report[0]);
        close(report[1]);
        return e;
    }
    if (child == 0) {
        // The program runs as a grandchild, so that it never waits to be reaped by us.
        close(report[0]);
        setsid();
        const pid_t grandchild = fork();
        if (grandchild < 0) {
            const int e = errno;
            (void)!write(report[1], &e, sizeof e);
            _exit(1);
        }
        if (grandchild > 0) _exit(0);
        execvp(args[0], args.data());
        const int e = errno;
        (void)!write(report[1], &e, sizeof e);
        _exit(127);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int failure = 0;
    ssize_t got;
    while ((got = read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    return got == static_cast<ssize_t>(sizeof failure) ? failure : 0;
}

int OpenWithDesktop(const std::string& target) {
    if (target.empty()) return EINVAL;
    return LaunchProgram({gOpener, target});
}

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> out;
    std::string current;
    bool inQuotes = false, any = false;
    for (size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        if (c == '\\' && i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
            current += '"';
            any = true;
            ++i;
        } else if (c == '"') {
            inQuotes = !inQuotes;
            any = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (any) out.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) out.push_back(current);
    return out;
}

int16_t WinLaunch(ConstStr255Param commandLine, Boolean background) {
    (void)background;
    LaunchProgram(SplitCommandLine(std::string(reinterpret_cast<const char*>(commandLine + 1), commandLine[0])));
    return 0;
}

Boolean LoadStatfit() {
    OpenWithDesktop(AppFolder() + "/statfit/statfit.exe");
    return false;
}
