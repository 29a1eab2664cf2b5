// runtime/compilerslots/CompileAtRunTime.cpp
#include "runtime/compilerslots/CompileAtRunTime.h"

#include <algorithm>
#include <cstring>

#include "blockcall/ErrorContext.h"
#include "blockcall/RuntimeErrorHook.h"
#include "blockcall/Trampoline.h"
#include "devtools/compiler/EquationCalls.h"
#include "devtools/compiler/CompileError.h"
#include "devtools/driver/Compile.h"
#include "model/blocks/AfterCodeEnds.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/ErrorReporter.h"
#include "runtime/arrays/DynamicArrays.h"
#include "runtime/compilerslots/EquationDialog.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace runtime {

Handle gCompiledEqnTextH = nullptr;

namespace {

constexpr char CR = '\r';
constexpr int kNameLimit = 31;
constexpr Size kEquationText = 2000;
constexpr Size kEquation20Text = 3000;
constexpr Size kStatementsText = 2000;

std::string Text(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

bool IsNameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

void DisposeText() {
    if (gCompiledEqnTextH != nullptr) {
        HUnlock(gCompiledEqnTextH);
        DisposeHandle(gCompiledEqnTextH);
        gCompiledEqnTextH = nullptr;
    }
}

// The text handle of this call, `capacity` bytes and locked while the text is built; a
// handle that an interrupted call left behind goes first. False after error 109.
bool MakeTextHandle(Size capacity) {
    DisposeText();
    gCompiledEqnTextH = NewHandle(capacity);
    if (gCompiledEqnTextH == nullptr) {
        RaiseRuntimeError(kErrNoTextMemory);
        return false;
    }
    HLock(gCompiledEqnTextH);
    return true;
}

// Puts the built text into the handle, cut to its length (no terminating zero), and
// compiles it; the handle is freed. A text longer than the handle's first size makes it
// grow rather than be cut. False after error 109; `code` is null after a compile error,
// which the compiler has shown.
bool CompileText(const std::string& text, Handle& code, vorl::CompileErrorReport& error) {
    code = nullptr;
    HUnlock(gCompiledEqnTextH);
    SetHandleSize(gCompiledEqnTextH, static_cast<Size>(text.size()));
    if (MemError() != noErr) {
        DisposeText();
        RaiseRuntimeError(kErrNoTextMemory);
        return false;
    }
    HLock(gCompiledEqnTextH);
    std::memcpy(*gCompiledEqnTextH, text.data(), text.size());
    code = vorl::CompileFreeStanding(reinterpret_cast<const unsigned char*>(*gCompiledEqnTextH),
                                     static_cast<int32_t>(text.size()), &error);
    DisposeText();
    return true;
}

// Frees a text handle that a refused argument left unfinished.
struct TextHandleGuard {
    ~TextHandleGuard() { DisposeText(); }
};

// The parameter list "Real ____CF____(" ... ")" of an equation function; false after a
// refused label.
bool BuildHeader(std::string& text, unsigned char* const* labels, int count) {
    text = "Real ____CF____(";
    for (int i = 0; i < count; ++i)
        if (!addLabelToFunc(text, labels[i], static_cast<int16_t>(i + 1))) return false;
    text.pop_back();   // the last ","
    text += ')';
    return true;
}

// The body around the equation text; `prefix` is the length before the equation.
bool BuildBody(std::string& text, ConstStr255Param result, const std::string& equation, int32_t& prefix) {
    if (result[0] == 0) {
        RaiseRuntimeError(kErrNoResultName);
        return false;
    }
    if (testCompileName(result) == 0) return false;
    const std::string name = Text(result);
    text += std::string{CR} + "{" + CR + "Real " + name + ";" + CR + CR;
    prefix = static_cast<int32_t>(text.size());
    text += equation + CR + ";" + CR + CR + "Return(" + name + ");" + CR + "}" + CR;
    return true;
}

// The block whose array receives the code, or null after error 112.
CBlock* EquationBlock(int32_t arrayNumber) {
    CBlock* block = CurrentBlock();
    if (arrayNumber <= 0 || arrayNumber > INT16_MAX || !IsDynArray(block, static_cast<int16_t>(arrayNumber))) {
        RaiseRuntimeError(kErrEquationArray);
        return nullptr;
    }
    return block;
}

// After a failed compile: the block's dialog opens and item `item` shows the caret at
// the error (`at`, counted from 1 in the item's text).
void ShowError(CBlock* block, int32_t item, int32_t at) {
    if (item < 0) return;
    {
        SavedBlockCall saved;   // opening the dialog runs the block's code
        block->OpenDialogBox(true);
    }
    TheEquationDialog().ShowEquationError(block, static_cast<int16_t>(std::min<int32_t>(item, INT16_MAX)),
                                          std::max<int32_t>(at - 1, 0));
}

// Compiles an equation of `count` labels into the block's array; answers the error
// count. `showError` places the caret after a failed compile (error position within
// the equation text).
template <typename ShowAt>
int32_t CompileEquation(unsigned char* const* labels, int count, unsigned char* result,
                        const std::string& equation, int32_t arrayNumber, Size capacity, ShowAt showError) {
    CBlock* block = EquationBlock(arrayNumber);
    if (block == nullptr) return 1;
    if (!MakeTextHandle(capacity)) return 1;
    TextHandleGuard guard;
    std::string text;
    int32_t prefix = 0;
    if (!BuildHeader(text, labels, count) || !BuildBody(text, result, equation, prefix)) return 1;
    vorl::CompileErrorReport error;
    Handle code = nullptr;
    if (!CompileText(text, code, error)) return 1;
    ReplaceDynArrayStorage(block, static_cast<int16_t>(arrayNumber), code);
    if (code != nullptr) return 0;
    showError(block, error.offset - prefix);
    return 1;   // the compiler stops at its first error
}

}  // namespace

int16_t testCompileName(ConstStr255Param name) {
    const int length = name[0];
    if (length == 0) return 0;
    bool valid = length <= kNameLimit && IsNameStart(name[1]);
    for (int i = 2; valid && i <= length; ++i) valid = IsNameChar(name[i]);
    if (valid) return static_cast<int16_t>(length);
    Str255 item = {0};
    GetIndString(item, kRuntimeErrorList, kErrInvalidName);
    const std::string message = "\"" + Text(name) + "\" " + Text(item);
    RaiseRuntimeError(0, message.c_str());
    return 0;
}

bool addLabelToFunc(std::string& text, ConstStr255Param label, int16_t number) {
    if (label[0] == 0) {
        text += "Real _d" + std::to_string(number);
    } else {
        if (testCompileName(label) == 0) return false;
        text += "Real " + Text(label);
    }
    text += ',';
    return true;
}

int32_t EquationCompile(unsigned char* label1, unsigned char* label2, unsigned char* label3,
                        unsigned char* label4, unsigned char* label5, unsigned char* label6,
                        unsigned char* label7, unsigned char* label8, unsigned char* label9,
                        unsigned char* label10, unsigned char* result, unsigned char* equation,
                        int32_t item, int32_t arrayNumber) {
    unsigned char* const labels[] = {label1, label2, label3, label4, label5, label6, label7, label8, label9, label10};
    return CompileEquation(labels, 10, result, Text(equation), arrayNumber, kEquationText,
                           [&](CBlock* block, int32_t e) { ShowError(block, item, e); });
}

int32_t EquationCompile20(unsigned char* label1, unsigned char* label2, unsigned char* label3,
                          unsigned char* label4, unsigned char* label5, unsigned char* label6,
                          unsigned char* label7, unsigned char* label8, unsigned char* label9,
                          unsigned char* label10, unsigned char* label11, unsigned char* label12,
                          unsigned char* label13, unsigned char* label14, unsigned char* label15,
                          unsigned char* label16, unsigned char* label17, unsigned char* label18,
                          unsigned char* label19, unsigned char* label20, unsigned char* result,
                          unsigned char* first, unsigned char* second, int32_t firstItem,
                          int32_t secondItem, int32_t arrayNumber) {
    unsigned char* const labels[] = {label1,  label2,  label3,  label4,  label5,  label6,  label7,
                                     label8,  label9,  label10, label11, label12, label13, label14,
                                     label15, label16, label17, label18, label19, label20};
    const int32_t firstLength = first[0];
    return CompileEquation(labels, 20, result, Text(first) + Text(second), arrayNumber, kEquation20Text,
                           [&](CBlock* block, int32_t e) {
                               if (e > firstLength) ShowError(block, secondItem, e - firstLength);
                               else ShowError(block, firstItem, e);
                           });
}

uint8_t CodeExecuteCString(const char* statements, uint8_t keepBlock, std::string* why) {
    SavedBlockCall saved;   // puts saveReturn and myEveryRa4 back on every way out
    if (keepBlock == 0) myEveryRa4 = 0;
    if (!MakeTextHandle(kStatementsText)) return 1;
    TextHandleGuard guard;
    // The statements begin on the text's fifth line.
    constexpr int32_t kLinesBefore = 4;
    const std::string text = std::string("Procedure ____CF____(") + ")" + CR + "{" + CR + "Real __x__;" + CR + CR +
                             statements + CR + ";" + CR + "}" + CR;
    vorl::CompileErrorReport error;
    Handle code = nullptr;
    // A caller from outside hears of its errors in words; the user's screen stays its own.
    struct QuietErrors {
        bool saved = vorl::gCompileErrorsQuiet;
        explicit QuietErrors(bool quiet) { vorl::gCompileErrorsQuiet = quiet || saved; }
        ~QuietErrors() { vorl::gCompileErrorsQuiet = saved; }
    } quiet(why != nullptr);
    if (!CompileText(text, code, error) || code == nullptr) {
        if (why != nullptr) {
            *why = error.message.empty() ? "The statements do not compile." : error.message;
            if (!error.symbolName.empty() && why->find(error.symbolName) == std::string::npos)
                *why += " (" + error.symbolName + ")";
            if (error.line > kLinesBefore) *why += ", line " + std::to_string(error.line - kLinesBefore);
        }
        return 1;
    }
    MoveHHi(code);
    HLock(code);
    struct CodeGuard {
        Handle h;
        ~CodeGuard() {
            HUnlock(h);
            DisposeHandle(h);
        }
    } disposeCode{code};
    StatementsRun underWay;   // a quit meanwhile waits for them to stop
    vorl::RunFreeStandingCode(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(*code)));
    return 0;
}

int32_t CodeExecute(unsigned char* statements) {
    const int length = statements[0];
    if (length == 0) return 0;
    std::memmove(statements, statements + 1, static_cast<size_t>(length));
    statements[length] = 0;
    return CodeExecuteCString(reinterpret_cast<const char*>(statements), 1);
}

}  // namespace runtime
