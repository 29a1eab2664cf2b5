// app/main.cpp: the program's start-up on Linux.
#include <cstdio>

#include "toolbox/memory/Arena.h"

int main(int argc, char** argv) {
    arena::Init();
    for (int i = 1; i < argc; ++i) std::printf("Korvan: %s\n", argv[i]);
    return 0;
}
