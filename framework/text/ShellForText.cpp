#include "framework/text/ShellForText.h"

namespace {

ShellForText sDefault;
ShellForText* sShell = &sDefault;

}  // namespace

ShellForText& TheShellForText() { return *sShell; }
void SetShellForText(ShellForText& shell) { sShell = &shell; }
void ResetShellForText() { sShell = &sDefault; }
