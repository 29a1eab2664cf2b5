// shell/StartupSwitches.cpp
#include "shell/StartupSwitches.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/bus/LinkBus.h"

namespace {

// The service other programs reach the program under (its title).
constexpr const char* kServiceTitle = "Korvan";

std::string Upper(std::string s) {
    // toupper accepts only values of unsigned char (or EOF), so a byte above 127 must not reach it
    // as a negative char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The argument without one leading '/' or '-' (Windows-style and Unix-style switches).
std::string SwitchWord(const std::string& arg) {
    // One character goes, no more: "/RegServer" becomes "RegServer", but "--RegServer" becomes
    // "-RegServer" and matches no switch word.
    if (!arg.empty() && (arg[0] == '/' || arg[0] == '-')) return arg.substr(1);
    return arg;
}

}  // namespace

// Sorts the arguments in one pass, starting after the program's own name. The first test that
// matches takes the argument, so the order of the branches is part of the rules. For example,
// "--headless -- --help" sets headless and then lists "--help" as a document, because the test for
// the end of the options comes first. An unmatched word counts as an unknown option only when it
// begins with two dashes and has more after them.
StartupSwitches ReadStartupSwitches(int argc, const char* const* argv) {
    StartupSwitches s;
    bool optionsEnd = false;   // after "--" every argument is a file, whatever it begins with
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::string word = SwitchWord(arg);
        if (optionsEnd)
            s.documents.push_back(arg);
        else if (arg == "--")
            optionsEnd = true;
        else if (arg == "--help" || arg == "-h")
            s.help = true;
        else if (arg == "--version")
            s.version = true;
        else if (arg == "--headless")
            s.headless = true;
        else if (word == "Embedding")
            s.embedding = true;
        // "UNREGSERVER" first: it contains "REGSERVER".
        else if (Upper(word) == "UNREGSERVER")
            s.unregisterServer = true;
        else if (Upper(word) == "REGSERVER")
            s.registerServer = true;
        else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0)
            s.unknownOptions.push_back(arg);
        else
            s.documents.push_back(arg);
    }
    return s;
}

// Lists the switches that ReadStartupSwitches tests for, except the short form -h; a switch added
// there needs a line here too.
std::string StartupHelpText(const std::string& programName) {
    return "Usage: " + programName +
           " [options] [model or library files...]\n"
           "\n"
           "Starts Korvan and opens the files given; with none it opens the default model\n"
           "of the preferences. With a display the program opens its window; a second start\n"
           "hands its files to the program already running for this user and ends.\n"
           "Without a display (no DISPLAY) or with --headless, it runs each model given\n"
           "without windows and writes its report beside the model; a library given\n"
           "opens for the models after it.\n"
           "\n"
           "Options:\n"
           "  --headless     run the models given without windows, even with a display\n"
           "  --help         show this text and end\n"
           "  --version      name the program's version and end\n"
           "  Embedding      started for an embedded object: the window starts minimized\n"
           "  /RegServer     register the automation server for this user and end\n"
           "  /UnregServer   remove that registration and end\n"
           "  --             the arguments after it are files, whatever they begin with\n"
           "\n"
           "Settings live in $XDG_CONFIG_HOME/korvan (else ~/.config/korvan): the\n"
           "preferences \"prefs.rsr\" and the window placement \"Korvan.INI\".\n";
}

std::string UserDataFolder() {
    // Only an absolute path is taken from XDG_DATA_HOME; an empty or relative one falls through to
    // the folder under HOME.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') return data;
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/share";
}

// Both RegisterServer and UnregisterServer take the path from here, so the file removed is the one
// that was written.
std::string ActivationFilePath(const std::string& dataFolder) {
    return dataFolder + "/dbus-1/services/" + host::bus::BusNameOf(kServiceTitle) + ".service";
}

bool RegisterServer(const std::string& dataFolder, const std::string& programPath) {
    const std::string file = ActivationFilePath(dataFolder);
    std::error_code ec;
    // The error code is not tested: if the folder could not be made, opening the file below fails
    // and the answer is false.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    // The bus splits the command as a shell would: the path is quoted, its quotes and
    // backslashes escaped.
    std::string quoted = "\"";
    // A path such as /opt/a"b is written as "/opt/a\"b" with its outer quotes.
    for (char c : programPath) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    // Truncating replaces an earlier registration whole, so registering again after the program
    // has moved leaves no trace of the old path.
    std::ofstream out(file, std::ios::trunc);
    out << "[D-BUS Service]\n"
        << "Name=" << host::bus::BusNameOf(kServiceTitle) << "\n"
        << "Exec=" << quoted << " -Embedding\n";
    // Closing writes out what is still buffered, so a failure at that point also shows in the
    // stream state returned below.
    out.close();
    return static_cast<bool>(out);
}

bool UnregisterServer(const std::string& dataFolder) {
    std::error_code ec;
    // A file that is already gone is not an error to remove, so removing the registration twice
    // still answers true.
    std::filesystem::remove(ActivationFilePath(dataFolder), ec);
    return !ec;
}
