// runtime/links/OutsideStatements.h
#pragma once
// Statements another program sends (a link's or the automation object's Execute) run as
// block code does: the abort key in the window, or an interrupt of a program without
// windows, stops them. A stop or a failure ends only those statements; the caller hears
// of it in words.
#include <csignal>
#include <string>

namespace runtime {

// Runs Mac Roman statements at once; false with the reason in Mac Roman words in `why`
// when they do not compile, were stopped or failed.
bool RunOutsideStatements(const std::string& statements, std::string* why);

// Non-zero while statements from another program run. Read by signal handlers: an
// interrupt then stops the statements instead of ending the program.
extern volatile std::sig_atomic_t gOutsideStatementsRunning;

}  // namespace runtime
