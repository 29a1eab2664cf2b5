// app/CrashFilter.cpp
#include "app/CrashFilter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "model/run/ReportTrace.h"
#include "shell/ErrorState.h"

namespace {

// Turns a fatal signal into a written report and then leaves the signal to the earlier handler.
// SetCrashHandlerFilter prepares what must not wait for the signal: the path, the backtrace code,
// a separate stack and the saved handlers. When a signal arrives, KorvanFilter puts the earlier
// handler back and writes the reports, and PassOn raises the signal again where it would not
// repeat by itself. kFatalSignals and sPrevious use the same indexes, so their order has to agree.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];
constexpr size_t kAltStackSize = 64 * 1024;
constexpr int kBacktraceDepth = 48;

bool sInstalled = false;
struct sigaction sPrevious[kSignalCount];
// Stays empty when there is no folder or the path does not fit; the report then goes to standard
// error only.
char sReportPath[4096];
// A stack of its own, so that a stack overflow can still be reported.
alignas(16) char sAltStack[kAltStackSize];

const char* SignalName(int signal) {
    switch (signal) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic fault)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (abort)";
    default: return "fatal signal";
    }
}

void Put(int fd, const char* text) {
    if (fd < 0) return;
    size_t left = std::strlen(text);
    while (left > 0) {
        // write may take only part of the text, so the loop continues from where it stopped. On an
        // error it gives up.
        const ssize_t n = write(fd, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

// A number in decimal or hexadecimal, without the C library's formatting.
void PutNumber(int fd, uint64_t value, unsigned base) {
    // Large enough for any 64-bit value, which needs at most 20 decimal or 16 hexadecimal digits.
    char digits[24];
    int n = 0;
    // Testing at the end gives the value 0 its one digit. The lowest digit comes first and the
    // order is reversed below: 254 in base 16 is stored as "ef" and written as 0xfe.
    do {
        digits[n++] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0 && n < 23);
    char text[26];
    int k = 0;
    if (base == 16) {
        text[k++] = '0';
        text[k++] = 'x';
    }
    while (n > 0) text[k++] = digits[--n];
    text[k] = 0;
    Put(fd, text);
}

void WriteReport(int fd, int signal, const siginfo_t* info, bool withBacktrace) {
    Put(fd, "Korvan: ");
    Put(fd, kUnhandledExceptionText);
    Put(fd, "\nsignal ");
    PutNumber(fd, static_cast<uint64_t>(signal), 10);
    Put(fd, ", ");
    Put(fd, SignalName(signal));
    // For these two signals si_addr holds the address whose access failed.
    if (info != nullptr && (signal == SIGSEGV || signal == SIGBUS)) {
        Put(fd, ", address ");
        PutNumber(fd, reinterpret_cast<uintptr_t>(info->si_addr), 16);
    }
    Put(fd, "\n");
    Put(fd, gInBlock ? "Block code was running.\n" : "No block code was running.\n");
    Put(fd, "The program ends here; the files saved before this moment are unchanged.\n");
    if (!withBacktrace) return;
    Put(fd, "Call stack:\n");
    void* frames[kBacktraceDepth];
    const int depth = backtrace(frames, kBacktraceDepth);
    // Writes straight to the descriptor, whereas backtrace_symbols would allocate memory inside
    // the handler.
    backtrace_symbols_fd(frames, depth, fd);
}

// A positive si_code marks a fault reported by the kernel. A signal raised here is blocked while
// its handler runs, so the earlier handler gets it after the return.
void PassOn(int signal, const siginfo_t* info) {
    // A fault repeats when the faulting instruction runs again under the previous
    // handler; a signal that was sent is sent once more.
    if (info == nullptr || info->si_code <= 0 || signal == SIGABRT) raise(signal);
}

}  // namespace

int32_t KorvanFilter(int signal, const siginfo_t* info) {
    // Has to happen before PassOn, or the signal would come straight back to this filter. Only
    // this signal's handler is restored.
    for (size_t i = 0; i < kSignalCount; ++i)
        if (kFatalSignals[i] == signal) sigaction(signal, &sPrevious[i], nullptr);
    // Standard error comes first because it needs no file to be opened.
    WriteReport(STDERR_FILENO, signal, info, false);
    // The report and trace being written would stay beside the model as hidden empty files.
    UnlinkUnfinishedReportFiles();
    if (sReportPath[0] != 0) {
        // A new report replaces the last one, and only the user may read it.
        const int fd = open(sReportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            WriteReport(fd, signal, info, true);
            close(fd);
            Put(STDERR_FILENO, "The crash report is in ");
            Put(STDERR_FILENO, sReportPath);
            Put(STDERR_FILENO, "\n");
        }
    }
    return 0;
}

void CrashHandlerExceptionFilter(int signal, siginfo_t* info, void* context) {
    (void)context;
    KorvanFilter(signal, info);
    PassOn(signal, info);
}

int32_t SetCrashHandlerFilter(const std::string& reportFolder) {
    // A second installation would save this filter as its own previous handler, and passing a
    // signal on would then never leave it.
    if (sInstalled) return 1;
    sReportPath[0] = 0;
    if (!reportFolder.empty()) {
        std::error_code ignored;
        // A failure here is not reported; if the folder is missing, the later open fails and no
        // file is written.
        std::filesystem::create_directories(reportFolder, ignored);
        const std::string path = reportFolder + "/" + kCrashReportName;
        // Strictly less leaves room for the terminating zero, so 4095 characters is the longest
        // path kept.
        if (path.size() < sizeof sReportPath) std::memcpy(sReportPath, path.c_str(), path.size() + 1);
    }
    // backtrace loads its unwinder on first use: do that now, not inside the handler.
    void* warm[1];
    backtrace(warm, 1);

    stack_t stack{};
    stack.ss_sp = sAltStack;
    stack.ss_size = sizeof sAltStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = CrashHandlerExceptionFilter;
    // SA_SIGINFO selects the handler with three arguments. SA_ONSTACK runs it on the stack set
    // above, since an overflowed stack has no room for it.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kSignalCount; ++i) sigaction(kFatalSignals[i], &action, &sPrevious[i]);
    sInstalled = true;
    return 1;
}

void RemoveCrashHandlerFilter() {
    if (!sInstalled) return;
    for (size_t i = 0; i < kSignalCount; ++i) sigaction(kFatalSignals[i], &sPrevious[i], nullptr);
    sInstalled = false;
}
