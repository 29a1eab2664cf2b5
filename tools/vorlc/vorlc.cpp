// tools/vorlc/vorlc.cpp
// vorlc LIBRARY SOURCE BLOCKNAME [options] [-- SOURCE BLOCKNAME [options]]...: compiles
// Vorl source files into block types of a library (see kUsage).
#include "devtools/compiler/Prototypes.h"
#include "devtools/driver/IncludeFiles.h"
#include "shell/ResourceSwap.h"
#include "toolbox/resources/Resources.h"
#include "tools/vorlc/LibraryWriter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// ParseBlock and main hold the option rules that this text describes, so a change there needs its
// counterpart here. WrongArguments prints it to stderr after the problem, while --help prints it
// alone to stdout.
constexpr char kUsage[] =
    "usage: vorlc LIBRARY SOURCE BLOCKNAME [options] [-- SOURCE BLOCKNAME [options]]...\n"
    "Compiles the Vorl source file SOURCE into the block type BLOCKNAME (1 to 31 characters)\n"
    "of the library file LIBRARY (a .lik file, made when missing), replacing a block type\n"
    "of that name. Each -- starts another block type of the same library, with options of\n"
    "its own; they are compiled in the order given, and the first that fails ends the run.\n"
    "\n"
    "options:\n"
    "  -c CONNECTOR   a connector of the block: a name ending in In (an input) or Out (an\n"
    "                 output); give one -c for each, in the block's order\n"
    "  -i ITEM        a dialog item KIND:MESSAGE:LABEL[:N[:M]], numbered from 1 in the order\n"
    "                 given; KIND is number, check, radio (N its group), text (N its length),\n"
    "                 table (N rows, M columns), popup (LABEL its choices, separated by\n"
    "                 ';') or static (no MESSAGE)\n"
    "  -tab NAME      a tab of the dialog (at most 16); the items given after it lie on\n"
    "                 that tab, which must be one of the first 15\n"
    "  -icon CAPTION  the caption written in the block's icon; no icon without it\n"
    "  -a T,L,B,R     an animation object of the icon: its top, left, bottom and right in\n"
    "                 the icon's pixels from its top left corner; numbered from 1 in the\n"
    "                 order given, for the block's code to show (needs -icon)\n"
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

// Returns the exit status 1, so that a caller can print the problem and leave in one return
// statement. Text from the command line passes through %s, so a percent sign in a path is printed
// as it stands.
int Refuse(const std::string& problem) {
    std::fprintf(stderr, "vorlc: %s\n", problem.c_str());
    return 1;
}

