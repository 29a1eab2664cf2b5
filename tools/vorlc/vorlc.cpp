// tools/vorlc/vorlc.cpp
// vorlc LIBRARY SOURCE BLOCKNAME [options]: compiles a Vorl source file into a block type
// of a library (see kUsage).
#include "devtools/compiler/Prototypes.h"
#include "devtools/driver/IncludeFiles.h"
#include "shell/ResourceSwap.h"
#include "toolbox/resources/Resources.h"
#include "tools/vorlc/LibraryWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char kUsage[] =
    "usage: vorlc LIBRARY SOURCE BLOCKNAME [options]\n"
    "Compiles the Vorl source file SOURCE into the block type BLOCKNAME (1 to 31 characters)\n"
    "of the library file LIBRARY (a .lik file, made when missing), replacing a block type\n"
    "of that name.\n"
    "\n"
    "options:\n"
    "  -c CONNECTOR   a connector of the block: a name ending in In (an input) or Out (an\n"
    "                 output); give one -c for each, in the block's order\n"
    "  -i ITEM        a dialog item KIND:MESSAGE:LABEL[:N[:M]], numbered from 1 in the order\n"
    "                 given; KIND is number, check, radio (N its group), text (N its length),\n"
    "                 table (N rows, M columns), popup (LABEL its choices, separated by\n"
    "                 ';') or static (no MESSAGE)\n"
    "  -tab NAME      a tab of the dialog; the items given after it lie on that tab\n"
    "  -icon CAPTION  the caption written in the block's icon; no icon without it\n"
    "  -help FILE     a text file holding the block's help text\n"
    "  -I FOLDER      the folder include files are read from; by default the folder\n"
    "                 Extensions beside SOURCE\n"
    "  -r FILE        the program's resource file (Korvan.RSR), which holds the system\n"
    "                 functions' prototypes and the compile error texts; by default the\n"
    "                 Korvan.RSR beside vorlc, or the one the build made\n"
    "  -g             compile with debugging information\n"
    "  --help         show this text\n"
    "\n"
    "A compile error is shown as FILE:LINE:COLUMN: error NUMBER: TEXT.\n";

int Refuse(const std::string& problem) {
    std::fprintf(stderr, "vorlc: %s\n", problem.c_str());
    return 1;
}

int WrongArguments(const std::string& problem) {
    std::fprintf(stderr, "vorlc: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

// The whole of a text file, with its line ends turned into the carriage returns of Vorl
// texts and help texts; false when it is not a file that can be read.
bool ReadText(const std::string& path, std::string& text) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    for (char& c : text)
        if (c == '\n') c = '\r';
    return true;
}

// The program's resource file when none is named: beside this program (vorlc installed
// with korvan), else where the build puts it (build/app/ next to build/tools/vorlc/).
std::string DefaultResources(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) self = fs::absolute(argv0, ec);
    const fs::path folder = self.parent_path();
    for (const fs::path& candidate : {folder / "Korvan.RSR", folder / ".." / ".." / "app" / "Korvan.RSR"})
        if (fs::is_regular_file(candidate, ec)) return candidate.lexically_normal().string();
    return std::string();
}

}  // namespace

int main(int argc, char** argv) {
    vorlc::BlockTypeFiles files;
    std::string sourcePath, resources, helpPath;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "-g") {
            files.debugging = true;
            continue;
        }
        if (a == "-c" || a == "-I" || a == "-r" || a == "-i" || a == "-icon" || a == "-help" || a == "-tab") {
            if (i + 1 >= argc) return WrongArguments(a + " needs a value");
            const std::string v = argv[++i];
            if (a == "-c") files.connectors.push_back(v);
            else if (a == "-i") {
                vorlc::DialogItem item;
                if (!vorlc::ParseDialogItem(v, item))
                    return WrongArguments("\"" + v + "\" is not a dialog item (KIND:MESSAGE:LABEL[:N[:M]])");
                item.tab = static_cast<uint8_t>(std::min<size_t>(files.tabs.size(), 15));
                files.items.push_back(item);
            } else if (a == "-tab") files.tabs.push_back(v);
            else if (a == "-icon") files.iconText = v;
            else if (a == "-help") helpPath = v;
            else if (a == "-I") vorl::gExtensionsFolder = v;
            else resources = v;
            continue;
        }
        if (a.size() > 1 && a[0] == '-') return WrongArguments("unknown option " + a);
        positional.push_back(a);
    }
    if (positional.size() != 3)
        return WrongArguments("give the library, the source file and the block type's name");
    files.libraryPath = positional[0];
    sourcePath = positional[1];
    files.blockName = positional[2];
    files.sourceName = sourcePath;

    std::error_code ec;
    if (fs::is_directory(sourcePath, ec)) return Refuse(sourcePath + " is a folder, not a Vorl source file");
    if (!ReadText(sourcePath, files.source)) return Refuse("cannot read " + sourcePath);
    if (fs::is_directory(files.libraryPath, ec))
        return Refuse(files.libraryPath + " is a folder, not a library file");
    if (!helpPath.empty()) {
        if (!ReadText(helpPath, files.help)) return Refuse("cannot read the help file " + helpPath);
        while (!files.help.empty() && files.help.back() == '\r') files.help.pop_back();
    }
    if (vorl::gExtensionsFolder.empty())
        vorl::gExtensionsFolder = (fs::path(sourcePath).parent_path() / "Extensions").string();

    InstallResourceSwap();
    if (resources.empty()) resources = DefaultResources(argv[0]);
    if (!resources.empty()) {
        if (!fs::is_regular_file(resources, ec) || OpenResFileAtPath(resources, 1) == kResFileNotOpened)
            return Refuse("cannot open the resource file " + resources);
        vorl::gPrototypeTable = vorl::LoadPrototypeTable();
    }
    bool inSource = false;
    const std::string problem = vorlc::CompileIntoLibrary(files, &inSource);
    if (problem.empty()) return 0;
    if (inSource) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    return Refuse(problem);
}
