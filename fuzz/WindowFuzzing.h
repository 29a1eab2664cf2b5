// fuzz/WindowFuzzing.h
#pragma once
// What the window fuzz targets share: the program started once on a headless screen with
// its application object, a scratch folder, and what a person does with an open model:
// look at it at several zooms, select everything, print it to a PDF file and save it again.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "framework/core/Failure.h"
#include "framework/windows/CWindow.h"
#include "host/display/HeadlessDisplay.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/CWorksheetPrinter.h"
#include "shell/PreferenceGlobals.h"
#include "shell/Preferences.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/printing/Printing.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"

namespace windowfuzz {

struct Session {
    std::string folder;       // scratch files of this process
    std::unique_ptr<Program> program;
    CKorvan2App* app = nullptr;
};

inline Session& Start() {
    static Session* session = [] {
        auto* s = new Session;
        struct stat st{};
        const std::string base = (::stat("/dev/shm", &st) == 0 && ::access("/dev/shm", W_OK) == 0) ? "/dev/shm" : "/tmp";
        s->folder = base + "/fuzz_window." + std::to_string(::getpid());
        std::filesystem::create_directories(s->folder + "/prefs");
        const std::string programFolder = BuiltProgramFolder(KORVAN_BUILD_DIR);
        s->program = Program::Start(programFolder);
        if (s->program == nullptr) std::abort();
        SetPreferencesFolder(s->folder + "/prefs");
        SetScreenSize(640, 480);
        InitGraf(&qd.thePort);
        host::Headless().Clear();
        events::ResetEvents();
        events::UseFakeClock(100);
        InitWindows();
        InitMenus();
        s->app = new CKorvan2App;
        s->app->IKorvan2App(programFolder, {});
        // A library recorded in a folder that is not there is otherwise looked for
        // through the whole file system.
        gAutoSearch = false;
        std::atexit([] { std::filesystem::remove_all(Start().folder); });
        return s;
    }();
    return *session;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Lets the program take the events waiting: update events draw the windows.
inline void Pump(Session& s) {
    for (int i = 0; i < 50 && host::Headless().Pending() > 0; ++i) s.app->Process1Event();
    for (int i = 0; i < 3; ++i) s.app->Process1Event();
    dialogs::ClearAlertLog();
}

inline void DrawPane(CWorkShtDoc* doc) {
    doc->window->Update();
    doc->pane->Prepare();
    Rect all;
    LongRect f = doc->pane->aperture;
    doc->pane->FrameToQDR(&f, &all);
    doc->pane->Draw(&all);
}

// The worksheet drawn at each zoom, everything selected and drawn again, the whole model
// printed to a PDF file, and the model saved under another name.
inline void LookPrintAndSave(Session& s, CWorkShtDoc* doc) {
    TRY {
        doc->window->Select();
        doc->window->Show();
        for (int16_t scale : {200, 50, 400, 0}) {
            doc->pane->SetScale(scale);
            DrawPane(doc);
            Pump(s);
        }
        doc->pane->SetScale(200);
        doc->pane->SelectAll();
        DrawPane(doc);
        doc->pane->SetScale(0);
        if (auto* printer = dynamic_cast<CWorksheetPrinter*>(doc->printer)) {
            PrScriptJobAnswer(PrJobAnswer{true, s.folder + "/printed.pdf", 1, 9999, 1});
            THPrint record = printer->GetPrintRecord();
            if (record != nullptr && PrJobDialog(record)) {
                printer->printWorksheetOption = true;
                printer->printDialogsOption = true;
                printer->firstPage = 1;
                printer->lastPage = 9999;
                printer->printKind = printer->who();
                printer->DoPrintAll();
            }
        }
        doc->SaveAsPath(s.folder + "/saved.mok");
    } CATCH {
        NO_PROPAGATE;
    } ENDTRY
    Pump(s);
}

// Closes every model window left open.
inline void CloseModels(Session& s) {
    while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
    Pump(s);
}

}  // namespace windowfuzz
