// app/tests/BuiltProgram.h
#pragma once
// The built program's folder and the sample tank model the build writes beside it, where
// many of the program's tests start.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "app/Program.h"

inline std::string ProgramFolder() { return BuiltProgramFolder(KORVAN_BUILD_DIR); }
inline const std::string kTank = std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok";

// Runs the built program on `model` without a display, with its configuration in a folder
// beside the model; answers what it printed to stdout and stderr together. `status` gets
// the exit status (-1 when a signal ended it), `signalled` whether a signal did.
inline std::string RunProgramOnModel(const std::string& model, int* status, bool* signalled = nullptr) {
    std::string out;
    const std::string config = model.substr(0, model.find_last_of('/')) + "/config";
    FILE* pipe = popen(("XDG_CONFIG_HOME='" + config + "' '" + std::string(KORVAN_PROGRAM) + "' '" + model + "' 2>&1").c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int raw = pclose(pipe);
    if (signalled != nullptr) *signalled = WIFSIGNALED(raw) || (WIFEXITED(raw) && WEXITSTATUS(raw) >= 128);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

// Runs the built program on `model` with --headless (a display the test has open
// notwithstanding), its configuration in a folder beside the model; answers what it
// printed to stdout and stderr together, `status` the exit status (-1 for a signal).
inline std::string RunProgramHeadless(const std::string& model, int* status) {
    std::string out;
    const std::string config = model.substr(0, model.find_last_of('/')) + "/config";
    const std::string command = "XDG_CONFIG_HOME='" + config + "' timeout 60 '" + std::string(KORVAN_PROGRAM) +
                                "' --headless '" + model + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int raw = pclose(pipe);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}
