/*
 * Keeps only the address of the installed shell, which must therefore outlive its use; a reset
 * returns to the default.
 */
#include "framework/text/ShellForText.h"

namespace {

ShellForText sShellForTextDefault;
ShellForText* sShellForTextShell = &sShellForTextDefault;

}  // namespace

ShellForText& TheShellForText() { return *sShellForTextShell; }
void SetShellForText(ShellForText& shell) { sShellForTextShell = &shell; }
void ResetShellForText() { sShellForTextShell = &sShellForTextDefault; }
