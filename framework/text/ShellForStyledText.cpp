// framework/text/ShellForStyledText.cpp
#include "framework/text/ShellForStyledText.h"

namespace {

ShellForStyledText sDefault;
ShellForStyledText* sShell = &sDefault;

}  // namespace

ShellForStyledText& TheShellForStyledText() { return *sShell; }
void SetShellForStyledText(ShellForStyledText& shell) { sShell = &shell; }
void ResetShellForStyledText() {
    sDefault = ShellForStyledText();
    sShell = &sDefault;
}

TextHooksScope::TextHooksScope() {
    TheShellForStyledText().GetTextHooks(saved_);
    void* const none[2] = {nullptr, nullptr};
    TheShellForStyledText().SetTextHooks(none);
}

TextHooksScope::~TextHooksScope() { TheShellForStyledText().SetTextHooks(saved_); }
