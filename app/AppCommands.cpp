// app/AppCommands.cpp
// The commands that reach the application at the end of the chain of command: the run
// controls, the display and debugging switches, the recent files, the library menus and
// the Windows menu; what it does not handle goes on to the framework's application.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/CKorvan2App.h"
#include "app/AboutBox.h"
#include "app/CPreferences.h"
#include "app/ProgramSeams.h"
#include "app/StartupGlobals.h"
#include "blockcall/GlobalsRecord.h"
#include "dialogs/libraries/CCloseLibsDialog.h"
#include "dialogs/libraries/CVocabListDoc.h"
#include "framework/app/CSwitchboard.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/windows/Windows.h"
#include "examples/SampleProgram.h"
#include "framework/app/CApplication.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/menus/CBartender.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/AfterCodeEnds.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocktypes/RunFlags.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/CRunTimeUtilities.h"
#include "model/libraries/LibraryBlockTypes.h"
#include "model/libraries/OpenLibraries.h"
#include "model/run/CTimeWindow.h"
#include "model/run/OptimizerRun.h"
#include "model/run/ReportTrace.h"
#include "model/run/RunLoop.h"
#include "model/run/SimOrder.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "plot/utilities/PlotUtilities.h"
#include "modelwindow/CWorkShtPane.h"
#include "model/run/RunWindowApplication.h"
#include "shell/ErrorAlert.h"
#include "shell/ErrorState.h"
#include "shell/FrameBridges.h"
#include "shell/RecentFiles.h"
#include "shell/dll/DLLs.h"
#include "shell/documents/CTextDoc.h"
#include "shell/help/HelpCalls.h"
#include "shell/host/Launching.h"
#include "model/worksheet/CWorkSht.h"
#include "runtime/files/FileFunctions.h"
#include "runtime/launch/OpenURL.h"
#include "runtime/links/OutsideStatements.h"
#include "devtools/structure/CStructureDoc.h"
#include "toolbox/colorpicker/ColorPicker.h"
#include "toolbox/files/Files.h"
#include "toolbox/stdfile/StandardFile.h"
#include "toolbox/text/MacRoman.h"
#include "toolbox/text/PascalStrings.h"

Boolean gAutoScrollFlag = false;
Boolean gSimStep = false;
Boolean myOpenFrom = false;
Boolean myOpenFailed = false;

// The resources check before a command that opens or creates something. System resources
// never run short on this host, so the check never declines (as the host's ResourceCheck
// answers); the host's own function cannot be linked here while its profiling clock
// shares its name with the block calls' one.
Boolean AppResourceCheck() { return false; }

namespace {

Boolean ResourceCheck() { return AppResourceCheck(); }

constexpr int16_t kRecentFileGone = 197;
constexpr int16_t kHelpFileMissing = 246, kNoAnimationProgram = 263, kWebPageNotOpened = 264;
constexpr int32_t kCmdPageSetup = 8, kCmdGetInfo = 2001, kCmdFindBlocks = 2017, kCmdFindBlocksAgain = 3021, kCmdNotebook = 1401, kCmdNotebookToo = 1402, kCmdGenerateReport = 2050, kCmdCheckIntegrity = 2090, kCmdShowDebugger = 1404, kCmdShowBreakpoints = 1403, kCmdAnimationProgram = 3030, kCmdDistributionFitting = 3040, kCmdRunOptimizer = 6002;
constexpr int32_t kCmdRunTimeLibrary = 2061, kCmdProtectLibrary = 2063;
constexpr int32_t kCmdColorRefresh = 3114;

Boolean Toggle(Boolean* flag) { return *flag = !*flag; }

}  // namespace

void CKorvan2App::ExpandLibrary(CLibrary* library) {
    // The library window opens for a chosen library; the command chooses it.
    const Boolean wasSelected = library->selected;
    library->selected = true;
    ::ExpandLibrary(library);
    library->selected = wasSelected;
}

