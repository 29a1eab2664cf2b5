// app/ProgramSeams.cpp
#include "app/ProgramSeams.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "draw/CGWorld.h"
#include "draw/CustomProcs.h"
#include "draw/tools/CToolsDir.h"
#include "blockcall/NumberFormat.h"
#include "dialogs/ClonePanes.h"
#include "devtools/compiler/CompileError.h"
#include "devtools/structure/DialogEditorWindows.h"
#include "devtools/debugger/CDebugSourceDoc.h"
#include "devtools/structure/IncludeWindows.h"
#include "dialogs/CDialogsDoc.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/CNotebookDoc.h"
#include "dialogs/DialogTabs.h"
#include "dialogs/DialogWindows.h"
#include "dialogs/ServedItemPanes.h"
#include "dialogs/libraries/CSaveBlkDialog.h"
#include "dialogs/libraries/CVocabListDoc.h"
#include "modelwindow/controls/ControlTypes.h"
#include "dialogs/datatables/DynamicDataTables.h"
#include "dialogs/datatables/CDebugArrayPane.h"
#include "devtools/debugger/CDebugArrayDoc.h"
#include "dialogs/datatables/TableDialogView.h"
#include "framework/dialogs/BlockDialogsForTabs.h"
#include "framework/text/ShellForEditBoxes.h"
#include "framework/text/ShellForStyledText.h"
#include "framework/text/TabText.h"
#include "framework/views/ShellForViews.h"
#include "framework/app/CApplication.h"
#include "framework/core/AppHooks.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBreakPointList.h"
#include "model/blocks/ErrorReporter.h"
#include "model/blocks/TableBinding.h"
#include "model/globalarrays/KvDB.h"
#include "model/hblocks/CHBlock.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/LibraryDialogs.h"
#include "model/libraries/OpenLibraries.h"
#include "framework/core/CList.h"
#include "model/run/RunWindowApplication.h"
#include "model/worksheet/ModelDocuments.h"
#include "app/IdleChores.h"
#include "runtime/links/DDELinks.h"
#include "app/ModelBuildingSeam.h"
#include "app/ProgramShells.h"
#include "runtime/dialogs/DialogVariables.h"
#include "app/LibraryFileDialogs.h"
#include "modelwindow/CBorderTask.h"
#include "modelwindow/CContainerObj.h"
#include "modelwindow/CHWorkShtDoc.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/ModelPrintingSeam.h"
#include "modelwindow/ModelWindowView.h"
#include "plot/model/PlotPoints.h"
#include "plot/utilities/PlotDrawing.h"
#include "plot/utilities/PlotUtilities.h"
#include "plot/model/CGrafData.h"
#include "plot/window/CPlotBox.h"
#include "plot/window/PlotWindowViews.h"
#include "runtime/files/FileFunctions.h"
#include "runtime/prompts/UserPrompts.h"
#include "runtime/xcmd/XCMDHost.h"
#include "shell/DrawColor.h"
#include "shell/ErrorAlert.h"
#include "shell/FontSizes.h"
#include "shell/ShellViews.h"
#include "shell/host/PanningShellViews.h"
#include "shell/help/CHelpBox.h"
#include "shell/scrap/AppScrap.h"
#include "shell/printing/PrintingSeam.h"
#include "toolbox/files/Files.h"
#include "toolbox/stdfile/StandardFile.h"
#include "toolbox/text/MacRoman.h"
#include "toolbox/text/PascalStrings.h"
#include "framework/core/ToolboxUtils.h"

