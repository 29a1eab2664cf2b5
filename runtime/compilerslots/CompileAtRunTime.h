// runtime/compilerslots/CompileAtRunTime.h
#pragma once
// Compiling text while a model runs: an equation typed by the user becomes a REAL
// function of 10 or 20 named REAL arguments kept in a dynamic array of the block (run
// later by EquationCalculate), and a text of statements is compiled and run once. The
// text is wrapped into a function named ____CF____ and compiled without a structure
// window and without debugging.
#include <cstdint>
#include <string>

#include "toolbox/MacTypes.h"

namespace runtime {

// The generated text of the call in progress; nothing of it outlives the call.
extern Handle gCompiledEqnTextH;

constexpr int16_t kErrNoTextMemory = 109;
constexpr int16_t kErrInvalidName = 110;     // item of the run-time messages, after the name
constexpr int16_t kErrEquationArray = 112;
constexpr int16_t kErrNoResultName = 113;

// The name's length when it is a valid name (1 to 31 letters, digits or "_", not
// beginning with a digit); 0 when it is empty, and 0 after a run-time error that quotes
// any other name.
int16_t testCompileName(ConstStr255Param name);
// Appends the declaration of parameter `number` and "," to `text`: "Real " and the label,
// or "Real _d" and the number when the label is empty. False after testCompileName
// refused the label.
bool addLabelToFunc(std::string& text, ConstStr255Param label, int16_t number);

// Slot 194: compiles `equation` as the REAL function of ten arguments named by the labels,
// whose result is the variable `result`, into dynamic array `arrayNumber` of the block.
// Answers 0 when it compiled, else the number of compile errors; then the array holds no
// code and, for an item of 0 or above, the block's dialog shows the error in that item.
int32_t EquationCompile(unsigned char* label1, unsigned char* label2, unsigned char* label3,
                        unsigned char* label4, unsigned char* label5, unsigned char* label6,
                        unsigned char* label7, unsigned char* label8, unsigned char* label9,
                        unsigned char* label10, unsigned char* result, unsigned char* equation,
                        int32_t item, int32_t arrayNumber);
// Slot 1236: the same with twenty arguments; the equation is `first` followed by
// `second`, each shown in its own dialog item.
int32_t EquationCompile20(unsigned char* label1, unsigned char* label2, unsigned char* label3,
                          unsigned char* label4, unsigned char* label5, unsigned char* label6,
                          unsigned char* label7, unsigned char* label8, unsigned char* label9,
                          unsigned char* label10, unsigned char* label11, unsigned char* label12,
                          unsigned char* label13, unsigned char* label14, unsigned char* label15,
                          unsigned char* label16, unsigned char* label17, unsigned char* label18,
                          unsigned char* label19, unsigned char* label20, unsigned char* result,
                          unsigned char* first, unsigned char* second, int32_t firstItem,
                          int32_t secondItem, int32_t arrayNumber);
// Slot 1235: compiles the statements and runs them once as code of the calling block.
// Answers 0 when they ran or were empty, else the number of compile errors. The string is
// made a zero-terminated text in place.
int32_t CodeExecute(unsigned char* statements);
// Compiles a zero-terminated text of statements and runs it once; with keepBlock 0 it
// runs with no current block. Answers 0 when it ran, else the number of compile errors;
// `why`, when given, then receives the compiler's message and the line of the statements
// it names. Scripts that other programs send are run through here.
uint8_t CodeExecuteCString(const char* text, uint8_t keepBlock, std::string* why = nullptr);

}  // namespace runtime
