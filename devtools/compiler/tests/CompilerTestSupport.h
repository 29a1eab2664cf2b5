// devtools/compiler/tests/CompilerTestSupport.h
#pragma once
// Helpers of the compiler tests: scanning a text into tokens, and compiling a source
// through the front half.
#include "devtools/compiler/CompileError.h"
#include "devtools/compiler/Declarations.h"
#include "devtools/compiler/FrontHalf.h"
#include "devtools/compiler/SemRec.h"
#include "devtools/compiler/Semantics.h"
#include "devtools/compiler/Symbol.h"
#include "devtools/compiler/Tokenizer.h"
#include "framework/core/Failure.h"
#include "testsupport/Failures.h"

#include <string>
#include <vector>

namespace vorl::test {

struct Scanned {
    int16_t token;
    int16_t kind;        // of the value: 0 none, IDENT, FIXED, FLOAT, STRNG
    int32_t fixed;
    double flt;
    std::string text;    // identifier name or string literal
};

// Runs `f`; answers the number of the compile error that ended it, or -1.
template <class F>
int ErrorOf(F&& f) {
    return testsupport::FailureOf(f) != 0 ? gCompileError.number : -1;
}

// The tokens of `src` up to the end of input; *error receives the number of an error
// that ended the scan (or -1 when none did).
inline std::vector<Scanned> Scan(const std::string& src, int* error = nullptr) {
    std::vector<Scanned> out;
    SetSourceText(reinterpret_cast<const unsigned char*>(src.data()), static_cast<int32_t>(src.size()));
    int e = ErrorOf([&] {
        inittables();
        do {
            get_token();
            Scanned s{token, 0, 0, 0, ""};
            if (lsemp) {
                s.kind = lsemp->kind;
                if (lsemp->kind == IDENT) s.text = lsemp->sym->name;
                if (lsemp->kind == FIXED) s.fixed = lsemp->fixed;
                if (lsemp->kind == FLOAT) s.flt = lsemp->flt;
                if (lsemp->kind == STRNG) {
                    const unsigned char* p = strtab + lsemp->str.offset;
                    s.text.assign(reinterpret_cast<const char*>(p + 1), p[0]);
                }
            }
            out.push_back(s);
        } while (token != 29);
    });
    ClearInputLevels();   // as a compile does at its end: `src` goes with this call
    if (error) *error = e;
    return out;
}

inline bool Compile(const std::string& src) {
    return CompileFrontHalf(reinterpret_cast<const unsigned char*>(src.data()), static_cast<int32_t>(src.size()));
}

}  // namespace vorl::test

namespace vorl::test {

// Message names as the predefined symbols give them: CREATEBLOCK with its alias
// CREATEMODULE on handler-table entry 4, SIMULATE on entry 8.
inline void EnterTestMessages() {
    struct Msg { const char* name; int32_t entry; };
    static constexpr Msg kMessages[] = {{"CREATEBLOCK", 4}, {"CREATEMODULE", 4}, {"SIMULATE", 8}};
    for (const Msg& m : kMessages) {
        Symbol* s = makesym(m.name, symMessage, 0);
        s->varClass = 11;
        s->handlerOffset = m.entry;
    }
    createOffset = 4;
}

// Installs the test messages for the duration of a test.
class WithMessages {
public:
    WithMessages() { gCodeGenReset = EnterTestMessages; }
    ~WithMessages() { gCodeGenReset = nullptr; }
};

}  // namespace vorl::test