namespace {

std::string sActiveModelPath;
std::shared_ptr<CBreakPointList> sActiveModelBreakpoints;
bool sNoticesOnConsole = false;

// The model documents of the model window; a model run without a document is the one
// whose file the program was given.
class TheOneModel : public ModelWindowDocuments {
public:
    Boolean ActiveModelFolder(int16_t* vRefNum, int32_t* dirID) override {
        if (ModelWindowDocuments::ActiveModelFolder(vRefNum, dirID)) return true;
        if (sActiveModelPath.empty()) return false;
        const std::string folder = std::filesystem::absolute(sActiveModelPath).parent_path().string();
        FSSpec fileSpec;
        int32_t id = 0;
        if (PathToFSSpec(folder, &fileSpec) != noErr || DirIDForPath(folder, &id) != noErr) return false;
        *vRefNum = fileSpec.vRefNum;
        *dirID = id;
        return true;
    }
    Boolean ModelFolder(CWorkSht* worksheet, int16_t* vRefNum, int32_t* dirID) override {
        if (ModelWindowDocuments::ModelFolder(worksheet, vRefNum, dirID)) return true;
        return ActiveModelFolder(vRefNum, dirID);
    }
    CBreakPointList* BreakpointsOf(CObject* modelDoc, Boolean create) override {
        if (CBreakPointList* list = ModelWindowDocuments::BreakpointsOf(modelDoc, create)) return list;
        if (modelDoc != nullptr) return nullptr;
        if (sActiveModelBreakpoints == nullptr && create) sActiveModelBreakpoints = NewModelBreakpoints();
        return sActiveModelBreakpoints.get();
    }
    void StartActiveModelTimer(int32_t target, int32_t ticks) override {
        if (gActiveModelDoc != nullptr) StartModelTimer(gActiveModelDoc, target, ticks);
    }
    void StopActiveModelTimer() override {
        if (gActiveModelDoc != nullptr) StopModelTimer(gActiveModelDoc);
    }
    Boolean HoldsModelFile(const std::string& path) override {
        if (ModelWindowDocuments::HoldsModelFile(path)) return true;
        std::error_code ec;
        return !sActiveModelPath.empty() && std::filesystem::equivalent(sActiveModelPath, path, ec);
    }
};

// The program asks its questions in the run-time library's OK/Cancel prompt. The file
// dialogs are the application's: a run of models without it has none.
class PromptingUser : public LibraryDialogs {
public:
    Boolean HasFileDialogs() override { return gApplication != nullptr; }
    Boolean ChooseLibraryFile(int16_t dialogID, ConstStr255Param message, int16_t* vRefNum, int32_t* dirID,
                              Str255 fileName) override {
        return ChooseLibraryFileInDialog(dialogID, message, vRefNum, dirID, fileName);
    }
    Boolean ChooseNewLibraryFile(ConstStr255Param prompt, ConstStr255Param defaultName, int16_t* vRefNum,
                                 int32_t* dirID, Str255 fileName) override {
        if (gApplication == nullptr) return false;
        return ChooseNewLibraryFileInDialog(prompt, defaultName, vRefNum, dirID, fileName);
    }
    Boolean userPrompt(ConstStr255Param text) override {
        Str255 copy;
        std::copy(text, text + text[0] + 1, copy);
        return ::userPrompt(copy) == 1;
    }
    // The save-block dialog picks the block type used in place of a missing one.
    void ChooseBlock(CLibrary** library, Str255 name) override {
        CLibrary* chosen = *library;
        Str255 picked;
        std::copy(name, name + name[0] + 1, picked);
        CSaveBlkDialog* dialog = new CSaveBlkDialog;
        if (!dialog->ISaveBlkDialog(nullptr, &chosen, picked, false)) {
            *library = nullptr;
            return;
        }
        *library = chosen;
        std::copy(picked, picked + picked[0] + 1, name);
    }
    // With a screen the note is an alert the user closes before the library is bound.
    void LibraryFoundBySearch(const std::string& path, const std::string& recorded) override {
        if (sNoticesOnConsole) {
            LibraryDialogs::LibraryFoundBySearch(path, recorded);
            return;
        }
        Str255 text;
        const std::string words = LibraryFoundBySearchText(path, recorded);
        const size_t n = std::min<size_t>(words.size(), 255);
        text[0] = static_cast<unsigned char>(n);
        std::memcpy(text + 1, words.data(), n);
        error(0, text, false);
    }
};

// A run without windows writes its report and trace beside the model, named after it and
// the file's default name ("Tank Report.txt", "Tank Trace.txt"), since nobody can be
// asked: the model of the active window, or the one the program was given to run. A
// model window that was never saved has no folder, so its report is asked for in the
// put-file dialog (the report opener forces it).
class ReportBesideTheModel : public RunWindowApplication {
public:
    std::string ChooseReportFile(const char* prompt, const char* defaultName) override {
        std::string model = gActiveModelDoc != nullptr ? gActiveModelDoc->path : std::string();
        if (model.empty()) model = sActiveModelPath;
        if (model.empty()) {
            if (gActiveModelDoc == nullptr) return {};
            Str255 name, promptText;
            ToPascal(defaultName, name);
            ToPascal(prompt, promptText);
            return runtime::NewFilePath(name, promptText);
        }
        std::string base = std::filesystem::absolute(model).string();
        if (base.size() > 4 && base.compare(base.size() - 4, 4, ".mok") == 0) base.resize(base.size() - 4);
        return base + " " + MacRomanToUtf8(defaultName);
    }
};

// The cells of a plotter's table are the points of its plot model.
class PlotModelPoints : public PlotterPoints {
public:
    Boolean HasPlotters() override { return true; }
    void PointCounts(CObject* plotter, int32_t signal, int32_t* first, int32_t* second) override {
        plot::PointCounts(plotter, signal, first, second);
    }
    double GetPt(CObject* plotter, int32_t signal, int32_t index) override {
        return plot::GetPoint(plotter, signal, index);
    }
    void SetPt(CObject* plotter, int32_t signal, int32_t index, double value) override {
        plot::SetPoint(plotter, signal, index, value);
    }
};

// Edit boxes format and read numbers as the blocks do and report through the blocks'
// error report.
class ProgramEditBoxes : public ShellForEditBoxes {
public:
    void FormatNumber(double value, int16_t format, const Rect* field, Str255 text) override {
        myFormatter(value, format, text, field, 16, 0);
    }
    bool ConvertTyped(ConstStr255Param text, double* value) override {
        return testNoValueAndConvert(text, value, nullptr) != 0;
    }
    double NoValue() override { return NAN1(); }
    void PostError(const char* text) override {
        Str255 message;
        const size_t n = std::min<size_t>(std::strlen(text), 255);
        message[0] = static_cast<unsigned char>(n);
        std::memcpy(message + 1, text, n);
        postError(0, message);
    }
    bool ClipboardHoldsLink() override { return runtime::DDECheckForLink(); }
    // The plot panes' text settings, opaque (a box's text draws over its own ground).
    void FixFont(Boolean transparent) override { fixFont(transparent ? 1 : 0); }
};

PanningShellViews sShellViews;

// Styled text takes the program's drawing colour and shows it in the Tools window, takes
// the colours of colour-menu commands from the colour palette, marks the real sizes of a
// font in the Size menu, and undoes text-box commands with the model window's task.
class ProgramStyledText : public ShellForStyledText {
public:
    RGBColor DrawColor() override { return gDrawColor; }
    void SetDrawColor(const RGBColor& color) override { gDrawColor = color; }
    void SelectToolsColor(const RGBColor& color) override {
        if (gToolsDir != nullptr) gToolsDir->SelectColor(color);
    }
    RGBColor CommandColor(int32_t command) override {
        RGBColor color{0, 0, 0};
        if (gToolsDir != nullptr) gToolsDir->GetCmdColor(command, &color);
        return color;
    }
    bool HasColorQuickdraw() override { return gColorQuickdraw != 0; }
    void AdjustRealFont(int16_t font) override { adjustRealFont(font); }
    CTask* MakeBorderTask(CStyleText* pane, int32_t command, int16_t nameIndex) override {
        return NewBorderTask(pane, command, nameIndex);
    }
    // The text records that the program's QuickDraw hooks treat specially: the one whose
    // tabs expand, and the transparent one whose erasing is skipped.
    void GetTextHooks(void* records[2]) override {
        records[0] = gCurTE;
        records[1] = gTransparentTE;
    }
    void SetTextHooks(void* const records[2]) override {
        gCurTE = static_cast<TEHandle>(records[0]);
        gTransparentTE = static_cast<TEHandle>(records[1]);
    }
};
ProgramStyledText sStyledText;

// Documents borrow the active model's printer; the front window's kind names the Print
// command. Kinds whose windows the program does not make answer as any other window.
class ProgramDocumentsForPrinting : public DocumentsForPrinting {
public:
    CPrinter* ActiveModelPrinter() override { return gActiveModelDoc != nullptr ? gActiveModelDoc->printer : nullptr; }
    int16_t FrontWindowKind() override {
        CWindow* top = gDesktop != nullptr ? gDesktop->GetTopTCLWindow() : nullptr;
        CBureaucrat* director = top != nullptr ? top->GetSupervisor() : nullptr;
        if (member(director, CPlotBox)) return kWhoPlotter;
        if (member(director, CKorvanDlgDoc)) return kWhoBlockDialog;
        if (member(director, CNotebookDoc)) return kWhoNotebook;
        if (member(director, CHWorkShtDoc)) return kWhoHBlockWindow;
        return kWhoOther;
    }
};
// The model printer's block dialogs come from the dialogs' print document; a plot
// printed alone is titled with its plot's title.
class ProgramModelPrintParts : public ModelPrintParts {
public:
    CDocument* MakeDialogsDocument(CWorkSht* worksheet, CDocument* onlyDialog, Boolean allBlocks) override {
        if (worksheet == nullptr) return nullptr;
        auto* dialogs = new CDialogsDoc;
        dialogs->IDialogsDoc(gApplication, worksheet);
        dialogs->allBlocks = allBlocks;
        if (onlyDialog != nullptr) dialogs->singleDialog(dynamic_cast<CKorvanDlgDoc*>(onlyDialog));
        return dialogs;
    }
    void FrontTitle(CDocument* front, Str255 title) override {
        if (auto* box = dynamic_cast<CPlotBox*>(front); box != nullptr && box->plot != nullptr) {
            std::memcpy(title, box->plot->title, box->plot->title[0] + 1u);
            return;
        }
        ModelPrintParts::FrontTitle(front, title);
    }
};
ProgramModelPrintParts sModelPrintParts;
// The help window's topics of block types come from the open libraries, in their order.
class OpenLibrariesHelp : public HelpLibraries {
public:
    std::vector<HelpLibrary> OpenLibraries() override {
        std::vector<HelpLibrary> libraries;
        if (gLibs == nullptr) return libraries;
        for (int32_t i = 1; i <= gLibs->GetNumItems(); ++i) {
            auto* lib = static_cast<CLibrary*>(gLibs->NthItem(i));
            HelpLibrary entry{lib->refNum, {}};
            std::memcpy(entry.name, lib->fileName, lib->fileName[0] + 1u);
            libraries.push_back(entry);
        }
        return libraries;
    }
};

ProgramDocumentsForPrinting sDocumentsForPrinting;
ProgramEditBoxes sEditBoxes;
PlotModelPoints sPlotPoints;
ReportBesideTheModel sRun;
TheOneModel sModel;
PromptingUser sUser;
DialogTabs sTabs;   // the tab strip and canvas of block dialogs
OpenLibrariesHelp sHelpLibraries;

}  // namespace

