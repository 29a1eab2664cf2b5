// Compiling library block types from their stored source: the library window's compile,
// the series over every open library window, and the question that resumes a series
// after a block that did not compile.
#include "dialogs/libraries/tests/LibraryFixture.h"

#include <filesystem>
#include <map>
#include <thread>

#include "dialogs/libraries/CCompilerChore.h"
#include "dialogs/libraries/CVocabListDoc.h"
#include "dialogs/libraries/CVocabSelector.h"
#include "dialogs/libraries/LibraryCompiles.h"
#include "model/blocktypes/BlockHeader.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace {

using namespace libwindowtest;
using Bytes = std::vector<char>;

constexpr int16_t kLibraryCompileErrorAlert = 137;

Bytes CompiledBytesOf(Handle h) {
    if (h == nullptr) return {};
    LoadResource(h);
    return *h == nullptr ? Bytes{} : Bytes(*h, *h + GetHandleSize(h));
}

uint8_t HeaderByteOf(CVocab* v, int32_t offset) { return static_cast<uint8_t>((*v->blockHeader)[offset]); }
int32_t CompileDateOf(CVocab* v) { return parm::Get32(*v->blockHeader, parm::kCompileDate); }

class LibraryCompile : public ProgramWithSample {
protected:
    void SetUp() override {
        ProgramWithSample::SetUp();
        app_->ExpandLibrary(library_);
        ASSERT_TRUE(member(library_->itsDoc, CVocabListDoc));
        doc_ = static_cast<CVocabListDoc*>(library_->itsDoc);
        for (int32_t i = 1; CVocab* v = NthVocab(library_, i); ++i) writerCode_[Text(v->vocabName)] = CompiledBytesOf(v->Res(kVocabMCOD));
        gStopAllCompiles = false;
        gContinueCompile = nullptr;
    }
    void TearDown() override {
        EndCompilerChores();
        gContinueCompile = nullptr;
        gStopAllCompiles = false;
        ProgramWithSample::TearDown();
    }
    // Replaces the stored source of a block type (in the open library only).
    void SetSource(CVocab* v, const std::string& text) {
        Handle h = v->res[kVocabVORL];
        LoadResource(h);
        SetHandleSize(h, static_cast<Size>(text.size()));
        std::memcpy(*h, text.data(), text.size());
    }
    void ClearCompileDates() {
        for (int32_t i = 1; CVocab* v = NthVocab(library_, i); ++i) parm::Put32(*v->blockHeader, parm::kCompileDate, 0);
    }
    int AlertsShown(int16_t id) {
        int n = 0;
        for (const dialogs::AlertShown& shown : dialogs::AlertLog()) n += shown.alert.alertID == id;
        return n;
    }
    std::string LibraryPath() { return folder_.Path() + "/Sample.lik"; }

    CVocabListDoc* doc_ = nullptr;
    std::map<std::string, Bytes> writerCode_;   // each block type's code as the library writer compiled it
};

TEST_F(LibraryCompile, RecompilesEveryBlockTypeToTheLibraryWritersCodeInEachMode) {
    const auto written = std::filesystem::last_write_time(LibraryPath());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Mode 2 adds debugging code to every block type, mode 1 takes it out again, and mode
    // 0 keeps each as it is: the code without debugging is the library writer's.
    struct Case { int32_t mode; uint8_t debugAfter; bool writersCode; };
    for (const Case c : {Case{kCompileAsTheyAre, 0, true}, Case{kCompileWithDebug, 1, false},
                         Case{kCompileAsTheyAre, 1, false}, Case{kCompileWithoutDebug, 0, true}}) {
        SCOPED_TRACE(c.mode);
        doc_->itsSelector->SelectAll();
        ClearCompileDates();
        EXPECT_FALSE(doc_->CompileLibrary(false, c.mode));
        EXPECT_EQ(gContinueCompile, nullptr);
        for (int32_t i = 1; CVocab* v = NthVocab(library_, i); ++i) {
            const std::string name = Text(v->vocabName);
            SCOPED_TRACE(name);
            EXPECT_EQ(v->selectedFlag, 0) << "each block type taken is unselected";
            EXPECT_NE(CompileDateOf(v), 0) << "compiled now";
            EXPECT_EQ(HeaderByteOf(v, parm::kDebugCode), c.debugAfter);
            EXPECT_EQ(v->Res(kVocabDBUG) != nullptr, c.debugAfter == 1);
            if (c.writersCode) EXPECT_EQ(CompiledBytesOf(v->Res(kVocabMCOD)), writerCode_[name]);
            else EXPECT_NE(CompiledBytesOf(v->Res(kVocabMCOD)), writerCode_[name]);
        }
    }
    EXPECT_GT(std::filesystem::last_write_time(LibraryPath()), written) << "the library file was written";
    EXPECT_EQ(AlertsShown(kLibraryCompileErrorAlert), 0);
}