// The exit status 2 sets a malformed command line apart from the 1 that Refuse gives for files and
// compiling.
int WrongArguments(const std::string& problem) {
    std::fprintf(stderr, "vorlc: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

// The whole of a text file, with its line ends turned into the carriage returns of Vorl
// texts and help texts; false when it is not a file that can be read. CR LF, LF and a
// lone CR are each one line end, whichever system wrote the file.
bool ReadText(const std::string& path, std::string& text) {
    // The error_code overload makes a missing or unreachable path give false instead of throwing.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    // Binary mode keeps the library from translating line ends, so the loop below sees the bytes
    // as the file has them.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string raw(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return false;
    text.clear();
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        // The CR of a CR LF pair is dropped and its LF then becomes the one carriage return:
        // "a\r\nb" gives "a\rb". A CR at the very end of the file has no follower and is kept,
        // which the bounds test also needs.
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        text += raw[i] == '\n' ? '\r' : raw[i];
    }
    return true;
}

// "TOP,LEFT,BOTTOM,RIGHT": four whole numbers of at most 4 digits, the bottom below the
// top and the right beyond the left.
bool ParseRect(const std::string& text, Rect& r) {
    // Filled in the order of the text, which is also the order in which Rect takes its members:
    // "2,4,18,20" gives top 2, left 4, bottom 18, right 20.
    int16_t v[4] = {};
    size_t at = 0;
    for (int k = 0; k < 4; ++k) {
        size_t end = at;
        const bool minus = end < text.size() && text[end] == '-';
        if (minus) ++end;
        // Marks where the digits start, after the sign, so that a minus does not count towards the
        // four digits and a lone minus is seen as having none.
        const size_t digits = end;
        int value = 0;
        while (end < text.size() && end - digits < 4 && text[end] >= '0' && text[end] <= '9')
            value = value * 10 + (text[end++] - '0');
        if (end == digits) return false;
        // Four digits reach at most 9999 either way, so the narrowing to int16_t loses nothing. A
        // fifth digit is left unread and fails the comma or end test that follows.
        v[k] = static_cast<int16_t>(minus ? -value : value);
        if (k < 3 && (end >= text.size() || text[end] != ',')) return false;
        at = end + 1;
        // The last number must end the text, so "0,0,16,16,5" and trailing spaces are refused.
        if (k == 3 && end != text.size()) return false;
    }
    // The rectangle is stored before its sides are compared, so on false r may already hold the
    // refused values; the caller must test the result first.
    r = Rect{v[0], v[1], v[2], v[3]};
    return r.bottom > r.top && r.right > r.left;
}

// The program's resource file when none is named: beside this program (vorlc installed
// with korvan), else where the build puts it (build/app/ next to build/tools/vorlc/).
std::string DefaultResources(const char* argv0) {
    std::error_code ec;
    // On Linux this link names the running program even when it was found through PATH. Where it
    // cannot be read, argv[0] is taken relative to the current folder.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) self = fs::absolute(argv0, ec);
    const fs::path folder = self.parent_path();
    for (const fs::path& candidate : {folder / "Korvan.RSR", folder / ".." / ".." / "app" / "Korvan.RSR"})
        if (fs::is_regular_file(candidate, ec)) return candidate.lexically_normal().string();
    // An empty result means neither place has the file; main then goes on without opening a
    // resource file.
    return std::string();
}

// One block type of the command line: its files and options, from argv[first] up to the
// next "--" or the end; `next` is where the following one starts (argc when none).
struct BlockArgs {
    vorlc::BlockTypeFiles files;
    // Kept beside files because they name what ReadBlockFiles has still to read, and main later
    // derives the default Extensions folder from sourcePath.
    std::string sourcePath, helpPath;
};

// Returns 0, or the exit status of a refusal already printed. Only the first block is parsed with
// withLibrary set, as it alone names the library. The resources argument is shared by the blocks,
// so the last -r on the command line wins.
int ParseBlock(int argc, char** argv, int first, bool withLibrary, BlockArgs& out, std::string& resources,
               int& next) {
    vorlc::BlockTypeFiles& files = out.files;
    std::vector<std::string> positional;
    int i = first;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") break;
        if (a == "-g") {
            files.debugging = true;
            continue;
        }
        if (a == "-c" || a == "-I" || a == "-r" || a == "-i" || a == "-icon" || a == "-help" || a == "-tab" ||
            a == "-a") {
            if (i + 1 >= argc) return WrongArguments(a + " needs a value");
            // The value is taken whatever it looks like, which lets -a accept a negative first
            // number such as -2,0,16,16.
            const std::string v = argv[++i];
            if (a == "-c") {
                // Names in Vorl ignore case: ValueIn and valuein are one connector.
                auto same = [&](const std::string& c) {
                    // The four-iterator form of std::equal also compares lengths, so ValueIn and
                    // Value stay different names. The casts matter because tolower is undefined
                    // for negative char values.
                    return std::equal(c.begin(), c.end(), v.begin(), v.end(),
                                      [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) ==
                                                                  std::tolower(static_cast<unsigned char>(y)); });
                };
                if (std::any_of(files.connectors.begin(), files.connectors.end(), same))
                    return WrongArguments("the connector " + v + " is given twice");
                files.connectors.push_back(v);
            }
            else if (a == "-i") {
                vorlc::DialogItem item;
                if (!vorlc::ParseDialogItem(v, item))
                    return WrongArguments("\"" + v + "\" is not a dialog item (KIND:MESSAGE:LABEL[:N[:M]])");
                // The tab it is given after, as given: the writer refuses one it cannot record.
                item.tab = static_cast<uint8_t>(std::min<size_t>(files.tabs.size(), 255));
                // The item is copied in with its tab already set: 0 before any -tab, 2 after the
                // second. Counts over 255 are held at 255, since a bare cast would turn 256 into
                // 0, the value for no tab.
                files.items.push_back(item);
            } else if (a == "-tab") files.tabs.push_back(v);
            else if (a == "-icon") files.iconText = v;
            else if (a == "-a") {
                Rect r{};
                if (!ParseRect(v, r))
                    return WrongArguments("\"" + v + "\" is not an animation object (TOP,LEFT,BOTTOM,RIGHT)");
                files.animations.push_back(r);
            }
            else if (a == "-help") out.helpPath = v;
            else if (a == "-I") vorl::gExtensionsFolder = v;
            else resources = v;
            continue;
        }
        // A lone "-" is not an option and counts as a positional argument.
        if (a.size() > 1 && a[0] == '-') return WrongArguments("unknown option " + a);
        positional.push_back(a);
    }
    next = i < argc ? i + 1 : argc;
    if (withLibrary) {
        if (positional.size() != 3)
            return WrongArguments("give the library, the source file and the block type's name");
        files.libraryPath = positional[0];
        // With the library removed, both forms leave the source at index 0 and the block name at
        // index 1.
        positional.erase(positional.begin());
    } else if (positional.size() != 2) {
        return WrongArguments("give the source file and the block type's name after --");
    }
    out.sourcePath = positional[0];
    files.blockName = positional[1];
    files.sourceName = out.sourcePath;
    return 0;
}

