// shell/StartupSwitches.h
#pragma once
// What a start of the program is asked to do, read from its command line: the switches
// that OLE and installers pass ("Embedding" as written; "UNREGSERVER" and "REGSERVER" in
// any letter case, with or without a leading '/' or '-'), the program's own "--help",
// "--version" and "--headless", and the documents to open. A switch is a whole argument,
// so a document whose path merely contains one of the words stays a document.
#include <string>
#include <vector>

struct StartupSwitches {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool embedding = false;       // started by OLE: the frame starts minimized
    bool unregisterServer = false;
    bool registerServer = false;
    std::vector<std::string> unknownOptions;   // "--..." that the program does not know
    std::vector<std::string> documents;
};

StartupSwitches ReadStartupSwitches(int argc, const char* const* argv);

// The text of "--help".
std::string StartupHelpText(const std::string& programName);

// The automation server's registration: a bus activation file for the program's bus name
// in the user's data folder ("dbus-1/services" of $XDG_DATA_HOME, else ~/.local/share),
// which starts the program with "-Embedding" when a client calls it while it is not
// running. Answers false when the file cannot be written (or removed).
std::string UserDataFolder();
std::string ActivationFilePath(const std::string& dataFolder);
bool RegisterServer(const std::string& dataFolder, const std::string& programPath);
bool UnregisterServer(const std::string& dataFolder);
