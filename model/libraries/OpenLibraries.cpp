// model/libraries/OpenLibraries.cpp
#include "model/libraries/OpenLibraries.h"

#include "framework/core/CList.h"
#include "model/libraries/CLibrary.h"

CList* gLibs = nullptr;
CLibrary** gLibLink = nullptr;
Boolean stopLink = false;

int16_t LibraryPosition(CLibrary* library) {
    if (gLibs == nullptr || library == nullptr)
        return -1;
    return static_cast<int16_t>(gLibs->Offset(library));
}
