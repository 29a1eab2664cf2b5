// Every command of the menu bar in every state of the program: with no document, with the
// tank model in front (nothing selected, then every block selected), with a block dialog,
// the plot window after a run, a library window and a text window in front. Each enabled
// item is chosen as a menu choice chooses it, then the program's chores and idle passes
// run; no failure may reach the top unreported, no enabled item may reach the end of the
// chain of command with no handler, and the front window must still belong to a live
// director of the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "app/WindowedStart.h"
#include "devtools/structure/CStructureDoc.h"
#include "dialogs/CDlgEditorDoc.h"
#include "dialogs/CNotebookDoc.h"
#include "dialogs/libraries/CVocabListDoc.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/LibraryBlockTypes.h"
#include "model/libraries/OpenLibraries.h"
#include "examples/BlockValues.h"
#include "examples/SampleModels.h"
#include "examples/SampleProgram.h"
#include "framework/core/CFastStack.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/core/UrgentChores.h"
#include "framework/docs/CDocument.h"
#include "framework/app/CApplication.h"
#include "framework/controls/CButton.h"
#include "framework/core/CChore.h"
#include "framework/dialogs/CDialog.h"
#include "framework/dialogs/CDialogDirector.h"
#include "framework/menus/CBartender.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocktypes/RunFlags.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/ErrorReporter.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CNotebook.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "plot/window/CPlotBox.h"
#include "shell/ErrorState.h"
#include "shell/Preferences.h"
#include "shell/ShellGlue.h"
#include "shell/documents/CTextDoc.h"
#include "shell/help/CHelpBox.h"
#include "shell/host/Launching.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/menus/MenuData.h"
#include "toolbox/menus/Menus.h"

#include "app/tests/BuiltProgram.h"

namespace {

// A command that ends the process or the sweep.
bool Skipped(int32_t command) { return command == cmdQuit; }

// A hung command ends the test program with its name rather than at the test's time-out.
class Watchdog {
public:
    Watchdog() : thread_([this] { Watch(); }) {}
    ~Watchdog() {
        done_ = true;
        thread_.join();
    }
    void Doing(const std::string& what) {
        what_ = what;
        ++beat_;
    }

private:
    void Watch() {
        int last = -1, still = 0;
        while (!done_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const int beat = beat_;
            still = beat == last ? still + 1 : 0;
            last = beat;
            if (still > 5 * 240) {   // four minutes on one command
                std::fprintf(stderr, "command sweep: no progress in %s\n", what_.c_str());
                std::abort();
            }
        }
    }
    std::atomic<bool> done_{false};
    std::atomic<int> beat_{0};
    std::string what_;
    std::thread thread_;
};

// The user at a dialog that runs its own event loop: its default button is pressed at the
// next idle pass; a dialog still up at the pass after is cancelled.
class ModalAnswerer : public CChore {
public:
    void Perform(int32_t*) override {
        CWindow* top = gDesktop->GetTopTCLWindow();
        if (top == nullptr || !top->IsModal() || !member(top->GetSupervisor(), CDialogDirector)) {
            last_ = nullptr;
            return;
        }
        auto* director = static_cast<CDialogDirector*>(top->GetSupervisor());
        if (director == last_) {
            director->DoCommand(cmdCancel);
            return;
        }
        last_ = director;
        auto* dialog = static_cast<CDialog*>(top);
        director->DoCommand(dialog->defaultButton != nullptr ? dialog->defaultButton->GetClickCmd() : cmdOK);
        ++answered;
    }
    int answered = 0;

private:
    CDirector* last_ = nullptr;
};

class CommandSweep : public testing::Test {
protected:
    void SetUp() override {
        // A model an earlier test of this program left behind is not this program's.
        gActiveModelDoc = nullptr;
        gActiveModelWorkSht = nullptr;
        program_ = Program::Start(ProgramFolder());
        ASSERT_NE(program_, nullptr);
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(ProgramFolder(), {});
        gInitializing = 0;
        gGopher = app_;
        savedOpener_ = DesktopOpener();
        SetDesktopOpener("/bin/true");   // no browser or viewer starts
        answerer_ = new ModalAnswerer;
        app_->AssignIdleChore(answerer_);
        model_ = folder_.Path() + "/Tank.mok";
        std::filesystem::copy_file(kTank, model_);
        // The library commands change the library they act on (protect, run-time copy,
        // compiles) and the save dialogs answer with their default names: both act on
        // copies in the test's own folder.
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/Sample.lik", folder_.Path() + "/Sample.lik");
        ASSERT_NE(sample::OpenSampleLibrary(folder_.Path() + "/Sample.lik"), nullptr);
        savedFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.Path());
    }
    void TearDown() override {
        ResetRunFlags();
        // Closed before the exit, which leaves open windows to the process's end.
        CloseEverything();
        app_->CancelIdleChore(answerer_);
        answerer_->Dispose();
        app_->Exit();
        gActiveModelDoc = nullptr;
        gActiveModelWorkSht = nullptr;
        SetDesktopOpener(savedOpener_);
        if (!savedFolder_.empty()) std::filesystem::current_path(savedFolder_);
    }

