// devtools/structure/IncludeWindows.cpp
#include "devtools/structure/IncludeWindows.h"

#include "devtools/compiler/CompileError.h"
#include "devtools/driver/IncludeFiles.h"
#include "devtools/structure/CScriptPane.h"
#include "toolbox/text/PascalStrings.h"

namespace {
// Routes requests about include files to the installed IncludeWindows, or to a headless default,
// and takes compile errors to the source they belong to. sWindows is never null, but it keeps only
// an address, so an installed object must outlive its use.
IncludeWindows sHeadless;
IncludeWindows* sWindows = &sHeadless;
CScriptPane* sCompilingPane = nullptr;
}  // namespace

void IncludeWindows::ShowIncludeError(ConstStr255Param name, const vorl::CompileErrorReport& report) {
    OpenInclude(name, report.offset);
}

IncludeWindows& TheIncludeWindows() { return *sWindows; }
void SetIncludeWindows(IncludeWindows& windows) { sWindows = &windows; }
void ResetIncludeWindows() { sWindows = &sHeadless; }

// The previous pane is saved, so nested compiles restore it when their guards end in reverse
// order.
CompilingSourcePane::CompilingSourcePane(CScriptPane* pane) : saved_(sCompilingPane) { sCompilingPane = pane; }
CompilingSourcePane::~CompilingSourcePane() { sCompilingPane = saved_; }

void ShowCompileErrorPlace(const vorl::CompileErrorReport& report) {
    if (report.level == 0) {
        if (sCompilingPane != nullptr) sCompilingPane->ShowCompileError(report);
        return;
    }
    // Include numbers count from 1: number 3 is index 2. A number outside the list shows nothing.
    const int32_t index = report.includeNumber - 1;
    if (index < 0 || index >= static_cast<int32_t>(vorl::includeFileNames.size())) return;
    Str255 name;
    ToPascal(vorl::includeFileNames[static_cast<size_t>(index)], name);
    TheIncludeWindows().ShowIncludeError(name, report);
}
