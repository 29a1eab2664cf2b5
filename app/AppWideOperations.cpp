// app/AppWideOperations.cpp
// What the application does to every open model or every open library at once, and the
// high-level events it receives: scripts, open and print requests, section events.
#include <cstring>
#include <iterator>

#include "app/CKorvan2App.h"
#include "app/StartupGlobals.h"
#include "dialogs/libraries/CVocabListDoc.h"
#include "dialogs/libraries/LibraryCompiles.h"
#include "framework/app/CAppleEvent.h"
#include "framework/core/CList.h"
#include "framework/core/CSpinner.h"
#include "framework/windows/CDesktop.h"
#include "plot/window/CPlotWindow.h"
#include "shell/PreferenceGlobals.h"
#include "model/blocks/DebuggerEntry.h"
#include "model/blocks/ErrorReporter.h"
#include "model/blocktypes/RunFlags.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/OpenLibraries.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/ModelDocuments.h"
#include "runtime/compilerslots/CompileAtRunTime.h"
#include "shell/ErrorAlert.h"
#include "shell/printing/CPrintDLOG.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Carries out application-wide requests by walking the open worksheets or the open libraries and
// handing each one the work; without a list there is nothing to do. Compile requests from the
// library window arrive through AppLibraryCompiles, which looks the application up at each call
// and passes them to its methods. DoAppleEvent sorts incoming events by ID and class: scripts are
// run, document requests are refused during a simulation, section events end in an error, and the
// rest go to the base class.
constexpr int16_t kDocumentsDuringRun = 150;     // error alert
constexpr int32_t kOldColourNumbers = 3100;      // above it, colour n is named 3100 + n
constexpr int16_t kSectionNotFound = 122;        // run-time error
constexpr Size kScriptLimit = 255;
constexpr AEEventID kDoScript = 'dosc', kMacroScript = 'mcro';
constexpr AEEventClass kSectionEventClass = 'sect';
constexpr AEEventID kOpenSelection = 'sope', kPrintSelection = 'spri';

// The open models' top worksheets, first to last.
template <typename F>
void ForEachWorksheet(F f) {
    // The list may be null, which counts as no open models. It is numbered from 1, and its length
    // is read again on every turn, so a callback that shortens it does not make the walk run past
    // the end.
    CList* sheets = TheModelDocuments().OpenWorksheets();
    if (sheets == nullptr) return;
    for (int32_t i = 1; i <= sheets->GetNumItems(); ++i) f(static_cast<CWorkSht*>(sheets->NthItem(i)));
}

void Spin() {
    if (gSpinCursor != nullptr) gSpinCursor->Spin();
}

// The library window's compile asks the application, so that a series resumed by the
// compiler chore is the application's own.
class AppLibraryCompiles : public LibraryCompileApplication {
public:
    void CompileLibraries(int32_t mode, Boolean ask) override {
        if (CKorvan2App* app = TheKorvanApp()) app->CompileLibraries(mode, ask);
    }
    void UnloadMods(Boolean force) override {
        if (CKorvan2App* app = TheKorvanApp()) app->UnloadMods(force);
    }
    // Without an application the answer is false, the same as when no worksheet reports a change.
    Boolean CheckChangedVocab(CVocab* vocab) override {
        CKorvan2App* app = TheKorvanApp();
        return app != nullptr && app->CheckChangedVocab(vocab);
    }
};

}  // namespace

// The object is built at the first call and the same one is returned afterwards, so callers may
// keep the reference.
LibraryCompileApplication& KorvanLibraryCompiles() {
    static AppLibraryCompiles compiles;
    return compiles;
}

Boolean CKorvan2App::CheckChangedVocab(CVocab* vocab) {
    Boolean any = false;
    // The call stands to the left of the || on purpose: every worksheet must be asked. With any
    // first, the walk would stop calling CheckChangedVocab after the first true.
    ForEachWorksheet([&](CWorkSht* ws) { any = ws->CheckChangedVocab(vocab) || any; });
    return any;
}

void CKorvan2App::UpdateAllHBlocks(CVocab* vocab, CWorkShtObj* obj) {
    ForEachWorksheet([&](CWorkSht* ws) { ws->UpdateAllHBlocks(vocab, obj); });
}

void CKorvan2App::UnloadMods(Boolean force) {
    // The :: is needed to reach the free function; inside this method the plain name would find
    // the member with the same name.
    ForEachWorksheet([&](CWorkSht* ws) { ::UnloadMods(ws, force); });
}

void CKorvan2App::DisposeBitPics() {
    ForEachWorksheet([](CWorkSht* ws) { ws->DisposeBitPics(); });
}

// Accepts a colour number either plain or with 3100 added: 5 and 3105 both give gColors[4]. Zero,
// negative numbers and numbers past the end of the table give black. The destination is returned
// so that the call can be used as an argument.
RGBColor* CKorvan2App::GetOldCmdColor(RGBColor* destination, int32_t command) {
    const int32_t n = command > kOldColourNumbers ? command - kOldColourNumbers : command;
    *destination = n >= 1 && n <= static_cast<int32_t>(std::size(gColors)) ? gColors[n - 1] : RGBColor{0, 0, 0};
    return destination;
}