// A compile scrolls each row into view and no further: when every row fits, the list stays
// at its top; when fewer fit, it ends with the last row at the bottom, its thumb showing.
TEST_F(LibraryCompile, TheListKeepsEveryRowItCanShowAfterACompile) {
    const int32_t count = library_->blockList->GetNumItems();
    ASSERT_GT(count, 6);
    struct Case { const char* what; int16_t height; };
    for (const Case c : {Case{"all rows fit", static_cast<int16_t>(kVocabRowHeight * (count + 2) + 20)},
                         Case{"four rows fit", static_cast<int16_t>(kVocabRowHeight * 4 + 20)}}) {
        SCOPED_TRACE(c.what);
        doc_->window->ChangeSize(330, c.height);
        LongPt top{0, 0};
        doc_->itsSelector->ScrollTo(&top, false);
        int16_t hSpan, vSpan;
        doc_->itsSelector->GetFrameSpan(&hSpan, &vSpan);
        doc_->itsSelector->SelectAll();
        EXPECT_FALSE(doc_->CompileLibrary(false, kCompileAsTheyAre));
        LongPt at;
        doc_->itsSelector->GetPosition(&at);
        EXPECT_EQ(at.v, std::max<int32_t>(0, count - vSpan)) << vSpan << " rows shown";
    }
}

TEST_F(LibraryCompile, ABlockThatDoesNotCompileKeepsItsCodeAndTheRestCompileWhenTheUserGoesOn) {
    CVocab* first = NthVocab(library_, 1);
    CVocab* broken = NthVocab(library_, 2);
    CVocab* third = NthVocab(library_, 3);
    const Bytes brokenCode = CompiledBytesOf(broken->Res(kVocabMCOD));
    SetSource(broken, "on simulate\r{ x = = 1;\r}\r");
    doc_->itsSelector->SelectAll();
    ClearCompileDates();

    EXPECT_TRUE(doc_->CompileLibrary(false, kCompileAsTheyAre));
    EXPECT_EQ(AlertsShown(kLibraryCompileErrorAlert), 1) << "the error is shown in words";
    EXPECT_EQ(CompiledBytesOf(broken->Res(kVocabMCOD)), brokenCode) << "the old code stays";
    EXPECT_EQ(CompileDateOf(broken), 0) << "and its old header";
    EXPECT_NE(CompileDateOf(first), 0) << "what compiled before the error is kept";
    EXPECT_EQ(CompileDateOf(third), 0) << "the run stopped at the error";
    EXPECT_EQ(third->selectedFlag, 1);
    EXPECT_EQ(gContinueCompile, doc_);
    ASSERT_NE(PendingCompilerChore(), nullptr) << "the question waits for an idle turn";

    // The first idle turn asks; going on compiles the rest of the series.
    dialogs::ClearAlertLog();
    dialogs::QueueAlertAnswer(1);
    app_->Idle(nullptr);
    EXPECT_EQ(AlertsShown(kContinueCompileAlert), 1);
    EXPECT_EQ(PendingCompilerChore(), nullptr);
    for (int32_t i = 3; CVocab* v = NthVocab(library_, i); ++i) {
        EXPECT_NE(CompileDateOf(v), 0) << Text(v->vocabName);
        EXPECT_EQ(CompiledBytesOf(v->Res(kVocabMCOD)), writerCode_[Text(v->vocabName)]);
    }
    EXPECT_EQ(gContinueCompile, nullptr);
    EXPECT_FALSE(doc_->compileFlag) << "the series let go of its windows";
    // It acted once: later turns ask nothing.
    app_->Idle(nullptr);
    EXPECT_EQ(AlertsShown(kContinueCompileAlert), 1);
}

TEST_F(LibraryCompile, DecliningToGoOnStopsEveryPendingCompile) {
    SetSource(NthVocab(library_, 1), "this is not Vorl");
    doc_->itsSelector->SelectAll();
    ClearCompileDates();
    EXPECT_TRUE(doc_->CompileLibrary(false, kCompileAsTheyAre));
    ASSERT_NE(PendingCompilerChore(), nullptr);

    dialogs::QueueAlertAnswer(2);
    app_->Idle(nullptr);
    EXPECT_TRUE(gStopAllCompiles);
    EXPECT_EQ(gContinueCompile, nullptr);
    EXPECT_EQ(CompileDateOf(NthVocab(library_, 2)), 0) << "nothing more was compiled";
    // With no compile pending nothing is scheduled.
    ScheduleCompilerChore();
    EXPECT_EQ(PendingCompilerChore(), nullptr);
}

TEST_F(LibraryCompile, TheApplicationsCompileAsksFirstAndKeepsItsWindowsOpenMeanwhile) {
    ClearCompileDates();
    // Cancelling the question compiles nothing.
    dialogs::QueueAlertAnswer(2);
    app_->DoCommand(1533);
    EXPECT_EQ(AlertsShown(kCompileAllAlert), 1);
    EXPECT_EQ(CompileDateOf(NthVocab(library_, 1)), 0);

    // Going on selects every row of every library window and compiles them with debugging.
    app_->DoCommand(1533);
    for (int32_t i = 1; CVocab* v = NthVocab(library_, i); ++i) {
        EXPECT_EQ(HeaderByteOf(v, parm::kDebugCode), 1) << Text(v->vocabName);
        EXPECT_EQ(v->selectedFlag, 0);
    }
    EXPECT_FALSE(doc_->compileFlag);
}

}  // namespace
