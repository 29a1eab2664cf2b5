// app/CrashFilter.h
#pragma once
// The process's filter for fatal signals (a bad memory access, a bad instruction, an
// arithmetic fault, an abort). It writes a crash report, saying whether block code was
// running, to standard error and to a file in the user's configuration folder, and then
// hands the signal to whatever handled it before (by default the process ends). It
// touches no other file: documents are only ever replaced whole by their own saves, so
// what the user last saved stays as it was.
//
// Everything the filter does while a signal is being handled is async-signal-safe: the
// report's path and texts are made when the filter is installed, and the report is
// written with write(2).
#include <csignal>
#include <cstdint>
#include <string>

// The report's file name inside the folder given to SetCrashHandlerFilter.
constexpr const char* kCrashReportName = "crash report.txt";
// The words every report begins with.
constexpr const char* kUnhandledExceptionText = "An Unhandled Exception has occured ";

// Installs the filter once, with its report in `reportFolder` (made when missing; an
// empty folder writes the report to standard error only), and remembers the handlers it
// replaces. Answers 1.
int32_t SetCrashHandlerFilter(const std::string& reportFolder);
// Puts the remembered handlers back (for tests and the program's end).
void RemoveCrashHandlerFilter();

// The signal handler: runs KorvanFilter, then passes the signal on.
void CrashHandlerExceptionFilter(int signal, siginfo_t* info, void* context);
// Puts the previous handler back and writes the report; answers 0 (go on to the previous
// handler).
int32_t KorvanFilter(int signal, const siginfo_t* info);