// Pictures held by the worksheets are given up before the base class deals with the shortage. With
// no worksheet open there are none to drop, and gBitBlocks keeps its value.
void CKorvan2App::MemoryShortage(int32_t bytesNeeded) {
    CList* sheets = TheModelDocuments().OpenWorksheets();
    if (sheets != nullptr && sheets->GetNumItems() > 0) {
        DisposeBitPics();
        gBitBlocks = false;
    }
    CApplication::MemoryShortage(bytesNeeded);
}

void CKorvan2App::Resume() {
    ResumePlotters();
    CApplication::Resume();
}

void CKorvan2App::ResumePlotters() {
    // Every window of the desktop's list but its last, as every walk of the list here.
    if (gDesktop == nullptr || gDesktop->windows == nullptr) return;
    const int32_t n = gDesktop->windows->GetNumItems();
    for (int32_t i = 1; i < n; ++i) {
        CObject* w = gDesktop->windows->NthItem(i);
        // A plot window without a port is passed over, so checkLocation runs only on those that
        // have one.
        if (member(w, CPlotWindow) && static_cast<CPlotWindow*>(w)->GetMacPort() != nullptr)
            static_cast<CPlotWindow*>(w)->checkLocation();
    }
}

// The cursor advances once per worksheet to show progress, and InitCursor brings back the arrow
// when all are done.
void CKorvan2App::CloseAllDocs(CVocab* vocab) {
    ForEachWorksheet([&](CWorkSht* ws) {
        Spin();
        ws->CloseAllDocs(vocab);
    });
    InitCursor();
}

void CKorvan2App::CloseAllDebuggerDocs(CVocab* vocab) {
    // Set before the walk, so that it already holds while the worksheets close their debugger
    // windows.
    gStopDebugging = kStopDebuggingPasses;
    ForEachWorksheet([&](CWorkSht* ws) {
        Spin();
        ws->CloseAllDebuggerDocs(vocab);
    });
    InitCursor();
}

void CKorvan2App::OpenAllLibWindows() {
    if (gLibs == nullptr) return;
    for (int32_t i = 1; i <= gLibs->GetNumItems(); ++i) {
        auto* library = static_cast<CLibrary*>(gLibs->NthItem(i));
        if (library == nullptr) continue;
        // Checked before each library, not just once, because every expansion uses up resources.
        // When it returns true the walk ends, and the libraries expanded so far stay open.
        if (AppResourceCheck()) return;
        ExpandLibrary(library);
    }
}

void CKorvan2App::CompileLibraries(int32_t mode, Boolean ask) { CompileOpenLibraries(mode, ask); }

// Reports success with a null section whatever the event holds, so a caller has to look at the
// section and not at the result.
int16_t GetSectionHandleFromEvent(const AEDesc*, void** section) {
    *section = nullptr;
    return noErr;
}

void CKorvan2App::DoAppleEvent(CAppleEvent* appleEvent) {
    // While a print dialog is up the event is dropped, and no error result is set on it.
    if (gPrintDialog) return;
    const AEEventClass eventClass = appleEvent->GetEventClass();
    const AEEventID id = appleEvent->GetEventID();
    // Scripts are recognised by ID alone, whatever the event's class, and ahead of the gSimulation
    // test, so they also run during a simulation.
    if (id == kDoScript || id == kMacroScript) {
        // The first item of the direct object as text; an unreadable one runs as nothing.
        char text[kScriptLimit + 1] = {};
        AEDescList list{};
        if (AEGetParamDesc(appleEvent->GetAEEvent(), keyDirectObject, typeAEList, &list) == noErr) {
            AEKeyword keyword = 0;
            DescType type = 0;
            Size size = 0;
            if (AEGetNthPtr(&list, 1, typeChar, &keyword, &type, text, kScriptLimit, &size) != noErr) size = 0;
            // The size reported can be larger than the buffer, so it is held to 0 to 255 before it
            // serves as an index. A script of 300 characters gets its terminator at text[255] and
            // runs as its first 255; a failed read has size 0 and gives an empty string.
            text[size < 0 ? 0 : size > kScriptLimit ? kScriptLimit : size] = '\0';
            AEDisposeDesc(&list);
        }
        runtime::CodeExecuteCString(text, 0);
        // The sender is told noErr however the script went.
        appleEvent->SetErrorResult(noErr);
        return;
    }
    // The selection IDs are tested together with the core class. Outside a simulation these
    // requests fall through to the base class.
    if (eventClass == kCoreEventClass && gSimulation &&
        (id == kAEOpenDocuments || id == kOpenSelection || id == kAEPrintDocuments || id == kPrintSelection)) {
        error(kDocumentsDuringRun, nullptr, false);
        return;
    }
    if (eventClass == kSectionEventClass) {
        dealWithSectionEvent(appleEvent);
        return;
    }
    CApplication::DoAppleEvent(appleEvent);
}

void CKorvan2App::dealWithSectionEvent(CAppleEvent* appleEvent) {
    // No section is ever published here, so the event cannot name one that a model owns.
    void* section = nullptr;
    GetSectionHandleFromEvent(appleEvent->GetAEEvent(), &section);
    postError(kSectionNotFound, nullptr);
}
