// app/ProgramSeams.cpp
#include "app/ProgramSeams.h"

#include <algorithm>
#include <filesystem>

#include "dialogs/datatables/DynamicDataTables.h"
#include "dialogs/datatables/TableDialogView.h"
#include "framework/views/ShellForViews.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/TableBinding.h"
#include "model/globalarrays/KvDB.h"
#include "model/hblocks/CHBlock.h"
#include "model/libraries/LibraryDialogs.h"
#include "model/run/RunWindowApplication.h"
#include "model/worksheet/ModelDocuments.h"
#include "modelwindow/ModelWindowView.h"
#include "plot/model/PlotPoints.h"
#include "plot/window/PlotWindowViews.h"
#include "runtime/prompts/UserPrompts.h"
#include "shell/ShellViews.h"
#include "toolbox/files/Files.h"

namespace {

std::string sActiveModelPath;

// The program runs one model at a time, the one whose file it was given.
class TheOneModel : public ModelDocuments {
public:
    Boolean ActiveModelFolder(int16_t* vRefNum, int32_t* dirID) override {
        if (sActiveModelPath.empty()) return false;
        const std::string folder = std::filesystem::absolute(sActiveModelPath).parent_path().string();
        FSSpec fileSpec;
        int32_t id = 0;
        if (PathToFSSpec(folder, &fileSpec) != noErr || DirIDForPath(folder, &id) != noErr) return false;
        *vRefNum = fileSpec.vRefNum;
        *dirID = id;
        return true;
    }
    Boolean ModelFolder(CWorkSht*, int16_t* vRefNum, int32_t* dirID) override {
        return ActiveModelFolder(vRefNum, dirID);
    }
    KvDB* DatabaseOf(CObject*) override { return ActiveKvDB(); }
};

// The program asks its questions in the run-time library's OK/Cancel prompt; it has no
// file dialogs.
class PromptingUser : public LibraryDialogs {
public:
    Boolean userPrompt(ConstStr255Param text) override {
        Str255 copy;
        std::copy(text, text + text[0] + 1, copy);
        return ::userPrompt(copy) == 1;
    }
};

// The run's report goes beside the model, named after it.
class ReportBesideTheModel : public RunWindowApplication {
public:
    std::string ChooseReportFile(const char*, const char*) override {
        if (sActiveModelPath.empty()) return {};
        std::string base = std::filesystem::absolute(sActiveModelPath).string();
        if (base.size() > 4 && base.compare(base.size() - 4, 4, ".mok") == 0) base.resize(base.size() - 4);
        return base + " Report.txt";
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

ShellViews sShellViews;
PlotModelPoints sPlotPoints;
ReportBesideTheModel sRun;
TheOneModel sModel;
PromptingUser sUser;

}  // namespace

void InstallProgramSeams() {
    SetShellForViews(sShellViews);
    SetModelDocuments(sModel);
    SetLibraryDialogs(sUser);
    SetRunWindowApplication(sRun);
    SetPlotterPoints(sPlotPoints);
    InstallHBlocks();
    InstallModelWindow();
    InstallPlotWindows();
    InstallTableDialogView();
    InstallDynamicDataTables();
}

void RemoveProgramSeams() {
    ResetShellForViews();
    ResetModelDocuments();
    ResetLibraryDialogs();
    ResetBlockArrays();
    ResetRunWindowApplication();
    ResetPlotterPoints();
    RemoveModelWindow();
    RemovePlotWindows();
    RemoveDynamicDataTables();
    ResetBlockDialogView();
    ResetShellForControls();
    sActiveModelPath.clear();
}

void SetActiveModelPath(const std::string& modelPath) { sActiveModelPath = modelPath; }

ModelDocuments& ProgramModelDocuments() { return sModel; }
LibraryDialogs& ProgramLibraryDialogs() { return sUser; }
RunWindowApplication& ProgramRunWindowApplication() { return sRun; }
PlotterPoints& ProgramPlotterPoints() { return sPlotPoints; }
