// framework/text/ShellForStyledText.cpp
#include "framework/text/ShellForStyledText.h"

namespace {

ShellForStyledText sShellForStyledTextDefault;
ShellForStyledText* sShellForStyledTextShell = &sShellForStyledTextDefault;

}  // namespace

ShellForStyledText& TheShellForStyledText() { return *sShellForStyledTextShell; }
void SetShellForStyledText(ShellForStyledText& shell) { sShellForStyledTextShell = &shell; }
void ResetShellForStyledText() {
    // Anything set on the default shell is dropped too, not just the installed one.
    sShellForStyledTextDefault = ShellForStyledText();
    sShellForStyledTextShell = &sShellForStyledTextDefault;
}

TextHooksScope::TextHooksScope() {
    // The hooks must be read before they are cleared below.
    TheShellForStyledText().GetTextHooks(saved_);
    void* const none[2] = {nullptr, nullptr};
    TheShellForStyledText().SetTextHooks(none);
}

// The hooks go to the shell installed at this moment, so the shell should not be exchanged during
// the scope.
TextHooksScope::~TextHooksScope() { TheShellForStyledText().SetTextHooks(saved_); }