void InstallProgramSeams() {
    SetShellForViews(sShellViews);
    SetDocumentsForPrinting(sDocumentsForPrinting);
    SetModelPrintParts(sModelPrintParts);
    SetShellForEditBoxes(sEditBoxes);
    SetShellForStyledText(sStyledText);
    SetModelDocuments(sModel);
    SetLibraryDialogs(sUser);
    SetRunWindowApplication(sRun);
    SetPlotterPoints(sPlotPoints);
    SetBlockDialogsForTabs(sTabs);
    SetHelpLibraries(sHelpLibraries);
    SetDebuggerWindows(ProgramDebuggerWindows());
    vorl::gShowCompileErrorPlace = &ShowCompileErrorPlace;
    InstallHBlocks();
    InstallControlBlocks();
    InstallContainerObjects();
    InstallModelWindow();
    InstallPanWorlds();   // the wheel panning's origin mark flies through the drawing's worlds
    InstallPlotWindows();
    InstallTableDialogView();   // the view itself is the dialog windows'
    InstallDialogWindows();
    InstallLibraryWindows();
    InstallDynamicDataTables();
    InstallServedItemPanes();
    InstallArrayViewerPanes();   // the debugger's array viewers show their arrays in data tables
    runtime::InstallXCMDHost();
    InstallModelBuildingWindows();
    InstallLinkChores();
    runtime::InstallBlockHotLinks();
    SetScrapBridge(&TheAppScrap());
    InstallProgramShells();   // the controls' shell among them, the tables' taken in
}