    static void ResetRunFlags() {
        gSimulation = false;
        gSimPauseAtMCOD = gSimPause = gSimStep = gInBlock = false;
        gSimPauseBeginning = false;   // a run that waits at its start would wait for a real user
        // So would a run that shows block messages: it goes step by step.
        gShowBlockMessages = false;
    }

    // Runs `work` as the event loop runs a handler: a failure that reaches the top is
    // recorded; the silent ones are the program's own way of giving up.
    void Guarded(const std::string& what, const std::function<void()>& work) {
        TRY {
            work();
        } CATCH {
            if (gLastError != kSilentCancel && gLastError != kSilentAbort)
                escaped_.push_back(what + ": error " + std::to_string(gLastError) + " message " +
                                   std::to_string(gLastMessage));
            NO_PROPAGATE;
        } ENDTRY
    }

    void IdlePasses(const std::string& what) {
        Guarded(what + " (chores)", [] { PerformUrgentChores(); });
        for (int i = 0; i < 3; ++i) Guarded(what + " (idle)", [this] { app_->Process1Event(); });
    }

    bool IsDirector(CObject* o) {
        if (o == nullptr) return false;
        for (int32_t i = 1; app_->directors != nullptr && i <= app_->directors->GetNumItems(); ++i) {
            CObject* d = app_->directors->NthItem(i);
            if (d == o) return true;
            auto* owner = static_cast<CDirectorOwner*>(d);
            for (int32_t j = 1; owner->directors != nullptr && j <= owner->directors->GetNumItems(); ++j)
                if (owner->directors->NthItem(j) == o) return true;
        }
        return false;
    }

    // The program's sanity after a command: the front window's director is one of the
    // program's and owns it, and the active model is an open document.
    void CheckSane(const std::string& what) {
        EXPECT_NE(gGopher, nullptr) << what;
        if (CWindow* top = gDesktop->GetTopTCLWindow()) {
            CBureaucrat* boss = top->GetSupervisor();
            EXPECT_TRUE(member(boss, CDirector)) << what << ": the front window has no director";
            if (member(boss, CDirector)) {
                EXPECT_EQ(static_cast<CDirector*>(boss)->GetTCLWindow(), top) << what;
                EXPECT_TRUE(IsDirector(boss)) << what << ": the front window's director is not the program's";
            }
        }
        if (gActiveModelDoc != nullptr) {
            EXPECT_TRUE(IsDirector(gActiveModelDoc)) << what << ": the active model is closed";
        }
    }

