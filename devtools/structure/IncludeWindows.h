// devtools/structure/IncludeWindows.h
#pragma once
// What the structure window's panes and the include windows need of the application: to
// open an include file of the Extensions folder for editing (or bring its window forward)
// with the caret at an offset, and to bring the block types that use an include file up
// to date once it changed. The headless default does neither; the program's start-up sets
// the application's side.
#include "toolbox/MacTypes.h"

namespace vorl {
struct CompileErrorReport;
}
class CScriptPane;

class IncludeWindows {
public:
    virtual ~IncludeWindows() = default;
    virtual void OpenInclude(ConstStr255Param name, int32_t offset) {
        (void)name;
        (void)offset;
    }
    // A compile error in an include file: its window opens with the error selected and its
    // line in the line box; here only the caret goes to the error.
    virtual void ShowIncludeError(ConstStr255Param name, const vorl::CompileErrorReport& report);
    // An include window saved its file: the block types compiled with it are compiled again.
    virtual void IncludeSaved(ConstStr255Param name) { (void)name; }
    // Before a compile: the include windows with changes are saved and every include
    // window is closed, so that the compile reads the files as they were shown.
    virtual void BeforeCompile() {}
};

IncludeWindows& TheIncludeWindows();
void SetIncludeWindows(IncludeWindows& windows);
void ResetIncludeWindows();

// The source pane of the structure window that is compiling, for the time of the compile.
class CompilingSourcePane {
public:
    explicit CompilingSourcePane(CScriptPane* pane);
    ~CompilingSourcePane();
    CompilingSourcePane(const CompilingSourcePane&) = delete;
    CompilingSourcePane& operator=(const CompilingSourcePane&) = delete;

private:
    CScriptPane* saved_;
};

// Where a compile error is shown before its alert: in the compiling window's source pane
// for the block's own source, in the include file's window for an include.
void ShowCompileErrorPlace(const vorl::CompileErrorReport& report);
