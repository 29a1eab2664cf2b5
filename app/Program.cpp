// app/Program.cpp
#include "app/Program.h"

#include <malloc.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <cstdio>
#include <filesystem>

#include "app/ConsoleAlerts.h"
#include "app/ProgramSeams.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/random/RandomGenerator.h"
#include "devtools/compiler/Prototypes.h"
#include "devtools/driver/IncludeFiles.h"
#include "framework/core/CError.h"
#include "framework/core/CList.h"
#include "framework/core/CSpinner.h"
#include "framework/core/Failure.h"
#include "model/blocks/ErrorReporter.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/blocks/PlotterStore.h"
#include "model/libraries/OpenLibraries.h"
#include "plot/functions/PlotterFunctions.h"
#include "plot/model/PlotStore.h"
#include "runtime/bindings/SlotBindings.h"
#include "runtime/compilerslots/CompilerSlots.h"
#include "shell/ResourceSwap.h"
#include "shell/dll/DLLs.h"
#include "shell/FramePlacement.h"
#include "shell/Preferences.h"
#include "shell/host/HostPaths.h"
#include "shell/host/SerialPorts.h"
#include "host/profile/ProfileFile.h"
#include "runtime/mailslots/MailSlotFunctions.h"
#include "runtime/links/AutomationServer.h"
#include "runtime/links/DDELinks.h"
#include "runtime/odbc/OdbcFunctions.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/utilities/DateTime.h"
#include "toolbox/windows/Windows.h"

namespace {

constexpr const char* kResourceFileName = "Korvan.RSR";
constexpr const char* kExtensionsFolderName = "Extensions";
// The busy cursor: 'acur' 128, first change after a quarter second, then every 5 ticks.
constexpr int16_t kSpinCursorID = 128;
constexpr int16_t kSpinStartDelay = 15;
constexpr int16_t kSpinInterval = 5;

// The program's folder as the File Manager names it (gAppVRefNum, gAppDirID); both stay
// 0 when the folder is not known to it.
void SetProgramFolder(const std::string& folder) {
    FSSpec fileSpec;
    int32_t dirID = 0;
    if (PathToFSSpec(folder, &fileSpec) != noErr || DirIDForPath(folder, &dirID) != noErr) return;
    gAppVRefNum = fileSpec.vRefNum;
    gAppDirID = dirID;
}

// The program's version text from its 'vers' 1 resource (its short version string starts
// at the seventh byte), for block code also in runs without windows.
void ReadProgramVersion() {
    constexpr Size kVersShortText = 6;
    gProgramVersion[0] = 0;
    Handle vers = Get1Resource('vers', 1);
    if (vers == nullptr || GetHandleSize(vers) <= kVersShortText) return;
    const auto* p = reinterpret_cast<const unsigned char*>(*vers) + kVersShortText;
    const Size room = GetHandleSize(vers) - kVersShortText - 1;
    gProgramVersion[0] = static_cast<unsigned char>(p[0] > room ? room : p[0]);
    std::memcpy(gProgramVersion + 1, p + 1, gProgramVersion[0]);
}

// The devices of the serial ports COM1 to COM4, where the user's INI file names them
// ("[Serial]", "COM2=/dev/ttyUSB0"); the others keep /dev/ttyS0 to /dev/ttyS3.
void ConfigureSerialPorts() {
    const std::string ini = UserConfigurationFolder() + "/" + kIniFileName;
    for (int16_t port = 1; port <= kSerialPorts; ++port) {
        const std::string device = host::GetProfileString("Serial", "COM" + std::to_string(port), "", ini);
        if (!device.empty()) SetSerialDevice(port, device);
    }
}

void CloseOpenLibraries() {
    while (gLibs != nullptr && gLibs->GetNumItems() > 0) {
        CObject* lib = gLibs->NthItem(1);
        gLibs->Remove(lib);
        lib->Dispose();
    }
    __ForgetObject(gLibs);
    __ForgetObject(gLibsHandler);
}

// Host tables that a run makes and drops again (a large model's resolved calls and its
// simulation order, megabytes each) stay in the heap for the next run: given back to the
// system, each of their pages is faulted in afresh next time, which on a virtual machine
// can cost a large model as much as a fifth of its run.
void KeepLargeTablesInTheHeap() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);   // the most the C library takes
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace

