// app/main.cpp: the program's start-up on Linux.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/CrashFilter.h"
#include "app/CKorvan2App.h"
#include "app/HeadlessRun.h"
#include "app/Program.h"
#include "app/WindowedStart.h"
#include "devtools/compiler/Prototypes.h"
#include "framework/core/UrgentChores.h"
#include "host/bus/LinkBus.h"
#include "framework/core/ToolboxUtils.h"
#include "runtime/links/DDELinks.h"
#include "runtime/links/OutsideStatements.h"
#include "examples/SampleProgram.h"
#include "shell/ErrorWords.h"
#include "shell/Preferences.h"
#include "shell/StartupSwitches.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/resources/Resources.h"

namespace {

volatile sig_atomic_t sEndServing = 0;
volatile sig_atomic_t sStopAsked = 0;

// While another program's statements run, an interrupt or termination stops them (the
// caller gets an error reply) and the service goes on; otherwise, or at a second one
// before they stopped, it ends the service as usual. A quit signal ends it at once.
void OnServiceSignal(int signal) {
    if (signal == SIGQUIT || sStopAsked != 0) _exit(128 + signal);
    if (runtime::gOutsideStatementsRunning != 0) {
        sStopAsked = 1;
        PostInterrupt();
        return;
    }
    sEndServing = signal;
}

// Serves the automation object and the links until the bus goes or a signal ends it.
void ServeUntilTheBusGoes() {
    const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    struct sigaction action = {};
    action.sa_handler = OnServiceSignal;
    sigemptyset(&action.sa_mask);
    for (int s : signals) sigaction(s, &action, nullptr);
    while (host::bus::Running() && sEndServing == 0) {
        runtime::ServeLinks(200);
        PerformUrgentChores();
        // A stop that came as the statements ended is not left for the next ones.
        if (runtime::gOutsideStatementsRunning == 0 && sStopAsked != 0) {
            AbortInQueueTCL();
            sStopAsked = 0;
        }
    }
    if (sEndServing != 0) std::fprintf(stderr, "Korvan: the service ended at a signal (%d)\n", sEndServing);
}

// The models given, each run without windows; the status is 1 when one failed.
int RunHeadless(const std::string& folder, const StartupSwitches& switches) {
    Program::Options options;
    options.alertsOnConsole = true;
    std::unique_ptr<Program> program = Program::Start(folder, options);
    if (program == nullptr) return 1;
    std::printf("Korvan: resource file %s/Korvan.RSR open, %d resource types, %s function prototypes\n",
                folder.c_str(), Count1Types(), vorl::gPrototypeTable != nullptr ? "with" : "without");
    // Block code reads and changes the preferences in a run without windows too.
    SetPreferencesFolder(UserConfigurationFolder());
    int16_t prefsFile = -1;
    if (const OSErr err = GetPrefsFileRefNum(&prefsFile)) {
        std::fprintf(stderr, "Korvan: cannot read the preferences in %s: %s The run uses the defaults.\n",
                     PreferencesFolder().c_str(), MacRomanForTerminal(ErrorInWords(err)).c_str());
        initializePreferences();
    }
    CopyPreferenceGlobals();
    // Started by the bus to answer a client (registered with /RegServer): the program
    // serves its automation object and its links until the bus goes.
    if (switches.embedding && switches.documents.empty()) ServeUntilTheBusGoes();
    int status = 0;
    for (const std::string& path : switches.documents) {
        FSSpec document;
        if (PathToFSSpec(path, &document) != noErr) {
            std::fprintf(stderr, "Korvan: %s was not found\n", path.c_str());
            status = 1;
            continue;
        }
        // A library given before models is opened for them: their blocks find their block
        // types in it as in any open library.
        FInfo info{};
        if (FSpGetFInfo(&document, &info) == noErr && DocumentKindOf(info.fdType, document.name) == DocumentKind::library) {
            if (sample::OpenSampleLibrary(path) != nullptr) {
                std::printf("Korvan: the library %s is open for the models after it\n", path.c_str());
            } else {
                std::fprintf(stderr, "Korvan: the library %s could not be opened\n", path.c_str());
                status = 1;
            }
            continue;
        }
        program->SetActiveModelFile(path);
        if (RunModelHeadless(path, folder) != 0) status = 1;
        program->SetActiveModelFile("");
    }
    if (switches.documents.empty() && !switches.embedding) {
        std::fprintf(stderr, "Korvan: no model was given, so nothing was run (see --help)\n");
        status = 2;
    }
    DisposePreferences();
    // A report's path that never reached the terminal (a full disk, a closed pipe) is a failure.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "Korvan: the program's messages could not be written to its output\n");
        status = 1;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = ProgramFolderOfThisExecutable();
    const StartupSwitches switches = ReadStartupSwitches(argc, argv);
    if (switches.help) {
        std::fputs(StartupHelpText("korvan").c_str(), stdout);
        return 0;
    }
    if (switches.version) {
        arena::Init();
        const std::string version = ProgramVersion(folder);
        if (version.empty()) {
            std::fprintf(stderr, "Korvan: cannot read the version from %s/Korvan.RSR\n", folder.c_str());
            return 1;
        }
        std::printf("Korvan %s\n", version.c_str());
        return 0;
    }
    for (const std::string& option : switches.unknownOptions) {
        std::fprintf(stderr, "Korvan: %s is not an option of the program (see --help)\n", option.c_str());
        return 2;
    }
    // "UNREGSERVER" first: it contains "REGSERVER".
    if (switches.unregisterServer) {
        if (UnregisterServer(UserDataFolder())) return 0;
        std::fprintf(stderr, "Korvan: cannot remove %s\n", ActivationFilePath(UserDataFolder()).c_str());
        return 1;
    }
    if (switches.registerServer) {
        if (RegisterServer(UserDataFolder(), folder + "/korvan")) return 0;
        std::fprintf(stderr, "Korvan: cannot write %s\n", ActivationFilePath(UserDataFolder()).c_str());
        return 1;
    }

    // A crash from here on leaves a report beside the preferences.
    SetCrashHandlerFilter(UserConfigurationFolder());
    const char* display = std::getenv("DISPLAY");
    if (switches.headless || display == nullptr || display[0] == 0) return RunHeadless(folder, switches);
    std::string why;
    if (!DisplayCanBeOpened(&why)) {
        std::fprintf(stderr, "Korvan: cannot open the display %s (%s): running without windows\n", display,
                     why.c_str());
        return RunHeadless(folder, switches);
    }
    return RunKorvanWindowed(folder, switches);
}
