// shell/StartupSwitches.cpp
#include "shell/StartupSwitches.h"

#include <cctype>
#include <filesystem>

#include "host/profile/ProfileFile.h"

namespace {

constexpr const char* kRegistrationFile = "registration.ini";
constexpr const char* kServerSection = "Korvan.Application";

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The argument without one leading '/' or '-' (Windows-style and Unix-style switches).
std::string SwitchWord(const std::string& arg) {
    if (!arg.empty() && (arg[0] == '/' || arg[0] == '-')) return arg.substr(1);
    return arg;
}

}  // namespace

StartupSwitches ReadStartupSwitches(int argc, const char* const* argv) {
    StartupSwitches s;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::string word = SwitchWord(arg);
        if (arg == "--help" || arg == "-h")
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

std::string StartupHelpText(const std::string& programName) {
    return "Usage: " + programName +
           " [options] [model or library files...]\n"
           "\n"
           "Starts Korvan and opens the files given; with none it opens the default model\n"
           "of the preferences. With a display the program opens its window; a second start\n"
           "hands its files to the program already running for this user and ends.\n"
           "Without a display (no DISPLAY) or with --headless, it runs each model given\n"
           "without windows and writes its report beside the model.\n"
           "\n"
           "Options:\n"
           "  --headless     run the models given without windows, even with a display\n"
           "  --help         show this text and end\n"
           "  --version      name the program's version and end\n"
           "  Embedding      started for an embedded object: the window starts minimized\n"
           "  /RegServer     register the automation server for this user and end\n"
           "  /UnregServer   remove that registration and end\n"
           "\n"
           "Settings live in $XDG_CONFIG_HOME/korvan (else ~/.config/korvan): the\n"
           "preferences \"prefs.rsr\" and the window placement \"Korvan.INI\".\n";
}

bool RegisterServer(const std::string& configFolder, const std::string& programPath) {
    std::error_code ec;
    std::filesystem::create_directories(configFolder, ec);
    const std::string file = configFolder + "/" + kRegistrationFile;
    return host::WriteProfileString(kServerSection, "Program", programPath, file) &&
           host::WriteProfileString(kServerSection, "Automation", "1", file);
}

bool UnregisterServer(const std::string& configFolder) {
    std::error_code ec;
    std::filesystem::remove(configFolder + "/" + kRegistrationFile, ec);
    return !ec;
}