// Reads the block type's source and help text; 0, or the exit status of the refusal.
int ReadBlockFiles(BlockArgs& b) {
    std::error_code ec;
    // ReadText would refuse a folder too; testing first gives the clearer message.
    if (fs::is_directory(b.sourcePath, ec)) return Refuse(b.sourcePath + " is a folder, not a Vorl source file");
    if (!ReadText(b.sourcePath, b.files.source)) return Refuse("cannot read " + b.sourcePath);
    if (!b.helpPath.empty()) {
        // ReadText has made each line end a carriage return, so the trim that follows looks for
        // that character alone. A help file of nothing but line ends becomes an empty help text.
        if (!ReadText(b.helpPath, b.files.help)) return Refuse("cannot read the help file " + b.helpPath);
        while (!b.files.help.empty() && b.files.help.back() == '\r') b.files.help.pop_back();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Searched before any parsing, so --help wins over mistakes elsewhere on the command line.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    std::string resources;
    std::vector<BlockArgs> blocks;
    // The test for no blocks makes the body run once even without arguments, so that ParseBlock
    // reports what is missing and blocks.front() below has an element.
    for (int at = 1; at < argc || blocks.empty();) {
        BlockArgs b;
        int next = argc;
        if (const int status = ParseBlock(argc, argv, at, blocks.empty(), b, resources, next)) return status;
        // ParseBlock fills libraryPath for the first block only; the later ones copy it from
        // there.
        if (!blocks.empty()) b.files.libraryPath = blocks.front().files.libraryPath;
        blocks.push_back(std::move(b));
        at = next;
    }
    std::error_code ec;
    const std::string library = blocks.front().files.libraryPath;
    if (fs::is_directory(library, ec)) return Refuse(library + " is a folder, not a library file");
    // Reads the files of every block before compiling starts, so an unreadable source in the last
    // block stops the run before CompileIntoLibrary is called.
    for (BlockArgs& b : blocks)
        if (const int status = ReadBlockFiles(b)) return status;
    // The folder is one global, so an -I in one block counts for all of them, and none is then
    // given its own default below.
    const bool extensionsGiven = !vorl::gExtensionsFolder.empty();

    InstallResourceSwap();
    if (resources.empty()) resources = DefaultResources(argv[0]);
    if (!resources.empty()) {
        // The file test comes first, so opening is tried only on a regular file.
        if (!fs::is_regular_file(resources, ec) || OpenResFileAtPath(resources, 1) == kResFileNotOpened)
            return Refuse("cannot open the resource file " + resources);
        // Has to follow the opening of the resource file and come before CompileIntoLibrary.
        vorl::gPrototypeTable = vorl::LoadPrototypeTable();
    }
    std::vector<vorlc::BlockTypeFiles> blockTypes;
    for (BlockArgs& b : blocks) {
        // The source "src/a.txt" gives "src/Extensions"; a source without a folder gives plain
        // "Extensions", relative to the current one.
        if (!extensionsGiven) b.files.extensionsFolder = (fs::path(b.sourcePath).parent_path() / "Extensions").string();
        // Moves the files out, in command line order; b.files must not be read after this.
        blockTypes.push_back(std::move(b.files));
    }
    bool inSource = false;
    const std::string problem = vorlc::CompileIntoLibrary(blockTypes, &inSource);
    if (problem.empty()) return 0;
    // A problem in the source is printed without the "vorlc: " prefix that Refuse adds, so the
    // line can begin with the file's name; the exit status is 1 either way.
    if (inSource) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    return Refuse(problem);
}
