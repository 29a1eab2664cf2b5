// app/main.cpp: the program's start-up on Linux.
#include <cstdio>
#include <memory>
#include <string>

#include "app/HeadlessRun.h"
#include "app/Program.h"
#include "devtools/compiler/Prototypes.h"
#include "toolbox/files/Files.h"
#include "toolbox/resources/Resources.h"

int main(int argc, char** argv) {
    const std::string folder = ProgramFolderOfThisExecutable();
    Program::Options options;
    options.alertsOnConsole = true;
    std::unique_ptr<Program> program = Program::Start(folder, options);
    if (program == nullptr) return 1;
    std::printf("Korvan: resource file %s/Korvan.RSR open, %d resource types, %s function prototypes\n",
                folder.c_str(), Count1Types(), vorl::gPrototypeTable != nullptr ? "with" : "without");

    int status = 0;
    for (int i = 1; i < argc; ++i) {
        FSSpec document;
        if (PathToFSSpec(argv[i], &document) != noErr) {
            std::fprintf(stderr, "Korvan: %s was not found\n", argv[i]);
            status = 1;
            continue;
        }
        program->SetActiveModelFile(argv[i]);
        if (RunModelHeadless(argv[i], folder) != 0) status = 1;
        program->SetActiveModelFile("");
    }
    return status;
}