    // Closes every window without asking to save. The help and clipboard windows live
    // as long as the program: closing only hides them.
    void CloseEverything() {
        std::vector<CObject*> kept;
        for (int guard = 0; guard < 64 && app_->directors != nullptr; ++guard) {
            CDirectorOwner* d = nullptr;
            for (int32_t i = app_->directors->GetNumItems(); i >= 1 && d == nullptr; --i) {
                CObject* o = app_->directors->NthItem(i);
                if (std::find(kept.begin(), kept.end(), o) == kept.end()) d = static_cast<CDirectorOwner*>(o);
            }
            if (d == nullptr) break;
            if (member(d, CDocument)) static_cast<CDocument*>(d)->dirty = false;
            // A structure window works out its changes again when it closes.
            // A dialog editor closes with its structure window.
            CObject* structure = member(d, CDlgEditorDoc) ? static_cast<CDlgEditorDoc*>(d)->itsStructDoc : d;
            if (member(structure, CStructureDoc)) {
                auto* s = static_cast<CStructureDoc*>(structure);
                s->dirty = false;
                s->helpChanged = s->sourceChanged = s->iconChanged = s->connectorsChanged = s->tabsChanged =
                    s->nameChanged = s->codeFresh = false;
                s->codeValid = true;
            }
            Guarded("closing", [d] { d->Close(true); });
            if (app_->directors != nullptr && app_->directors->FindIndex(d) > 0) {
                kept.push_back(d);
                const bool lasting = member(d, CHelpBox) || d == gClipboardDirector;
                EXPECT_TRUE(lasting) << "a window that does not close: " << d->KorvanGetClassInfo()->name;
                auto* director = static_cast<CDirector*>(d);
                if (lasting && director->GetTCLWindow() != nullptr && director->GetTCLWindow()->visible)
                    director->CloseWind(director->GetTCLWindow());
            }
        }
        gActiveModelDoc = nullptr;
        gActiveModelWorkSht = nullptr;
    }

    CWorkShtDoc* OpenTank() {
        if (gActiveModelDoc == nullptr || gActiveModelDoc->path != model_) {
            EXPECT_TRUE(app_->OpenModelPath(model_));
        }
        CWorkShtDoc* doc = gActiveModelDoc;
        if (doc != nullptr && doc->GetTCLWindow() != nullptr) doc->GetTCLWindow()->Select();
        return doc;
    }

    // One enabled item: chosen, its chores and idle passes run, the program checked.
    void Choose(const std::string& state, int16_t menuID, int16_t item, int32_t command, Watchdog& dog) {
        const std::string what = state + ": menu " + std::to_string(menuID) + " item " + std::to_string(item) +
                                 " command " + std::to_string(command);
        dog.Doing(what);
        if (std::getenv("KORVAN_SWEEP_VERBOSE") != nullptr) {
            Str255 text;
            GetMenuItemText(gBartender->FindMacMenu(menuID), item, text);
            std::printf("%s \"%.*s\"\n", what.c_str(), text[0], reinterpret_cast<const char*>(text + 1));
            std::fflush(stdout);
        }
        CApplication::cUnhandledCommand = 0;
        Guarded(what, [command] { gGopher->DoCommand(command); });
        if (CApplication::cUnhandledCommand == command) unhandled_.push_back(what);
        HiliteMenu(0);
        IdlePasses(what);
        ResetRunFlags();
        CheckSane(what);
        ++chosen_;
    }

    // Walks every item of every menu the bartender knows (submenus too); `enter` brings
    // the state back before each item and answers whether it holds.
    void Sweep(const std::string& state, const std::function<bool()>& enter) {
        Watchdog dog;
        std::vector<std::pair<int16_t, int16_t>> items;
        auto* entries = reinterpret_cast<MenuEntry*>(*gBartender->menuTable);
        for (int16_t m = 0; m < gBartender->numMenus; ++m) {
            const int16_t id = entries[m].menuID;
            // Pop-up menus of dialogs are chosen in their dialogs, not from the bar.
            if (!ReachableFromTheBar(id)) continue;
            if (MenuHandle menu = gBartender->FindMacMenu(id))
                for (int16_t i = 1; i <= CountMItems(menu); ++i) items.emplace_back(id, i);
        }
        for (auto [id, item] : items) {
            dog.Doing(state + ": entering");
            if (!enter()) {
                CloseEverything();
                ASSERT_TRUE(enter()) << state << " cannot be entered again after menu " << id << " item " << item
                                     << (escaped_.empty() ? std::string() : "; " + escaped_.back()) << "; in front: "
                                     << (FrontBoss() != nullptr ? FrontBoss()->KorvanGetClassInfo()->name : "nothing");
            }
            gBartender->UpdateAllMenus();
            MenuHandle menu = gBartender->FindMacMenu(id);
            if (menu == nullptr || item > CountMItems(menu)) continue;   // the menu changed under us
            if (!menus::ItemEnabled(menu, 0) || !menus::ItemEnabled(menu, item)) continue;
            int16_t cmdChar = 0;
            GetItemCmd(menu, item, &cmdChar);
            if (cmdChar == kHierItemCmd) continue;   // opens a submenu, walked on its own
            const int32_t command = gBartender->FindCmdNumber(id, item);
            if (command == 0 || Skipped(command)) continue;
            Choose(state, id, item, command, dog);
        }
        std::string all;
        for (const std::string& e : escaped_) all += e + "\n";
        EXPECT_TRUE(escaped_.empty()) << "failures that reached the top:\n" << all;
        std::string idle;
        for (const std::string& u : unhandled_) idle += u + "\n";
        EXPECT_TRUE(unhandled_.empty()) << "enabled items that no handler answers:\n" << idle;
        EXPECT_GT(chosen_, 0) << state;
        std::printf("%s: %d commands chosen\n", state.c_str(), chosen_);
    }

