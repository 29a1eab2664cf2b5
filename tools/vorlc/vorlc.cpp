// tools/vorlc/vorlc.cpp
// vorlc LIBRARY SOURCE BLOCKNAME [-c CONNECTOR]... [-i ITEM]... [-icon CAPTION] [-help FILE]
//       [-I EXTENSIONS] [-r KORVAN.RSR] [-g]
// Compiles the Vorl source file into the block type BLOCKNAME of the library LIBRARY
// (made when missing). The program's resource file gives the system-function prototypes;
// include files are read from EXTENSIONS, by default the folder "Extensions" beside the source.
// Each ITEM is a dialog item "KIND:MESSAGE:LABEL[:N[:M]]" (see ParseDialogItem), numbered
// from 1 in the order given; CAPTION is written in the block's icon; FILE holds the help text.
#include "devtools/compiler/Prototypes.h"
#include "devtools/driver/IncludeFiles.h"
#include "shell/ResourceSwap.h"
#include "toolbox/resources/Resources.h"
#include "tools/vorlc/LibraryWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    vorlc::BlockTypeFiles files;
    std::string sourcePath, resources, helpPath;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "-c" || a == "-I" || a == "-r" || a == "-i" || a == "-icon" || a == "-help") && i + 1 < argc) {
            const std::string v = argv[++i];
            if (a == "-c") files.connectors.push_back(v);
            else if (a == "-i") {
                vorlc::DialogItem item;
                if (!vorlc::ParseDialogItem(v, item)) {
                    std::fprintf(stderr, "vorlc: \"%s\" is not a dialog item (KIND:MESSAGE:LABEL[:N[:M]])\n", v.c_str());
                    return 2;
                }
                files.items.push_back(item);
            } else if (a == "-icon") files.iconText = v;
            else if (a == "-help") helpPath = v;
            else if (a == "-I") vorl::gExtensionsFolder = v;
            else resources = v;
        } else if (a == "-g") {
            files.debugging = true;
        } else if (positional == 0) {
            files.libraryPath = a, ++positional;
        } else if (positional == 1) {
            sourcePath = a, ++positional;
        } else if (positional == 2) {
            files.blockName = a, ++positional;
        } else {
            positional = 99;
        }
    }
    if (positional != 3) {
        std::fprintf(stderr, "usage: vorlc LIBRARY SOURCE BLOCKNAME [-c CONNECTOR]... [-i ITEM]... [-icon CAPTION] [-help FILE] [-I EXTENSIONS] [-r KORVAN.RSR] [-g]\n");
        return 2;
    }
    if (vorl::gExtensionsFolder.empty())
        vorl::gExtensionsFolder = (std::filesystem::path(sourcePath).parent_path() / "Extensions").string();
    std::ifstream in(sourcePath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "vorlc: cannot read %s\n", sourcePath.c_str());
        return 1;
    }
    files.source.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Lines end in carriage returns in Vorl texts and help texts.
    for (char& c : files.source)
        if (c == '\n') c = '\r';
    if (!helpPath.empty()) {
        std::ifstream help(helpPath, std::ios::binary);
        if (!help) {
            std::fprintf(stderr, "vorlc: cannot read %s\n", helpPath.c_str());
            return 1;
        }
        files.help.assign(std::istreambuf_iterator<char>(help), std::istreambuf_iterator<char>());
        while (!files.help.empty() && files.help.back() == '\n') files.help.pop_back();
        for (char& c : files.help)
            if (c == '\n') c = '\r';
    }
    InstallResourceSwap();
    if (!resources.empty()) {
        if (OpenResFileAtPath(resources, 1) == kResFileNotOpened) {
            std::fprintf(stderr, "vorlc: cannot open the resource file %s\n", resources.c_str());
            return 1;
        }
        vorl::gPrototypeTable = vorl::LoadPrototypeTable();
    }
    const std::string problem = vorlc::CompileIntoLibrary(files);
    if (!problem.empty()) {
        std::fprintf(stderr, "vorlc: %s: %s\n", sourcePath.c_str(), problem.c_str());
        return 1;
    }
    return 0;
}
