// app/CKorvan2App.cpp
#include "app/CKorvan2App.h"
#include "app/WindowedStart.h"
#include "app/AboutBox.h"
#include "app/CPrefPop.h"
#include "app/WinOpenMok.h"
#include "app/CKorDecorator.h"
#include "app/IdleChores.h"
#include "app/ProgramShells.h"
#include "app/StartupGlobals.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "dialogs/libraries/CCompilerChore.h"
#include "draw/TabProcs.h"
#include "draw/tools/CToolsDir.h"
#include "dialogs/libraries/CVocabListDoc.h"
#include "dialogs/libraries/LibraryCompiles.h"
#include "examples/SampleProgram.h"
#include "framework/app/CSwitchboard.h"
#include "framework/windows/CDropTarget.h"
#include "framework/text/CClipboard.h"
#include "framework/core/CList.h"
#include "framework/docs/CDocument.h"
#include "framework/core/Failure.h"
#include "framework/menus/CBartender.h"
#include "framework/windows/CFWDesktop.h"
#include "framework/windows/DragHandlers.h"
#include "model/blocks/AfterCodeEnds.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/ResolvedBlockCall.h"
#include "model/blocks/ErrorReporter.h"
#include "model/blocktypes/RunFlags.h"
#include "model/files/ModelFile.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/OpenLibraries.h"
#include "model/run/CTimeWindow.h"
#include "model/run/ProfileFile.h"
#include "model/run/RunWindowApplication.h"
#include "runtime/links/IPCFunctions.h"
#include "shell/help/CHelpBox.h"
#include "shell/documents/CTextDoc.h"
#include "shell/printing/CAbortDialog.h"
#include "shell/help/HelpCalls.h"
#include "shell/CKorvanFile.h"
#include "model/worksheet/CWorkSht.h"
#include "framework/views/CPane.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/ErrorAlert.h"
#include "shell/ErrorState.h"
#include "shell/ErrorWords.h"
#include "shell/FrameBridges.h"
#include "shell/Preferences.h"
#include "shell/ShellGlue.h"
#include "shell/dll/DLLs.h"
#include "shell/host/HostPaths.h"
#include "shell/host/Launching.h"
#include "toolbox/events/Events.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/utilities/DateTime.h"
#include "toolbox/windows/Windows.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/MacRoman.h"

DEFINE_CLASS_INFO(CKorvan2App, CApplication)

namespace {

constexpr int16_t kQuitWhileRunningError = 219;
constexpr int16_t kNoPreferencesError = 119;
constexpr int16_t kExtensionsScanError = 120;   // run-time error: the Extensions folder could not be scanned
// IApplication's figures: master blocks, the memory reserve, its floor and the toolbox
// cushion.
constexpr int16_t kMasterBlocks = 2;
constexpr int32_t kReserveSize = 200000;
constexpr int32_t kReserveFloor = 60000;
constexpr int32_t kCriticalFloor = 20000;
// Ticks the loop may sleep: while block code runs, in front and behind; otherwise.
constexpr int32_t kSleepRunning = 1;
constexpr int32_t kSleepRunningBehind = 5;
constexpr int32_t kSleepIdle = 20;
// The library a new user's preferences name, so that there are blocks to place; it lies in
// the libraries folder beside the program.
constexpr const char* kFirstStartLibrary = "Sample.lik";

// The loop's sleep comes back after one pass.
class SleepTimeKept {
public:
    explicit SleepTimeKept(int32_t sleep) : saved_(CApplication::cMaxSleepTime) { CApplication::cMaxSleepTime = sleep; }
    ~SleepTimeKept() { CApplication::cMaxSleepTime = saved_; }
    SleepTimeKept(const SleepTimeKept&) = delete;
    SleepTimeKept& operator=(const SleepTimeKept&) = delete;

private:
    int32_t saved_;
};

// Block code's polls serve the application's events, so a paused run can be resumed.
class LoopForBlockCalls : public BlockCallApplication {
public:
    Boolean HasEventLoop() override { return gApplication != nullptr; }
    void ProcessOneEvent() override { gApplication->Process1Event(); }
    Boolean ReserveUsed() override {
        CApplication* app = static_cast<CApplication*>(gApplication);
        return app != nullptr && app->memoryShort;
    }
    // Long block code outside a run shows the abort dialog over the active model.
    Boolean AbortDialogOpen() override { return abortDialog != nullptr; }
    void OpenAbortDialog() override {
        if (gActiveModelWorkSht == nullptr || TheKorvanApp() == nullptr) return;
        auto* dialog = new CAbortDialog;
        dialog->IAbortDialog(TheKorvanApp(), gActiveModelWorkSht);
        abortDialog = dialog;
        messageCount = 0;
    }
    void DisposeAbortDialog() override {
        if (abortDialog != nullptr) abortDialog->Dispose();
        abortDialog = nullptr;
        messageCount = 0;
    }
    Boolean Quitting() override {
        auto* app = static_cast<CApplication*>(gApplication);
        return app != nullptr && !app->running;
    }
};

LoopForBlockCalls sLoop;

// Where the loop's answers to ReserveUsed and AbortDialogOpen stand, for a run's block calls.
const Boolean* ReserveUsedByte() {
    static const Boolean kNever = false;
    CApplication* app = static_cast<CApplication*>(gApplication);
    return app != nullptr ? &app->memoryShort : &kNever;
}
CAbortDialog* const* AbortDialogWord() { return &abortDialog; }

// The run status window is a dialog of its own, floating above the models: the events
// that name its window (updates, activates) and clicks inside it go to it. Keys still go
// to the models, as it never takes the keyboard.
bool ForTimeWindow(const EventRecord* e) {
    if (timeWindow == nullptr || timeWindow->dialog == nullptr) return false;
    WindowPtr own = timeWindow->dialog;
    switch (e->what) {
    case updateEvt:
    case activateEvt: return reinterpret_cast<WindowPtr>(e->message) == own;
    case mouseDown: {
        WindowPtr hit = nullptr;
        FindWindow(e->where, &hit);
        return hit == own;
    }
    default: return false;
    }
}

class KorvanSwitchboard : public CSwitchboard {
public:
    void DispatchEvent(EventRecord* macEvent) override {
        if (ForTimeWindow(macEvent) && timeWindow->DoDialogEvent(macEvent)) return;
        CSwitchboard::DispatchEvent(macEvent);
    }
};

void EnterRecentFile(const SFReply& reply, int16_t vRefNum, int32_t dirID) {
    if (CKorvan2App* app = TheKorvanApp()) app->AddToRecentList(&reply, vRefNum, dirID);
}

}  // namespace

