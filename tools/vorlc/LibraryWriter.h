// tools/vorlc/LibraryWriter.h
#pragma once
// Writes a compiled block type into a library file: its source 'VORL', connector names
// 'CLST', header 'PARM', dialog-item table 'MSTA', code 'MCOD', static-variable table
// 'MSTT' and, when there is one, 'DBUG', each named with the block type's name.
#include "devtools/driver/Compile.h"

#include <string>
#include <vector>

namespace vorlc {

struct BlockTypeFiles {
    std::string libraryPath;     // the library file; made when missing
    std::string blockName;       // at most 31 characters
    std::string source;          // the Vorl text (Mac Roman, lines ending in CR)
    std::vector<std::string> connectors;
    bool debugging = false;
};

// Compiles the block type and writes it, replacing a block type of that name. Answers
// an empty text on success, else what went wrong (a compile error with its line).
std::string CompileIntoLibrary(const BlockTypeFiles& files);

}  // namespace vorlc
