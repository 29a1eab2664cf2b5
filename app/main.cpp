// app/main.cpp: the program's start-up on Linux.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "devtools/bindings/CompilerSlots.h"
#include "devtools/compiler/Prototypes.h"
#include "runtime/ErrorReporter.h"
#include "runtime/GlobalsRecord.h"
#include "runtime/bindings/SlotBindings.h"
#include "shell/ResourceSwap.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/resources/Resources.h"

namespace {

// The folder that holds the program; its resource file lies beside it.
std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string s(path, static_cast<size_t>(n));
    return s.substr(0, s.find_last_of('/'));
}

}  // namespace

int main(int argc, char** argv) {
    arena::Init();
    InstallResourceSwap();

    const std::string rsrc = ProgramFolder() + "/Korvan.RSR";
    const int16_t appRes = OpenResFileAtPath(rsrc, 1 /* read only */);
    if (appRes == -1) {
        std::fprintf(stderr, "Korvan: cannot open the resource file %s (error %d)\n", rsrc.c_str(), ResError());
        return 1;
    }
    // The base that block code sees: the globals record with its jump tables bound, and
    // run-time errors reported through the program's alert.
    InitGlobals();
    BindJumpTables();
    BindCompilerSlots();
    InstallRuntimeErrorReporting();
    vorl::gPrototypeTable = vorl::LoadPrototypeTable();
    std::printf("Korvan: resource file %s open, %d resource types, %s function prototypes\n", rsrc.c_str(),
                Count1Types(), vorl::gPrototypeTable != nullptr ? "with" : "without");

    int status = 0;
    for (int i = 1; i < argc; ++i) {
        FSSpec document;
        if (PathToFSSpec(argv[i], &document) != noErr) {
            std::fprintf(stderr, "Korvan: %s was not found\n", argv[i]);
            status = 1;
            continue;
        }
        std::printf("Korvan: document %s found; this build does not open models yet\n", argv[i]);
    }
    CloseResFile(appRes);
    return status;
}
