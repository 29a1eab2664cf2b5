// dialogs/libraries/LibraryCompiles.cpp
#include "dialogs/libraries/LibraryCompiles.h"

#include <vector>

#include "dialogs/libraries/CVocabListDoc.h"
#include "dialogs/libraries/CVocabSelector.h"
#include "framework/app/CApplication.h"
#include "framework/core/CList.h"
#include "framework/core/CSpinner.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/CWindow.h"
#include "model/libraries/LibraryBlockTypes.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/ModelDocuments.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Runs a compile over the open library windows and reaches the open worksheets whose blocks it
// affects. Callers go through TheLibraryCompileApplication, which is the default object here until
// another is set. CompileOpenLibraries first collects and flags the windows, then compiles them
// one by one, handling events in between; a window may therefore vanish during the series, and
// StillOpen is asked before it is used again. CompileFlagsCleared takes the flags back on each way
// out of the series.
template <typename F>
void ForEachOpenWorksheet(F f) {
    CList* sheets = TheModelDocuments().OpenWorksheets();
    for (int32_t i = 1; sheets != nullptr && i <= sheets->GetNumItems(); ++i)
        f(static_cast<CWorkSht*>(sheets->NthItem(i)));
}

LibraryCompileApplication sDefault;
LibraryCompileApplication* sApplication = &sDefault;

// Looks only for the pointer in the directors' list, so it can be asked about a window that is
// already gone.
bool StillOpen(CVocabListDoc* doc) {
    return gApplication != nullptr && gApplication->directors != nullptr && gApplication->directors->FindIndex(doc) != 0;
}

void Spin() {
    if (gSpinCursor != nullptr) gSpinCursor->Spin();
}

// Library windows keep their compile flag only while the series runs, however it ends.
class CompileFlagsCleared {
public:
    explicit CompileFlagsCleared(std::vector<CVocabListDoc*>& windows) : windows_(windows) {}
    // Runs on a break as well as at the normal end; windows closed meanwhile are passed over.
    ~CompileFlagsCleared() {
        for (CVocabListDoc* doc : windows_)
        if (StillOpen(doc)) doc->SetCompileFlag(false);
        InitCursor();
    }
    CompileFlagsCleared(const CompileFlagsCleared&) = delete;
    CompileFlagsCleared& operator=(const CompileFlagsCleared&) = delete;

private:
    // A reference, because the object is made while the list is still empty and must see the
    // windows added later. The list has to outlive it.
    std::vector<CVocabListDoc*>& windows_;
};

}  // namespace

void LibraryCompileApplication::CompileLibraries(int32_t mode, Boolean ask) { CompileOpenLibraries(mode, ask); }

void LibraryCompileApplication::UnloadMods(Boolean force) {
    ForEachOpenWorksheet([&](CWorkSht* ws) { ::UnloadMods(ws, force); });
}

Boolean LibraryCompileApplication::CheckChangedVocab(CVocab* vocab) {
    Boolean any = false;
    // The call stands before the ||, so a true result from one worksheet doesn't keep the next
    // from being checked.
    ForEachOpenWorksheet([&](CWorkSht* ws) { any = ws->CheckChangedVocab(vocab) || any; });
    return any;
}

LibraryCompileApplication& TheLibraryCompileApplication() { return *sApplication; }
// Keeps the address only: the object must live until the reset or the next set.
void SetLibraryCompileApplication(LibraryCompileApplication& application) { sApplication = &application; }
void ResetLibraryCompileApplication() { sApplication = &sDefault; }

void CompileOpenLibraries(int32_t mode, Boolean ask) {
    if (gDesktop == nullptr || gDesktop->windows == nullptr) return;
    std::vector<CVocabListDoc*> windows;
    gStopAllCompiles = false;
    gContinueCompile = nullptr;
    if (ask) {
        PositionDialog('ALRT', kCompileAllAlert);
        if (NoteAlert(kCompileAllAlert, nullptr) != 1) return;
    }
    CompileFlagsCleared cleared(windows);
    // Front to back; the last entry of the desktop's list is never one of the program's
    // document windows.
    const int32_t count = gDesktop->windows->GetNumItems();
    // With 4 entries, 1 to 3 are looked at.
    for (int32_t i = 1; i < count; ++i) {
        auto* window = static_cast<CWindow*>(gDesktop->windows->NthItem(i));
        CObject* director = window->supervisor;
        if (director == nullptr || !member(director, CVocabListDoc)) continue;
        Spin();
        auto* doc = static_cast<CVocabListDoc*>(director);
        windows.push_back(doc);
        // Every window of the series is kept from closing, not only those asked about:
        // events run between libraries, and a closed window must not be compiled.
        doc->SetCompileFlag(true);
        if (ask) doc->itsSelector->SelectAll();
    }
    for (CVocabListDoc* doc : windows) {
        Spin();
        // The windows are redrawn between libraries, and a stop asked for meanwhile counts.
        if (gApplication != nullptr) {
            gApplication->Process1Event();
            gApplication->Process1Event();
        }
        if (!StillOpen(doc)) continue;
        if (doc->window != nullptr) doc->window->Select();
        // Tested after the events above, which may have set it.
        if (gStopAllCompiles) break;
        if (doc->CompileLibrary(false, mode)) break;
    }
}
