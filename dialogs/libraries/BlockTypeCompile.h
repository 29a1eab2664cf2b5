// dialogs/libraries/BlockTypeCompile.h
#pragma once
// Compiles a library's block type again from the source it keeps ('VORL', with its
// connector names 'CLST' and dialog-item table 'MSTA'), as saving its structure would:
// the new code, static-variable table, debug information and header go into the
// library's resource map, to be written with the library file.
#include "toolbox/MacTypes.h"

#include <string>

class CVocab;

// Answers true when the block type now holds the new compile. On a compile error (which
// the compiler has already shown in its alert) or a damaged resource (`problem` says
// what in words), false, and the block type keeps its old code and header.
Boolean RecompileBlockType(CVocab* vocab, Boolean debugging, std::string* problem);