namespace {

constexpr int16_t kAnimationStatusMessage = 51;

// Runs the model with its own run setup and report settings.
Boolean RunModel(CWorkShtDoc* model) { return model->RunSimulation(); }

// Tells the model's blocks that animation was switched; they read the new state from
// ANIMATIONON, and answer the message only while animation is on.
void TellBlocksAnimation(CWorkShtDoc* model) {
    const Boolean saved = gAnimationOn;
    gAnimationOn = 1;
    CallMods(model->worksheet, model->document.doc.simOrder, kAnimationStatusMessage, false, nullptr, false);
    gAnimationOn = saved;
}

// Help ▸ Help: the main help file of the Help folder, at its contents or at the front
// window's topic.
void ShowMainHelp() {
    const std::string path = gAppHelpPath + std::string(reinterpret_cast<const char*>(gMainHelpFile + 1), gMainHelpFile[0]);
    std::error_code ec;
    if (gMainHelpFile[0] == 0 || !std::filesystem::is_regular_file(path, ec)) {
        Str255 name;
        name[0] = static_cast<unsigned char>(std::min<size_t>(path.size(), 255));
        std::memcpy(name + 1, path.data(), name[0]);
        error(kHelpFileMissing, name, false);
        return;
    }
    if (gMainHelpFileType == 1) {
        CallHelp(gMainHelpFile, 0, nullptr, true);
    } else if (gHelpContext == 0) {
        static const unsigned char kZero[] = {1, '0'};
        CallHelp(gMainHelpFile, kHelpContents, kZero, false);
    } else {
        const std::string number = std::to_string(gHelpContext);
        Str255 data;
        data[0] = static_cast<unsigned char>(number.size());
        std::memcpy(data + 1, number.data(), number.size());
        CallHelp(gMainHelpFile, kHelpContext, data, false);
    }
}

// The Help menu's web pages, handed to the desktop's opener; the user hears when none
// could start.
void OpenWebLink(int32_t index) {
    const unsigned char* links[] = {gUrl1, gUrl2, gUrl3, gUrl4, gUrl5};
    const unsigned char* url = links[index];
    if (runtime::OpenURL(url) != 0) error(kWebPageNotOpened, url, false);
}

}  // namespace