CKorvan2App* TheKorvanApp() {
    return member(static_cast<CApplication*>(gApplication), CKorvan2App) ? static_cast<CKorvan2App*>(gApplication)
                                                                          : nullptr;
}

void AnnounceOpened(const std::string& path) {
    std::printf("Korvan: opened %s\n", path.c_str());
    std::fflush(stdout);
}

void CKorvan2App::IKorvan2App(const std::string& folder, const std::vector<std::string>& documents) {
    gInitializing = 1;
    programFolder = folder;
    launchDocuments = documents;
    documentOpened = false;
    MaskFloatingPointExceptions();
    InitToolbox();
    InitTabProcs();
    SetProgramFolders();
    InstallIncludeWindows();
    InstallDragPaneHandlers();
    SetDragPanes(ProgramDragPanes());
    InstallDropTarget();
    IApplication(kMasterBlocks, kReserveSize, kReserveFloor, kCriticalFloor);
    cMaxSleepTime = kSleepIdle;

    // Preferences: without them the program cannot go on.
    const bool firstStart = !PreferencesFileExists();
    if (const OSErr err = GetPrefsFileRefNum(&prefRefNum)) {
        // A run-time error: its list says what failed; the file and the cause follow.
        Str255 what;
        GetIndString(what, kRuntimeErrorList, kNoPreferencesError);
        const std::string told = std::string(reinterpret_cast<const char*>(what + 1), what[0]) + " (" +
                                 Utf8ToMacRoman(PreferencesFolder() + "/" + kPrefsFileName) + ": " + ErrorInWords(err) + ")";
        Str255 text;
        text[0] = static_cast<unsigned char>(std::min<size_t>(told.size(), 255));
        std::memcpy(text + 1, told.data(), text[0]);
        postError(kNoPreferencesError, text);
        Failure(kSilentCancel, kNoPreferencesError);
    }
    // A new user starts with the sample library, so that there are blocks to place.
    if (firstStart && PrefsString(prefsfield::kLibNames, prefsfield::kLibNameWidth).empty()) {
        SetPrefsString(prefsfield::kLibNames, prefsfield::kLibNameWidth, kFirstStartLibrary);
        writePreferences();
    }
    CopyPreferenceGlobals();
    if (PrefsInt32(prefsfield::kUserNumber) == 0) {
        uint32_t now = 0;
        GetDateTime(&now);
        const uint32_t number = ((TickCount() << 24) + now) & 0x7FFFFFFFu;
        SetPrefsInt32(prefsfield::kUserNumber, static_cast<int32_t>(number));
        writePreferences();
    }
    gKorvanUserNumber = PrefsInt32(prefsfield::kUserNumber);
    const std::string text = std::to_string(gKorvanUserNumber);
    gKorvanUserNumberStr[0] = static_cast<unsigned char>(text.size());
    std::copy(text.begin(), text.end(), gKorvanUserNumberStr + 1);
    SetStartupTexts();
    ReadVersionStrings();

    // The start-up picture stays up while the rest comes into being.
    gAboutPicture = GetResource('PICT', kAboutPicture);
    if (gAboutPicture != nullptr) HPurge(gAboutPicture);
    ShowAboutBox();
    documentOpened = false;

    // The shared libraries and pictures of the Extensions folder; start-up goes on
    // without them.
    if (GetExtensions() != 0) postError(kExtensionsScanError, nullptr);
    gStatfitPresent = !StatfitFolder(AppFolder()).empty();
    SetTextDefaults();
    LoadDrawingColours();
    // The Tools window; the window placer then leaves room for its strip.
    auto* tools = new CToolsDir;
    tools->IToolsDir(this);
    if (auto* decorator = dynamic_cast<CKorDecorator*>(gDecorator)) decorator->IKorDecorator();
    MakePrefPopups(this);
    if (const int16_t app = LMGetCurApRefNum(); app > 0) UseResFile(app);

    SetBlockCallApplication(sLoop);
    KeepBlockCallWords(sLoop, {ReserveUsedByte, AbortDialogWord});
    SetRunWindowApplication(KorvanRunWindowApplication());
    SetLibraryCompileApplication(KorvanLibraryCompiles());
    gAddToRecentList = EnterRecentFile;
    InstallFrameBridges();
    InitRecentFileList();
    StartIdleChores();
    gAppHelpPath = (std::filesystem::path(programFolder) / "Help").string() + "/";
    gProfilePath = (std::filesystem::path(programFolder) / "Profile.txt").string();
    // The help window is made once, hidden, and kept until the end.
    theHelpBox = new CHelpBox;
    theHelpBox->IHelpBox(this);
    KillAboutBox(kStartupPictureSeconds);
    // Whatever the start-up opened, searches begin at the program's own file again.
    if (const int16_t app = LMGetCurApRefNum(); app > 0) UseResFile(app);
}