std::unique_ptr<Program> Program::Start(const std::string& programFolder, const Options& options) {
    KeepLargeTablesInTheHeap();
    arena::Init();
    InstallResourceSwap();

    std::unique_ptr<Program> program(new Program);
    program->folder_ = programFolder;
    const std::string rsrc = programFolder + "/" + kResourceFileName;
    program->resourceFile_ = OpenResFileAtPath(rsrc, 1 /* read only */);
    if (program->resourceFile_ == -1) {
        std::fprintf(stderr, "Korvan: cannot open the resource file %s (error %d)\n", rsrc.c_str(), ResError());
        return nullptr;
    }
    ReadProgramVersion();
    ConfigureSerialPorts();
    program->alertsOnConsole_ = options.alertsOnConsole;
    if (options.alertsOnConsole) InstallConsoleAlerts();

    // The base that block code stands on: the globals record with its slot tables bound,
    // and run-time errors reported through the program's error alert, naming the block.
    InitGlobals();
    BindJumpTables();
    BindCompilerSlots();
    plot::BindPlotterSlots();
    InstallPlotterStore();
    InstallRuntimeErrorReporting();
    // Block code that draws before any run seeded the generator gets a stream of this
    // start: the generator begins at the date and time in seconds.
    uint32_t now = 0;
    GetDateTime(&now);
    runtime::SetRandomState(now);

    // No windows are shown: the run's status window lives on a headless screen.
    InitGraf(&qd.thePort);
    InitWindows();

    gError = new CError;
    gSpinCursor = new CSpinner;
    gSpinCursor->ISpinner(kSpinCursorID, kSpinStartDelay, kSpinInterval);

    SetProgramFolder(programFolder);
    SetAppPath(programFolder);
    vorl::gExtensionsFolder = (std::filesystem::path(programFolder) / kExtensionsFolderName).string();
    vorl::gPrototypeTable = vorl::LoadPrototypeTable();

    gLibsHandler = new CLibsHandler;
    gLibsHandler->ILibsHandler();

    InstallProgramSeams();
    SetNoticesOnConsole(options.alertsOnConsole);
    // Other programs reach the models under the program's title; without a session bus
    // the service is off and block code's conversations fail.
    runtime::KorvanDDEInitialize("Korvan");
    // Its automation object lives on the same connection.
    runtime::AppInit();
    return program;
}

Program::~Program() {
    runtime::AppUninit();
    runtime::KorvanDDEUninitialize();
    RemoveProgramSeams();
    runtime::ResetMailSlots();
    runtime::FreeSQLEnvironment();
    ResetDLLs();   // frees every loaded library
    SetAppPath("");
    SetPlotterStore(nullptr);
    RemoveRuntimeErrorReporting();
    CloseOpenLibraries();
    if (vorl::gPrototypeTable != nullptr) {
        DisposeHandle(vorl::gPrototypeTable);
        vorl::gPrototypeTable = nullptr;
    }
    vorl::gExtensionsFolder.clear();
    gAppVRefNum = 0;
    gAppDirID = 0;
    __ForgetObject(gSpinCursor);
    __ForgetObject(gError);
    if (alertsOnConsole_) RemoveConsoleAlerts();
    CloseResFile(resourceFile_);
}

void Program::SetActiveModelFile(const std::string& modelPath) { SetActiveModelPath(modelPath); }

std::string ProgramFolderOfThisExecutable() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string s(path, static_cast<size_t>(n));
    return s.substr(0, s.find_last_of('/'));
}

std::string BuiltProgramFolder(const std::string& buildDir) { return buildDir + "/app"; }
