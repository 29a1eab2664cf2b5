// devtools/compiler/CompileError.h
#pragma once
// Compile errors: `errorStr` records the first error of a compile, with the offending
// token's place, and ends the compile with a silent failure.
#include <cstdint>
#include <string>

namespace vorl {

struct Symbol;

// List 320 of the program's resource file: compile error texts by error number, and
// the kind texts that name the symbol of an error.
constexpr int16_t kCompileErrorList = 320;
constexpr int16_t kKindPredefinedGlobal = 104;
constexpr int16_t kKindSystemFunction = 105;
constexpr int16_t kKindName = 106;
constexpr int16_t kKindFunction = 107;
constexpr int16_t kErrorLineText = 108;   // "Line ^L ...": ^L is the error's line
constexpr int16_t kCompileErrorAlert = 137;

// What the last compile error said and where it lies.
struct CompileErrorReport {
    int16_t number = 0;        // 0 for a syntax error (the text says it all)
    std::string message;       // the text shown: the given one, else entry `number` of list 320
    std::string symbolName;    // the symbol the error names, if any
    int16_t kindText = 0;      // entry of list 320 describing the symbol, 0 when none
    int32_t offset = 0;        // caret offset in the text of `level`
    int32_t line = 0;          // line number within that text
    int16_t level = 0;         // input level: 0 the block's source, above 0 an include file
    int16_t includeNumber = 0; // the include's number when level is above 0
};

extern CompileErrorReport gCompileError;
extern int32_t gCompileErrorCount;
// Set while text that another program sent compiles: its errors go back to that program
// in words, and nothing is shown on the user's screen.
extern bool gCompileErrorsQuiet;

// Reports a compile error and ends the compile. `text` is a zero-terminated Mac Roman
// text or null; with error number 0 and no text nothing happens.
void errorStr(int16_t error, const char* text, const Symbol* sym);

// Shows where an error lies before its alert: the structure window puts the caret in
// its source pane, the application opens an include file's window (set by them).
using CompileErrorPlaceProc = void (*)(const CompileErrorReport& report);
extern CompileErrorPlaceProc gShowCompileErrorPlace;

}  // namespace vorl
