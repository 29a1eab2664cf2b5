// bench/CompilerBench.cpp
// The compiler's front half (tokenizer, parser, semantic actions and declarations) over
// a generated 20,000-line Vorl source; reports lines per second.
#include "devtools/compiler/CompileError.h"
#include "devtools/compiler/Declarations.h"
#include "devtools/compiler/FrontHalf.h"
#include "devtools/compiler/Semantics.h"
#include "devtools/compiler/Symbol.h"
#include "devtools/compiler/Tokenizer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Times repeated compiles of one generated source held in memory. The source is built once before
// timing starts, and its line count comes back with it so that the rate can be worked out. The
// handlers in the text and the message symbols entered through the reset hook share the names
// MESSAGE0 to MESSAGE99, so both loops must run to the same handler count.
constexpr int kHandlers = 100;

// Message names for the handlers, as the compile driver enters its messages.
void EnterMessages() {
    for (int m = 0; m < kHandlers; ++m) {
        std::string name = "MESSAGE" + std::to_string(m);
        vorl::Symbol* s = vorl::makesym(name.c_str(), vorl::symMessage, 0);
        s->varClass = 11;
        // Offsets step by 4 from 4, so MESSAGE0 gets 4 and MESSAGE99 gets 400; createOffset below
        // equals the first of them.
        s->handlerOffset = 4 + 4 * m;
    }
    vorl::createOffset = 4;
}

constexpr int kSourceLines = 20000;

std::string MakeSource(int& lines) {
    std::string src;
    lines = 0;
    // Counts one line per call, so the text passed in must not hold a line end of its own.
    auto line = [&](const std::string& text) {
        src += text;
        src += "\r";
        ++lines;
    };
    line("// Generated block source");
    for (int i = 0; i < 100; ++i)
        line("REAL gain" + std::to_string(i) + ", table" + std::to_string(i) + "[4][5]; INTEGER count" +
             std::to_string(i) + ";");
    line("REAL limit(REAL x, REAL lo, REAL hi);");
    line("CONSTANT MAXCOUNT IS 100;");
    for (int h = 0; h < kHandlers; ++h) {
        line("ON MESSAGE" + std::to_string(h));
        line("{");
        line("    REAL sum, scale;");
        line("    INTEGER i, j;");
        line("    STRING label;");
        int body = 0;
        // Each pass adds 12 lines, so 16 passes give 192; with the six lines around them a handler
        // takes 198.
        while (body < 186) {
            // The remainder keeps the suffix within the 100 declared gain, table and count names:
            // body 108 uses table8.
            std::string k = std::to_string(body % 100);
            line("    sum = 0.0;   // start again");
            line("    FOR i = 0 TO 3");
            line("        FOR (j = 0; j < 5; j++)");
            line("            sum += table" + k + "[i][j] * gain" + k + " + 2.5e-3 * (i - j);");
            line("    IF (sum > 1000.0 AND count" + k + " < 100)");
            line("        scale = limit(sum / (count" + k + " + 1), -1.0, 1.0);");
            line("    ELSE");
            line("        scale = sqrt(sum) ^ 2 - 3 * 4 + 7 DIV 2;");
            line("    WHILE (scale > 1 || scale < -1) scale = scale / 2;");
            line("    label = \"Sum: \" + str(sum);");
            line("    count" + k + "++;");
            line("    SWITCH (count" + k + " % 3) { CASE 0: gain" + k + " = 1; BREAK; DEFAULT: gain" + k + " *= 0.5; }");
            body += 12;
        }
        line("}");
    }
    // Block-level declarations fill the source up to its size.
    std::string decls;
    // The text so far has 19,903 lines, so 97 are added here. Were it already at the target,
    // nothing would be added and the source would simply be longer.
    for (int i = 0; lines < kSourceLines; ++i, ++lines)
        decls += "INTEGER spare" + std::to_string(i) + ", other" + std::to_string(i) + ";\r";
    return decls + src;
}

void BM_CompileFrontHalf(benchmark::State& state) {
    int lines = 0;
    const std::string src = MakeSource(lines);
    vorl::gCodeGenReset = EnterMessages;
    for (auto _ : state) {
        bool ok = vorl::CompileFrontHalf(reinterpret_cast<const unsigned char*>(src.data()),
                                         static_cast<int32_t>(src.size()));
        if (!ok) {
            state.SkipWithError(("compile failed: error " + std::to_string(vorl::gCompileError.number) + " " +
                                 vorl::gCompileError.message + " at line " +
                                 std::to_string(vorl::gCompileError.line)).c_str());
            break;
        }
    }
    // The hook is global; the break above leads here too, so it is cleared after a failed compile
    // as well.
    vorl::gCodeGenReset = nullptr;
    state.counters["lines"] = lines;
    state.counters["lines_per_second"] =
        benchmark::Counter(static_cast<double>(lines) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompileFrontHalf)->Unit(benchmark::kMillisecond);

}  // namespace
