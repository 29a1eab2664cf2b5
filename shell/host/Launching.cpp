// shell/host/Launching.cpp
#include "shell/host/Launching.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <filesystem>

#include "shell/host/HostPaths.h"

namespace {

// Starts programs through a double fork and reports back whether the exec worked. Launch does the
// work: the child forks the program and exits, and fixed-size reports come back over a pipe until
// its last write end closes. LaunchProgram, the two desktop openers and WinLaunch are thin layers
// over it, and LoadStatfit looks for its program by name before handing the path to the opener.
std::string gOpener = "xdg-open";

}  // namespace

void SetDesktopOpener(const std::string& program) { gOpener = program.empty() ? "xdg-open" : program; }
const std::string& DesktopOpener() { return gOpener; }

namespace {

// What the process between us and the program reports through the pipe.
struct LaunchReport {
    int32_t kind;    // kExecFailed or kExited
    int32_t value;   // the exec's error number, or the program's exit status
};
constexpr int32_t kExecFailed = 0, kExited = 1;

// A report is far smaller than PIPE_BUF, so the pipe takes it in one piece even with two writers.
void Report(int fd, int32_t kind, int32_t value) {
    const LaunchReport r{kind, value};
    (void)!write(fd, &r, sizeof r);
}

// Starts the program as a grandchild, so that it never waits to be reaped by us. With
// `watchMs` above 0 the process between waits that long for the program to end and
// reports its exit status (`*exited` then true): an opener that fails, fails at once.
int Launch(const std::vector<std::string>& argv, int watchMs, bool* exited, int* exitStatus) {
    if (exited != nullptr) *exited = false;
    if (argv.empty() || argv[0].empty()) return EINVAL;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The exec's failure comes back through a pipe that closes on a successful exec.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return errno;
    const pid_t child = fork();
    if (child < 0) {
        // Kept before the closes, which may change errno.
        const int e = errno;
        close(report[0]);
        close(report[1]);
        return e;
    }
    if (child == 0) {
        close(report[0]);
        // A session of its own keeps the terminal's signals, such as Ctrl-C, away from the
        // program.
        setsid();
        const pid_t grandchild = fork();
        if (grandchild < 0) {
            Report(report[1], kExecFailed, errno);
            _exit(1);
        }
        if (grandchild > 0) {
            // With watchMs 0 the loop is skipped and the child exits at once. With 25 it polls up
            // to three times, about 10 ms apart.
            for (int waited = 0; waited < watchMs; waited += 10) {
                int status = 0;
                if (waitpid(grandchild, &status, WNOHANG) == grandchild) {
                    // A program ended by signal 9 is reported as 137, the shells' convention.
                    if (WIFEXITED(status)) Report(report[1], kExited, WEXITSTATUS(status));
                    else if (WIFSIGNALED(status)) Report(report[1], kExited, 128 + WTERMSIG(status));
                    break;
                }
                usleep(10000);
            }
            // _exit leaves out the exit handlers and buffered output copied from the parent, which
            // would otherwise run or appear twice.
            _exit(0);
        }
        execvp(args[0], args.data());
        Report(report[1], kExecFailed, errno);
        _exit(127);
    }
    // Our own write end has to go, or the read loop below would never see the end of the pipe.
    close(report[1]);
    int status = 0;
    // Reaps the child, so no zombie stays. Waiting before reading cannot block it, as its few
    // bytes fit in the pipe.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int failure = 0;
    LaunchReport r{};
    for (;;) {
        const ssize_t got = read(report[0], &r, sizeof r);
        if (got < 0 && errno == EINTR) continue;
        if (got != static_cast<ssize_t>(sizeof r)) break;
        // When a watched exec fails, both reports can come: the error number here and exit status
        // 127 below. EIO keeps a failure with number 0 from reading as success.
        if (r.kind == kExecFailed && failure == 0) failure = r.value != 0 ? r.value : EIO;
        if (r.kind == kExited && exited != nullptr && exitStatus != nullptr) {
            *exited = true;
            *exitStatus = r.value;
        }
    }
    close(report[0]);
    return failure;
}

}  // namespace

int LaunchProgram(const std::vector<std::string>& argv) { return Launch(argv, 0, nullptr, nullptr); }

int OpenWithDesktop(const std::string& target) {
    if (target.empty()) return EINVAL;
    return LaunchProgram({gOpener, target});
}

int OpenWithDesktopWatched(const std::string& target, int watchMs, bool* exited, int* exitStatus) {
    if (target.empty()) return EINVAL;
    return Launch({gOpener, target}, watchMs, exited, exitStatus);
}

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> out;
    std::string current;
    // any marks that an argument has begun, so a pair of quotes with nothing between them still
    // yields an empty argument.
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

Boolean gStatfitPresent = false;

namespace {

// The entry of `folder` named `name` with its letters' case ignored; empty when none.
std::string EntryIgnoringCase(const std::string& folder, const std::string& name) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string found = entry.path().filename().string();
        // The sizes go first because std::equal reads as many characters of name as found has.
        if (found.size() == name.size() &&
            std::equal(found.begin(), found.end(), name.begin(),
                       [](char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); }))
            return entry.path().string();
    }
    return {};
}

}  // namespace

std::string StatfitFolder(const std::string& programFolder) {
    std::string folder = EntryIgnoringCase(programFolder, "StatFit");
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(folder, error) ? folder : std::string();
}

Boolean LoadStatfit() {
    std::string folder = StatfitFolder(AppFolder());
    // Without a match a lower-case path is made up, so the opener still gets something to try.
    if (folder.empty()) folder = AppFolder() + "/statfit";
    std::string program = EntryIgnoringCase(folder, "statfit.exe");
    if (program.empty()) program = folder + "/statfit.exe";
    OpenWithDesktop(program);
    return false;
}
