// devtools/compiler/Tokenizer.h
#pragma once
// The Vorl tokenizer: reads the block's source and its include files a line at a time
// from an input stack, hands the parser one token with its value, and keeps the line
// counts, the caret position of the token and the checksum of the text read.
#include <cstdint>

namespace vorl {

struct SemRec;

constexpr int kInputLevels = 11;            // level 0 the block's source, 1..10 includes
constexpr int kLineLimit = 255;
constexpr int32_t kStrTabSize = 128001;
constexpr int kNumberLimit = 255;
constexpr unsigned char kEndOfInput = 0xFF;

// Input stack.
extern int16_t inclFileNestedStackIndex;
extern const unsigned char* inputText[kInputLevels];
extern int32_t inputTextSize[kInputLevels];
extern int32_t inputTextPos[kInputLevels];
extern int32_t oldTextPos[kInputLevels];
extern int32_t oldLinesCompiled[kInputLevels];
extern int16_t inclFileNumber[kInputLevels];

// Line and character state.
extern unsigned char curLine[kLineLimit + 3];
extern unsigned char ch;
extern int16_t lx;
extern int16_t errpos;
extern int32_t linesCompiled;
extern int32_t errorLinesCompiled;
extern uint32_t calcCodeCRC;

// The current token.
extern int16_t token;
extern SemRec* lsemp;

// String table of literals.
extern unsigned char strtab[kStrTabSize];
extern int32_t strtabx;

// Number text.
extern unsigned char numberBuffer[kNumberLimit + 2];
extern int16_t numberCharIndex;

// Called when a line with a count of 1 modulo 256 is read and at the end of each text:
// the compile driver refreshes its progress display and tests for a user abort there.
using CompileProgressProc = void (*)();
extern CompileProgressProc gCompileProgress;

// Handles a "#" include directive (the rest of it stands in curLine from lx on): reads
// the directive and pushes the include's text with PushInputLevel. Without one, "#"
// begins no token.
using IncludeOpenerProc = void (*)();
extern IncludeOpenerProc gOpenIncludeFile;

// Level 0: the block's own source (the text stays owned by the caller).
void SetSourceText(const unsigned char* text, int32_t size);
// Pushes an include file's text (copied) as the next level; the level is popped when its
// text is used up. With all 10 include levels in use: error 102.
void PushInputLevel(const unsigned char* text, int32_t size, int16_t includeNumber);
// Clears the input stack (after a compile, whatever its outcome).
void ClearInputLevels();

void get_token();
void nextch();
void backch();
void grabline();
// Copies the next line into `buf` (at most `limit` bytes plus an appended carriage
// return and a 0); returns buf, or null at the end of the level-0 text.
unsigned char* hgets(unsigned char* buf, int limit);
void putstrch(unsigned char c);
void putstr(const char* text);
void init_parser_tables();
// Empties the line and reads the first character (the tokenizer's part of `inittables`).
void ResetTokenizer();
// Multiplies 1.0 up to 10 to the power |n| (reciprocal for negative n); 309 and above: error 82.
double pwr10(int32_t n);

}  // namespace vorl