void CKorvan2App::MakeDesktop() {
    CFWDesktop* desktop = new CFWDesktop;
    gDesktop = desktop;
    desktop->IFWDesktop(this);
}

void CKorvan2App::ActivateDirector(CDirector* aDirector) {
    CDirectorOwner::ActivateDirector(aDirector);
    if (gToolsDir != nullptr && (member(aDirector, CTextDoc) || member(aDirector, CHelpBox))) gToolsDir->NoDrawMode();
}

void CKorvan2App::MakeDecorator() {
    auto* decorator = new CKorDecorator;
    gDecorator = decorator;
    decorator->IKorDecorator();
}

void CKorvan2App::MakeClipboard() {
    auto* clipboard = new CClipboardKorvan;
    gClipboard = clipboard;
    clipboard->IClipboardKorvan(this, true);
}

void CKorvan2App::MakeSwitchboard() {
    switchboard = new KorvanSwitchboard;
    switchboard->ISwitchboard();
}

void CKorvan2App::Preload() {
    // The start-up libraries of the preferences, looked for in the program's folder.
    if (gLibsHandler != nullptr && prefs != nullptr) {
        for (int32_t i = 0; i < prefsfield::kStartupLibraries; ++i) {
            const std::string stored = PrefsString(prefsfield::kLibNames + i * prefsfield::kLibNameWidth,
                                                   prefsfield::kLibNameWidth);
            if (stored.empty()) continue;
            const std::string name = std::filesystem::path(stored).filename().string();
            fileGet where{};
            where.vRefNum = gAppVRefNum;
            where.dirID = gAppDirID;
            where.fileName[0] = static_cast<unsigned char>(std::min<size_t>(name.size(), 63));
            std::copy(name.begin(), name.begin() + where.fileName[0], where.fileName + 1);
            int16_t flag = 1;
            CLibrary* library = nullptr;
            // No dialog asks for a missing one: it is skipped, and the next are still opened.
            TRY {
                library = gLibsHandler->OpenLibrary(&where, nullptr, &flag, false);
            } CATCH {
                NO_PROPAGATE;
            } ENDTRY
            if (library != nullptr && PrefsByte(prefsfield::kLibWindows + i) != 0) {
                library->selected = true;
                ::ExpandLibrary(library);
            }
        }
    }
    StartUpAction(0);
    if (!documentOpened && launchDocuments.empty() && prefs != nullptr) {
        const std::string model = PrefsString(prefsfield::kDefaultModel, 256);
        if (!model.empty()) {
            Str255 name;
            name[0] = static_cast<unsigned char>(std::min<size_t>(model.size(), 255));
            std::copy(model.begin(), model.begin() + name[0], name + 1);
            // Silently: documents its block code opens meanwhile may fail without a word.
            runtime::gSilentLoadFailure = 1;
            TRY {
                // One that is gone (moved, deleted) is passed over as silently as one that fails.
                std::error_code gone;
                if (std::filesystem::is_regular_file(ModelPathOf(name), gone)) WinOpenMok(name);
            } CATCH {
                NO_PROPAGATE;   // the default model opens silently or not at all
            } ENDTRY
            runtime::gSilentLoadFailure = 0;
            gLoadedDefault = true;
        }
    }
    gInitializing = 0;
}

