// model/libraries/OpenLibraries.cpp
#include "model/libraries/OpenLibraries.h"

#include "model/blocktypes/NameCompare.h"

#include "framework/core/CList.h"
#include "model/libraries/CLibrary.h"

// Keeps the list of open libraries and answers lookups in it, by library object and by block type
// name.
CList* gLibs = nullptr;
CLibrary** gLibLink = nullptr;
Boolean stopLink = false;

int16_t LibraryPosition(CLibrary* library) {
    if (gLibs == nullptr || library == nullptr)
        return -1;
    return static_cast<int16_t>(gLibs->Offset(library));
}

std::vector<CVocab*> OpenBlockTypes(ConstStr255Param typeName, ConstStr255Param libraryName) {
    std::vector<CVocab*> found;
    // List items count from 1; with no list or no type name the loop does not start, and the
    // result is empty.
    for (int32_t i = 1; gLibs != nullptr && typeName != nullptr && i <= gLibs->GetNumItems(); ++i) {
        auto* lib = static_cast<CLibrary*>(gLibs->NthItem(i));
        // Without `libraryName`, no library is passed over for its name.
        if (lib == nullptr || (libraryName != nullptr && !EqualNamesNoMarks(lib->fileName, libraryName))) continue;
        CVocab* vocab = nullptr;
        if (lib->FindModName(typeName, &vocab, 0) && vocab != nullptr) found.push_back(vocab);
    }
    return found;
}
