// devtools/compiler/FrontHalf.h
#pragma once
// Runs the compiler's front half over one source: reset, the predefined symbols,
// tokenize, parse, semantic actions. The first error ends it; gCompileError then says what and where.
#include <cstdint>

namespace vorl {

// True when the source was accepted.
bool CompileFrontHalf(const unsigned char* text, int32_t size);

}  // namespace vorl