    // A menu of the bar, or the submenu of an item of a menu that is.
    static bool ReachableFromTheBar(int16_t id, int depth = 0) {
        const menus::MenuState& s = menus::State();
        for (const menus::BarMenu& b : s.bar)
            if ((*b.menu)->menuID == id) return true;
        if (depth > 6) return false;
        auto* entries = reinterpret_cast<MenuEntry*>(*gBartender->menuTable);
        for (int16_t m = 0; m < gBartender->numMenus; ++m) {
            MenuHandle parent = gBartender->FindMacMenu(entries[m].menuID);
            if (parent == nullptr || entries[m].menuID == id) continue;
            for (int16_t i = 1; i <= CountMItems(parent); ++i) {
                int16_t key = 0, mark = 0;
                GetItemCmd(parent, i, &key);
                GetItemMark(parent, i, &mark);
                if (key == kHierItemCmd && mark == id) return ReachableFromTheBar(entries[m].menuID, depth + 1);
            }
        }
        return false;
    }

    static CBureaucrat* FrontBoss() {
        CWindow* top = gDesktop->GetTopTCLWindow();
        return top != nullptr ? top->GetSupervisor() : nullptr;
    }

    testsupport::TempFolder config_{"sweepconfig"};
    testsupport::TempFolder folder_{"sweepmodels"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
    std::string savedOpener_;
    std::filesystem::path savedFolder_;
    ModalAnswerer* answerer_ = nullptr;
    std::string model_;
    std::vector<std::string> escaped_;
    std::vector<std::string> unhandled_;
    int chosen_ = 0;
};

TEST_F(CommandSweep, NoDocument) {
    Sweep("no document", [this] {
        if (gDesktop->GetTopTCLWindow() != nullptr) CloseEverything();
        return gDesktop->GetTopTCLWindow() == nullptr;
    });
}

TEST_F(CommandSweep, ModelWithNothingSelected) {
    Sweep("model", [this] {
        CWorkShtDoc* doc = OpenTank();
        if (doc == nullptr || doc->pane == nullptr) return false;
        doc->worksheet->UnselectAll();
        return member(FrontBoss(), CWorkShtDoc);
    });
}

TEST_F(CommandSweep, ModelWithEveryBlockSelected) {
    Sweep("model, all selected", [this] {
        CWorkShtDoc* doc = OpenTank();
        if (doc == nullptr || doc->pane == nullptr) return false;
        doc->pane->SelectAll();
        return member(FrontBoss(), CWorkShtDoc);
    });
}

TEST_F(CommandSweep, BlockDialog) {
    Sweep("block dialog", [this] {
        CWorkShtDoc* doc = OpenTank();
        if (doc == nullptr) return false;
        CBlock* tank = sample::FindBlock(doc->worksheet, sample::kTank);
        if (tank == nullptr) return false;
        if (tank->openDoc == nullptr) tank->OpenDialogBox(false);
        auto* dialog = static_cast<CDirector*>(tank->openDoc);
        if (dialog == nullptr || dialog->GetTCLWindow() == nullptr) return false;
        dialog->GetTCLWindow()->Select();
        return gDesktop->GetTopTCLWindow() == dialog->GetTCLWindow();
    });
}

TEST_F(CommandSweep, NotebookWindow) {
    Sweep("notebook", [this] {
        if (member(FrontBoss(), CNotebookDoc)) return true;
        CWorkShtDoc* doc = OpenTank();
        if (doc == nullptr || doc->pane == nullptr) return false;
        Guarded("notebook", [doc] { static_cast<CBureaucrat*>(doc->pane)->DoCommand(1401); });
        auto* book = static_cast<CNotebook*>(doc->worksheet->notebook);
        if (book == nullptr || !member(book->itsDoc, CNotebookDoc)) return false;
        static_cast<CNotebookDoc*>(book->itsDoc)->GetTCLWindow()->Select();
        return member(FrontBoss(), CNotebookDoc);
    });
}

TEST_F(CommandSweep, PlotWindowAfterARun) {
    Sweep("plot window", [this] {
        if (member(FrontBoss(), CPlotBox)) return true;
        CWorkShtDoc* doc = OpenTank();
        if (doc == nullptr) return false;
        Guarded("the run", [] { gGopher->DoCommand(6000); });
        IdlePasses("the run");
        ResetRunFlags();
        for (int32_t i = 1; i <= app_->directors->GetNumItems(); ++i)
            if (CObject* d = app_->directors->NthItem(i); member(d, CPlotBox)) {
                static_cast<CPlotBox*>(d)->GetTCLWindow()->Select();
                break;
            }
        return member(FrontBoss(), CPlotBox);
    });
}

TEST_F(CommandSweep, LibraryWindow) {
    Sweep("library window", [this] {
        if (member(FrontBoss(), CVocabListDoc)) return true;
        if (OpenTank() == nullptr) return false;
        Guarded("library windows", [] { gGopher->DoCommand(1534); });
        return member(FrontBoss(), CVocabListDoc);
    });
}

// After Compile With Debugging the library's code calls the debugger at every statement;
// a run of the model still goes through without an error.
TEST_F(CommandSweep, RunAfterCompileWithDebugging) {
    ASSERT_NE(OpenTank(), nullptr);
    Guarded("library windows", [] { gGopher->DoCommand(1534); });
    IdlePasses("library windows");
    Guarded("compile with debugging", [] { gGopher->DoCommand(1533); });
    IdlePasses("compile with debugging");
    CWorkShtDoc* doc = OpenTank();
    ASSERT_NE(doc, nullptr);
    CBlock* tank = sample::FindBlock(doc->worksheet, sample::kTank);
    ASSERT_NE(tank, nullptr);
    EXPECT_TRUE(CompiledForDebugging(tank));
    dialogs::ClearAlertLog();
    Guarded("the run", [] { gGopher->DoCommand(6000); });
    IdlePasses("the run");
    ResetRunFlags();
    std::string shown;
    for (const dialogs::AlertShown& a : dialogs::AlertLog())
        for (const auto& item : a.alert.items) shown += item.text + "|";
    EXPECT_TRUE(dialogs::AlertLog().empty()) << shown;
    EXPECT_TRUE(escaped_.empty()) << escaped_.front();
    EXPECT_EQ(gActiveModelWorkSht->blockCallStack->GetNumItems(), 0);
}

TEST_F(CommandSweep, StructureWindow) {
    Sweep("structure window", [this] {
        // The block type's dialog editor comes in front of its structure window.
        if (member(FrontBoss(), CStructureDoc) || member(FrontBoss(), CDlgEditorDoc)) return true;
        Guarded("library windows", [] { gGopher->DoCommand(1534); });
        if (!member(FrontBoss(), CVocabListDoc)) return false;
        auto* libraryDoc = static_cast<CVocabListDoc*>(FrontBoss());
        CLibrary* library = libraryDoc->itsLibrary;
        UnselectAllVocabs(library);
        if (CVocab* constant = NthVocab(library, 2)) constant->selectedFlag = 1;
        Guarded("open", [libraryDoc] { libraryDoc->DoCommand(kCmdLibOpen); });
        return member(FrontBoss(), CStructureDoc) || member(FrontBoss(), CDlgEditorDoc);
    });
}

TEST_F(CommandSweep, HelpWindow) {
    Sweep("help window", [this] {
        if (member(FrontBoss(), CHelpBox)) return true;
        Guarded("help", [] { gGopher->DoCommand(257); });
        return member(FrontBoss(), CHelpBox);
    });
}

TEST_F(CommandSweep, TextDocument) {
    Sweep("text document", [this] {
        if (member(FrontBoss(), CTextDoc)) return true;
        Guarded("new text", [] { gGopher->DoCommand(1601); });
        return member(FrontBoss(), CTextDoc);
    });
}

}  // namespace
