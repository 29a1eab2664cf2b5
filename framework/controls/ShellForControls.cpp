// framework/controls/ShellForControls.cpp
#include "framework/controls/ShellForControls.h"

namespace {
// Holds the current shell by address, with a default at the start and after a reset; an installed
// shell must outlive its use.
ShellForControls sNoShell;
ShellForControls* sShell = &sNoShell;
}  // namespace

ShellForControls& TheShellForControls() { return *sShell; }
void SetShellForControls(ShellForControls& shell) { sShell = &shell; }
void ResetShellForControls() { sShell = &sNoShell; }
