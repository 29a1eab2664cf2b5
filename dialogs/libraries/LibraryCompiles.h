// dialogs/libraries/LibraryCompiles.h
#pragma once
// Compiling the block types of every open library window in a series, and what such a
// compile asks of the application: the series itself (the application's operation, so
// that the compiler chore resumes it there), releasing the open models' block code
// before it is replaced, and bringing their blocks up to date afterwards. The default
// serves a program without an application object: the series runs here and the open
// models are reached through the model documents.
#include "toolbox/MacTypes.h"

class CVocab;

constexpr int16_t kCompileAllAlert = 154;        // "compile every open library?"; item 1 goes on
constexpr int16_t kCompileSelectedAlert = 155;   // "compile the selected blocks?"; item 1 goes on
constexpr int16_t kContinueCompileAlert = 156;   // "continue after the error?"; item 1 goes on

class LibraryCompileApplication {
public:
    virtual ~LibraryCompileApplication() = default;
    // Modes as the library window's compile takes them (0, 1 or 2).
    virtual void CompileLibraries(int32_t mode, Boolean ask);
    virtual void UnloadMods(Boolean force);
    virtual Boolean CheckChangedVocab(CVocab* vocab);
};

LibraryCompileApplication& TheLibraryCompileApplication();
void SetLibraryCompileApplication(LibraryCompileApplication& application);
void ResetLibraryCompileApplication();

// The series: asks first (alert 154) when `ask`, then compiles every library window from
// front to back (with `ask` all their rows are selected first) until one stops on an
// error or gStopAllCompiles is set. Library windows refuse to close meanwhile.
void CompileOpenLibraries(int32_t mode, Boolean ask);
