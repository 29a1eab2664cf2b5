// model/libraries/OpenLibraries.h
#pragma once
// The open libraries as the model sees them: their list in menu order, and while a model
// or stored worksheet image is read, the libraries of its library list by position.
#include <vector>

#include "toolbox/MacTypes.h"

class CLibrary;
class CList;
class CVocab;

// The open libraries (CLibrary), at most kMaxOpenLibraries, in alphabetical order of
// their file names, which is also their order in the Library menu. Null until the
// libraries handler makes it.
extern CList* gLibs;
constexpr int32_t kMaxOpenLibraries = 30;

// While a model file or stored worksheet image is read: the open library of each entry
// of the model's library list ('LIBS', kModelLibraries entries), or null; null otherwise.
constexpr int32_t kModelLibraries = 30;
extern CLibrary** gLibLink;

// Set once the user declined to supply a missing library; no further library questions
// are asked until a library is opened without a block name.
extern Boolean stopLink;

// The 0-based position of `library` in gLibs, -1 when it is not there.
int16_t LibraryPosition(CLibrary* library);

// The block types named `typeName` in the open libraries, in gLibs order: one from every
// library that holds such a type, or, with `libraryName`, from every library of that file
// name (compared without regard to case or marks). Block code that builds a model places
// a block of each; code that puts a model together by hand takes the first.
std::vector<CVocab*> OpenBlockTypes(ConstStr255Param typeName, ConstStr255Param libraryName = nullptr);