void CKorvan2App::Process1Event() {
    int32_t sleep = kSleepIdle;
    if (gSimulation || gInBlock) sleep = gInBackground ? kSleepRunningBehind : kSleepRunning;
    {
        SleepTimeKept kept(sleep);
        CApplication::Process1Event();
    }
    CarryOutWhatWaitedForCode();
}

// A close, revert or quit that asked running or stopped block code to stop goes on once
// the code has ended.
void CKorvan2App::CarryOutWhatWaitedForCode() {
    const WaitingRequest request = TakeWhatWaitsForCodeToEnd();
    if (request.what == AfterCodeEnds::kQuit) {
        Quit();
        return;
    }
    // The document may have gone meanwhile; only one still open is closed or read anew.
    auto* doc = static_cast<CDocument*>(request.document);
    if (doc == nullptr || directors == nullptr || directors->FindIndex(doc) == 0) return;
    if (request.what == AfterCodeEnds::kClose) doc->Close(false);
    else if (request.what == AfterCodeEnds::kRevert) doc->DoRevert();
}

Boolean CKorvan2App::Quit() {
    // Told to end by the system, the program stops a run too, and asks nothing of it.
    const bool told = TerminationAsked();
    if (gSimulation && gActiveModelWorkSht != nullptr && !told) {
        error(kQuitWhileRunningError, nullptr, false);
        return false;
    }
    if (CodeUnderWay() || gInBlock || StatementsUnderWay()) {
        // Block code that runs (a block's, statements typed or sent by another program)
        // or waits at a stop: it is asked to stop, and the program quits once it has.
        WaitForCodeToEnd(AfterCodeEnds::kQuit, nullptr, !told);
        return false;
    }
    running = false;
    CApplication::Quit();
    if (!running) myFreeLibs();
    if (!running && gLibs != nullptr) {
        while (gLibs->GetNumItems() > 0) {
            CObject* lib = gLibs->NthItem(1);
            gLibs->Remove(lib);
            lib->Dispose();
        }
    }
    return !running;
}

void CKorvan2App::Exit() {
    if (exitHook != nullptr) exitHook();
    // The library windows close while their desktop is still there.
    if (gLibsHandler != nullptr) gLibsHandler->CloseAllVocabDocs();
    QuitHelp();
    if (theHelpBox != nullptr) theHelpBox->Discard();
    // The Tools window and its palettes go while their desktop is still there.
    if (gToolsDir != nullptr) gToolsDir->Dispose();
    EndIdleChores();
    EndCompilerChores();
    ResetLibraryCompileApplication();
    RemoveFrameBridges();
    RemoveDropTarget();
    gAddToRecentList = nullptr;
    ResetRunWindowApplication();
    ResetBlockCallApplication();
    RemoveIncludeWindows();
    DisposePrefPopups();
    DisposePreferences();
    // The menu bar goes with the application: its menus do not outlive the Menu Manager's
    // next start, and a library opened later (another start in the same process) must not
    // enter itself in them.
    if (gBartender != nullptr) gBartender->Dispose();
}

bool CKorvan2App::OpenModelPath(const std::string& path) {
    // The model's blocks find their block types in the sample library beside the program,
    // as in a run without windows.
    if (gLibs != nullptr && gLibs->GetNumItems() == 0)
        for (const char* lib : {"/Sample.lik", "/../Sample.lik"})
            if (access((programFolder + lib).c_str(), R_OK) == 0) {
                sample::OpenSampleLibrary(programFolder + lib);
                break;
            }
    CWorkShtDoc* doc = new CWorkShtDoc;
    doc->IWorkShtDoc(this);
    bool opened = false;
    TRY {
        opened = doc->OpenPath(path);
    } CATCH {
        NO_PROPAGATE;   // the document showed the failure and disposed of itself
    } ENDTRY
    if (!opened) {
        if (gActiveModelDoc == doc) doc->Dispose();
        return false;
    }
    CWorkShtDoc* model = gActiveModelDoc != nullptr ? gActiveModelDoc : doc;
    model->ActivateAllEmbeds();
    model->OpenModelMsgs();
    model->Select();
    if (model->mainPane != nullptr) model->mainPane->Refresh();
    gDuringModelRead = false;
    AnnounceOpened(path);
    StartRunAskedWhileOpening();
    return true;
}
