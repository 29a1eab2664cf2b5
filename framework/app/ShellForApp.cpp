// framework/app/ShellForApp.cpp
#include "framework/app/ShellForApp.h"

#include "toolbox/memory/Memory.h"

// Keeps the current shell behind a pointer that starts at a built-in default, so callers have a
// usable object before one is installed.
void ShellForApp::PurgeSpace(int32_t* resources, int32_t* memory) {
    constexpr int32_t kPlenty = 2000000000;
    *resources = kPlenty;
    const int32_t free = FreeMem();
    *memory = free > 0 ? free : kPlenty;
}

namespace {

ShellForApp sNoShell;
ShellForApp* sShell = &sNoShell;

}  // namespace

ShellForApp& TheShellForApp() { return *sShell; }
// Only the address is kept, so the shell must outlive its installation.
void SetShellForApp(ShellForApp& shell) { sShell = &shell; }
void ResetShellForApp() { sShell = &sNoShell; }