void CKorvan2App::DoCommand(int32_t theCommand) {
    if (theCommand < 0) {
        const int32_t negated = -theCommand;
        const int16_t menu = static_cast<int16_t>(negated >> 16);
        const int16_t item = static_cast<int16_t>(negated & 0xFFFF);
        if (menu == kFrameHelpMenu && DoFrameCommand(FrameHelpCommandOf(item))) return;
        if (menu >= kFirstLibraryMenu && menu <= kLastLibraryMenu) {
            if (item != 1 || gLibs == nullptr) return;
            // Every library of that menu, not only the first.
            for (int32_t i = 1; i <= gLibs->GetNumItems(); ++i) {
                CLibrary* library = static_cast<CLibrary*>(gLibs->NthItem(i));
                if (library->menuNumber != menu) continue;
                if (ResourceCheck()) return;
                ExpandLibrary(library);
            }
            return;
        }
        if (menu == kWindowsMenu) {
            if (item >= 0 && item < kWindowsMenuSize && windowsMenuTable[item] != nullptr)
                windowsMenuTable[item]->Select();
            return;
        }
        CApplication::DoCommand(theCommand);
        return;
    }

    CWorkShtDoc* model = ActiveModel();
    switch (theCommand) {
    case 2:
        if (ResourceCheck()) return;
        CApplication::DoCommand(theCommand);
        return;
    case kCmdAbout:
        ShowAboutBox();
        KillAboutBox(0);
        return;
    case kCmdPageSetup:
    case cmdPrint:
    case kCmdGenerateReport:
    case kSensitivityCommand:
    case kCmdFindBlocks:
    case kCmdFindBlocksAgain:
    case kCmdNotebook:
    case kCmdNotebookToo:
    case kCmdGetInfo: {
        // Page Setup, Print and the model's own commands chosen where no window below
        // took them (a plot window in front): the active model's; Get Info, Find Blocks,
        // Find Again and the notebook its worksheet pane's. What they do not take comes back up the
        // chain and ends here.
        static bool passing = false;
        const bool paneCommand = theCommand == kCmdGetInfo || theCommand == kCmdFindBlocks ||
                                 theCommand == kCmdFindBlocksAgain || theCommand == kCmdNotebook || theCommand == kCmdNotebookToo;
        CBureaucrat* target = paneCommand && model != nullptr ? static_cast<CBureaucrat*>(model->pane) : gActiveModelDoc;
        if (passing || target == nullptr) return;
        passing = true;
        TRY {
            target->DoCommand(theCommand);
        } CATCH {
            passing = false;
        } ENDTRY
        passing = false;
        return;
    }
    case kCmdShowHelp:
        ShowMainHelp();
        return;
    case kCmdNewBlockType:
        OpenStructureWindow(nullptr, false);
        return;
    case kCmdFirstWebPage:
    case kCmdFirstWebPage + 1:
    case kCmdFirstWebPage + 2:
    case kCmdFirstWebPage + 3:
    case kCmdFirstWebPage + 4:
        OpenWebLink(theCommand - kCmdFirstWebPage);
        return;
    case kCmdCheckIntegrity:
        if (gActiveModelWorkSht != nullptr) gActiveModelWorkSht->CheckModelIntegrity();
        return;
    case kCmdShowDebugger:
        if (gActiveModelWorkSht != nullptr) gActiveModelWorkSht->ShowDebugger(true);
        return;
    case kCmdShowBreakpoints:
        if (gActiveModelWorkSht != nullptr) gActiveModelWorkSht->OpenBreakPoints();
        return;
    case kCmdAnimationProgram:
        if (!LoadProof()) error(kNoAnimationProgram, nullptr, false);
        return;
    case kCmdDistributionFitting:
        LoadStatfit();
        return;
    case kCmdColorRefresh: {
        // Only where there are colours to pick: the colour dialog once, from white and
        // with no prompt, its answer unused; then every window is painted anew.
        if (!gColorQuickdraw) return;
        const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBColor ignored = white;
        const unsigned char noPrompt[1] = {0};
        GetColor(Point{-1, -1}, noPrompt, &white, &ignored);
        RepaintAfterColorPicker();
        return;
    }
    case 9060:
        if (ResourceCheck()) return;
        changePreferences();
        return;
    case 1520: CreateIncludeDocument(); return;
    case 1521: OpenDeleteInclude(true); return;
    case 1522: OpenDeleteInclude(false); return;
    case 1601: CreateTextDocument(); return;
    case 1555:
    case 1556:
    case 1557: {
        SFReply reply = RecentFile(theCommand - 1554);
        if (reply.fName[0] == 0) return;
        myOpenFailed = false;
        TRY {
            FSSpec fileSpec;
            if (FSMakeFSSpec(reply.vRefNum, 0, reply.fName, &fileSpec) == noErr) {
                myOpenFrom = true;
                OpenDocument(&reply);
                myOpenFrom = false;
            } else {
                myOpenFailed = true;
            }
        } CATCH {
            myOpenFrom = false;
            NO_PROPAGATE;
        } ENDTRY
        if (myOpenFailed) {
            error(kRecentFileGone, nullptr, false);
        } else {
            CheckIfTopFile(&reply);
        }
        return;
    }
    case 2002:
        useSpeech = 0;   // messages are always shown in dialogs
        return;
    case 2020:
        if (model == nullptr) return;
        model->document.doc.animationOn = !model->document.doc.animationOn;
        globals.ANIMATIONON = model->document.doc.animationOn;
        gAnimationOn = model->document.doc.animationOn;
        TellBlocksAnimation(model);
        model->dirty = true;
        return;
    case 2021:
        Toggle(&gShowBlockMessages);
        if (model != nullptr) model->document.doc.showBlockMessages = gShowBlockMessages;
        return;
    case 2022:
        Toggle(&gShowSimulateMsgs);
        if (model != nullptr) model->document.doc.showSimulateMessages = gShowSimulateMsgs;
        return;
    case 2023:
    case 2024:
    case 2032:
        gStepTypeMode = theCommand == 2023 ? 0 : theCommand == 2024 ? 1 : 2;
        if (model != nullptr) model->document.doc.steppingMode = static_cast<uint8_t>(gStepTypeMode);
        return;
    case 2026:
        if (model == nullptr) return;
        model->document.doc.movieOn = !model->document.doc.movieOn;
        globals.MOVIEON = model->document.doc.movieOn;
        model->dirty = true;
        return;
    case 2029:
        Toggle(&gUseProfile);
        return;
    case 2030:
        gAutoScrollFlag = Toggle(&gAutoScrollToBlock);
        return;
    case 2033:
        Toggle(&gSimPauseBeginning);
        return;
    case 2080:
        if (model == nullptr) return;
        model->document.doc.flag2080 = model->document.doc.flag2080 == 0 ? 1 : 0;   // saved with the model
        model->dirty = true;
        return;
    case 2081:
        if (model == nullptr) return;
        model->document.doc.flag2081 = model->document.doc.flag2081 == 0 ? 1 : 0;
        model->dirty = true;
        return;
    case 1534: OpenAllLibWindows(); return;
    case 1530: CompileLibraries(kCompileAsTheyAre, true); return;
    case 1532: CompileLibraries(kCompileWithoutDebug, true); return;
    case 1533: CompileLibraries(kCompileWithDebug, true); return;
    case 4500:
        if (ResourceCheck() || gLibsHandler == nullptr) return;
        gOpenedLib = gLibsHandler->OpenLibrary(nullptr, nullptr, nullptr, true);
        return;
    case 4503:
        if (ResourceCheck() || gLibsHandler == nullptr) return;
        gOpenedLib = gLibsHandler->NewLibrary();
        // Its window shows the new, empty library, ready for its first block type.
        if (gOpenedLib != nullptr) ExpandLibrary(gOpenedLib);
        return;
    case kCmdCloseLibraries:
        if (ResourceCheck()) return;
        (new CCloseLibsDialog)->ICloseLibsDialog();
        return;
    case kCmdRunTimeLibrary:
    case kCmdProtectLibrary: {
        CRunTimeUtilities* utilities = new CRunTimeUtilities;
        if (theCommand == kCmdRunTimeLibrary)
            utilities->ConvertLibraryToRunTime();
        else
            utilities->ProtectLibrary();
        utilities->Dispose();
        return;
    }
    case 6000:
        if (ResourceCheck()) return;
        if (model != nullptr) RunModel(model);
        return;
    case 6001:
        if (ResourceCheck()) return;
        if (model != nullptr) model->RunSetup(true);
        return;
    case kCmdRunOptimizer:
        if (ResourceCheck()) return;
        if (model != nullptr) RunOptimizerBlock(model->worksheet);
        return;
    case kCmdStopRun:
        // With nothing running there is nothing to stop; a flag left set would end the
        // next run at its first poll.
        if (!gSimulation && !gInBlock && !StatementsUnderWay()) return;
        gSimFast = 0;
        gSimSlow = 0;
        gCommandPeriod = 1;
        gSimStep = 0;
        return;
    case kCmdPauseRun:
        gSimPauseAtMCOD = 1;
        gSimStep = 1;
        return;
    case kCmdResumeRun:
        gSimFast = 0;
        gSimSlow = 0;
        gSimContinue = 1;
        gSimStep = 0;
        if (gActiveModelWorkSht != nullptr && timeWindow != nullptr) timeWindow->EnablePauseButton();
        return;
    case kCmdStepRun:
        gSimFast = 0;
        gSimSlow = 0;
        gSimStep = 1;
        gSimStepMode = 1;
        return;
    case kCmdSlowerRun:
        gSimFast = 0;
        gSimSlow = 1;
        gSimStep = 0;
        gSimContinue = 1;
        return;
    case kCmdFasterRun:
        gSimFast = 1;
        gSimSlow = 0;
        gSimStep = 0;
        gSimContinue = 1;
        return;
    default:
        CApplication::DoCommand(theCommand);
        return;
    }
}