void RemoveProgramSeams() {
    RemoveLibraryWindows();
    ResetPanWorlds();
    ResetShellForViews();
    ResetDocumentsForPrinting();
    ResetShellForEditBoxes();
    ResetShellForStyledText();
    ResetModelDocuments();
    ResetLibraryDialogs();
    ResetBlockArrays();
    ResetRunWindowApplication();
    ResetPlotterPoints();
    ResetBlockDialogsForTabs();
    ResetHelpLibraries();
    ResetDebuggerWindows();
    vorl::gShowCompileErrorPlace = nullptr;
    RemoveModelWindow();
    RemovePlotWindows();
    RemoveDynamicDataTables();
    RemoveServedItemPanes();
    ResetArrayViewerPanes();
    ResetBlockDialogView();
    ResetDialogEditorWindows();
    RemoveDialogClones();
    RemoveNotebookWindows();
    SetEquationDialog(nullptr);
    runtime::RemoveXCMDHost();
    RemoveModelBuildingWindows();
    RemoveLinkChores();
    runtime::RemoveBlockHotLinks();
    ResetControlValues();
    RemoveProgramShells();
    SetScrapBridge(nullptr);
    sActiveModelPath.clear();
    sNoticesOnConsole = false;
}

void SetActiveModelPath(const std::string& modelPath) { sActiveModelPath = modelPath; }
void SetActiveModelBreakpoints(std::shared_ptr<CBreakPointList> breakpoints) {
    sActiveModelBreakpoints = std::move(breakpoints);
}
void SetNoticesOnConsole(bool onConsole) { sNoticesOnConsole = onConsole; }

std::string ReportNameForModel(const std::string& defaultName) {
    std::string model = gActiveModelDoc != nullptr ? gActiveModelDoc->path : std::string();
    if (model.empty()) model = sActiveModelPath;
    if (model.empty()) return defaultName;
    std::string stem = std::filesystem::path(model).filename().string();
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".mok") == 0) stem.resize(stem.size() - 4);
    return Utf8ToMacRoman(stem) + " " + defaultName;
}

ModelDocuments& ProgramModelDocuments() { return sModel; }
LibraryDialogs& ProgramLibraryDialogs() { return sUser; }
RunWindowApplication& ProgramRunWindowApplication() { return sRun; }
HelpLibraries& ProgramHelpLibraries() { return sHelpLibraries; }
PlotterPoints& ProgramPlotterPoints() { return sPlotPoints; }
