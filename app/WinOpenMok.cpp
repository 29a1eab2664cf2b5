// app/WinOpenMok.cpp
#include "app/WinOpenMok.h"

#include "app/CKorvan2App.h"
#include "shell/host/HostPaths.h"

std::string ModelPathOf(ConstStr255Param name) {
    const std::string text(reinterpret_cast<const char*>(name + 1), name[0]);
    // A stored name may come from the other system, whose separator is the backslash.
    if (text.find_first_of("/\\") != std::string::npos) return text;
    return std::string(reinterpret_cast<const char*>(gAppPath + 1), gAppPath[0]) + text;
}

int16_t WinOpenMok(ConstStr255Param name) {
    if (CKorvan2App* app = TheKorvanApp()) app->OpenModelPath(ModelPathOf(name));
    return 0;
}