// --- The recent-file list --------------------------------------------------------------------

void CKorvan2App::InitRecentFileList() { ::InitRecentFileList(); }
void CKorvan2App::AddToRecentList(const SFReply* reply, int16_t vRefNum, int32_t) { ::AddToRecentList(*reply, vRefNum); }
Boolean CKorvan2App::CheckIfTopFile(const SFReply* reply) { return ::CheckIfTopFile(*reply); }
void CKorvan2App::SwapRecentFileList(int32_t entry) { ::SwapRecentFileList(entry); }
void CKorvan2App::RecentFileListMenus() { ::RecentFileListMenus(); }

// --- What the run's windows ask of the application -------------------------------------------

namespace {

class AppForRunWindows : public RunWindowApplication {
public:
    void DoCommand(int32_t command) override {
        if (gApplication != nullptr) static_cast<CApplication*>(gApplication)->DoCommand(command);
    }
    void DisableCmd(int32_t command) override {
        if (gBartender != nullptr) gBartender->DisableCmd(command);
    }
    void DisableTheMenus() override {
        if (gBartender != nullptr) gBartender->DisableMenuBar();
    }
    void EnableTheMenus() override {
        if (gBartender != nullptr) gBartender->EnableMenuBar();
    }
    void EnableMenu(int16_t menu) override {
        if (gBartender != nullptr) gBartender->EnableMenu(menu);
    }
    // A modal dialog of the run that keeps its own loop hands the switchboard what is not
    // its own: clicks in the menu bar, other windows' updates and activations, the menu
    // keys. A click on another window reaches nothing while the dialog is up.
    void OtherEvent(const EventRecord* event) override {
        if (gApplication == nullptr || gApplication->switchboard == nullptr || event == nullptr) return;
        EventRecord copy = *event;
        WindowPtr window = nullptr;
        if (copy.what == mouseDown && FindWindow(copy.where, &window) != inMenuBar) {
            SysBeep(1);
            return;
        }
        gApplication->switchboard->DispatchEvent(&copy);
    }
    // The modeller is asked in the put-file dialog (the report opener forces it, as for
    // block code's fileNew): it offers the name a run without windows uses, in the
    // model's folder, and asks before it replaces a file. A run another program asked for
    // is not the modeller's to answer for, and its caller would wait on the dialog: its
    // report goes beside the model as a run without windows puts it, and a model never
    // saved has no place for one.
    std::string ChooseReportFile(const char* prompt, const char* defaultName) override {
        if (runtime::gOutsideStatementsRunning) {
            const std::string model = gActiveModelDoc != nullptr ? gActiveModelDoc->path : std::string();
            if (model.empty()) return {};
            return (std::filesystem::path(model).parent_path() / MacRomanToUtf8(ReportNameForModel(defaultName))).string();
        }
        Str255 name, promptText;
        ToPascal(ReportNameForModel(defaultName), name);
        ToPascal(prompt, promptText);
        return runtime::NewFilePath(name, promptText);
    }
    void ShowTextFile(const std::string& path) override {
        SFReply reply;
        if (TheKorvanApp() != nullptr && TextReplyForPath(path, &reply)) TheKorvanApp()->OpenTextDocument(&reply);
    }
};

}  // namespace

RunWindowApplication& KorvanRunWindowApplication() {
    static AppForRunWindows application;
    return application;
}
