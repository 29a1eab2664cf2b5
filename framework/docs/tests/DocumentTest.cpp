// CDocument's life cycle with a small document class that keeps its text in a data file:
// saving, saving as through the save-file dialog, reverting, closing with changes, undo,
// and the page count with its limit.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <vector>
#include <sstream>
#include <string>

#include "framework/core/CList.h"
#include "framework/core/CTask.h"
#include "framework/docs/CDataFile.h"
#include "framework/docs/CDocument.h"
#include "framework/menus/CBartender.h"
#include "framework/printing/CPrinter.h"
#include "framework/windows/CDirectorOwner.h"
#include "testsupport/Failures.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/memory/Memory.h"

namespace {

using testsupport::FailureOf;
using testsupport::PName;

// Drives CDocument without a screen, through a NoteDoc whose whole content is one string. The
// fixture starts the desktop, makes a scratch folder the current one and gives the documents an
// owner. Dialogs and alerts are answered in advance: a test posts keys or queues an alert answer,
// then makes the call that asks. Results are read from the document's fields, the alert log, the
// owner's list of directors and the bytes on disk.
class TopOwner : public CDirectorOwner {};

// A document holding one line of text, saved as it stands.
class NoteDoc : public CDocument {
public:
    void INoteDoc(CDirectorOwner* owner) {
        IDirector(owner);
        MakePrinter();
    }
    // The file is opened and stored in the field first, because DoRevert reads through that field;
    // DoRevert then fills the text and clears the dirty mark.
    void OpenFile(SFReply* reply) override {
        CDataFile* f = new CDataFile;
        f->IDataFile();
        f->SFSpecify(*reply);
        f->Open(fsRdWrPerm);
        file = f;
        DoRevert();
    }
    void DoRevert() override {
        Handle h = static_cast<CDataFile*>(file)->ReadAll();
        // The string takes its own copy of the bytes, so the handle can be disposed right after.
        text.assign(*h, static_cast<size_t>(GetHandleSize(h)));
        DisposeHandle(h);
        dirty = false;
    }
    // Without a file, the save goes through DoSaveFileAs and its dialog to DoSaveAs, which sets
    // the file and calls DoSave again. The second call finds a file and writes, so the detour
    // happens once. A cancelled dialog returns false and leaves the dirty mark set.
    Boolean DoSave() override {
        if (file == nullptr) return DoSaveFileAs();
        Handle h = NewHandle(static_cast<Size>(text.size()));
        std::memcpy(*h, text.data(), text.size());
        static_cast<CDataFile*>(file)->WriteAll(h);
        DisposeHandle(h);
        dirty = false;
        return true;
    }
    Boolean DoSaveAs(SFReply* reply) override {
        CDataFile* f = new CDataFile;
        f->IDataFile();
        f->SFSpecify(*reply);
        if (!f->ExistsOnDisk()) f->CreateNew('KRVN', 'TEXT');
        f->Open(fsRdWrPerm);
        // The old file is let go only after the new one has opened; a failure in CreateNew or Open
        // therefore leaves the document with the file it had.
        __ForgetObject(file);
        file = f;
        ++saveAsCalls;
        return DoSave();
    }
    // Changes the text and reports a new task, as a real edit would: Notify makes the task the
    // document's last one and sets the dirty mark.
    void Edit(const std::string& newText) {
        text = newText;
        CTask* task = new CTask;
        task->ITask(1);
        Notify(task);
    }
    std::string text;
    int saveAsCalls = 0;
};

class Documents : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        ProgramResourcesTest::SetUp();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        ASSERT_EQ(DirIDForPath(temp_.Path(), &dirID_), noErr);
        // The save dialog of a document without a file starts in this folder, which is why OnDisk
        // finds the saved files in the scratch folder.
        LMSetCurDirStore(dirID_);
        owner_ = new TopOwner;
        owner_->IDirectorOwner(nullptr);
    }
    void TearDown() override {
        owner_->Dispose();
        testsupport::StopHeadlessDesktop();
        ProgramResourcesTest::TearDown();
    }
    NoteDoc* NewDoc() {
        NoteDoc* d = new NoteDoc;
        d->INoteDoc(owner_);
        return d;
    }
    // Types a name into the save-file dialog the next call shows and confirms it.
    void AnswerSaveDialog(const std::string& name) {
        // Forty backspaces remove a suggested name of up to 40 characters; the typed name would
        // otherwise mix with it.
        for (int i = 0; i < 40; ++i) host::Headless().PostKey(0x33, 0x08);   // clears the suggestion
        for (char ch : name) host::Headless().PostKey(0, static_cast<uint8_t>(ch));
        host::Headless().PostKey(kVKReturn, 0x0D);
    }
    // A file that does not exist reads as an empty string, so a missing file and an empty one look
    // the same here.
    std::string OnDisk(const std::string& name) {
        std::ifstream in(temp_.Path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The owner may have no list of directors yet, which counts as 0 documents.
    int Documents_() { return owner_->directors != nullptr ? owner_->directors->GetNumItems() : 0; }

    const testsupport::TempFolder temp_{"docs"};
    int32_t dirID_ = 0;
    TopOwner* owner_ = nullptr;
};

TEST_F(Documents, SaveAsThenSaveWriteWhatTheDocumentHolds) {
    NoteDoc* doc = NewDoc();
    doc->Edit("first words");
    EXPECT_TRUE(doc->dirty);

    // Save on a document without a file asks for a name.
    AnswerSaveDialog("Notes");
    // The dialog runs inside this call and takes the keys already waiting, so they have to be
    // posted before it.
    doc->DoCommand(cmdSave);
    ASSERT_NE(doc->file, nullptr);
    EXPECT_EQ(doc->saveAsCalls, 1);
    EXPECT_FALSE(doc->dirty);
    EXPECT_EQ(OnDisk("Notes"), "first words");

    // Later saves go to the same file and cut off the longer old content.
    doc->Edit("short");
    doc->DoCommand(cmdSave);
    EXPECT_EQ(doc->saveAsCalls, 1);
    EXPECT_EQ(OnDisk("Notes"), "short");

    // Save As writes a second file; the first stays as it was.
    AnswerSaveDialog("Copy");
    doc->DoCommand(cmdSaveAs);
    EXPECT_EQ(OnDisk("Copy"), "short");
    Str255 name;
    // DoSaveAs replaced the file object, so the document now goes by the second file's name.
    doc->GetName(name);
    EXPECT_EQ(testsupport::Text(name), "Copy");

    // A cancelled dialog saves nothing.
    doc->Edit("not saved");
    host::Headless().PostKey(kVKEscape, 0x1B);
    EXPECT_FALSE(doc->DoSaveFileAs());
    EXPECT_TRUE(doc->dirty);
    EXPECT_EQ(OnDisk("Copy"), "short");
}

// The same command is given twice. Answer 2 keeps the edited text; answer 1 goes on to DoRevert,
// which reads "kept" from the file and clears the dirty mark.
TEST_F(Documents, RevertAsksFirstAndReadsTheFileAgain) {
    NoteDoc* doc = NewDoc();
    doc->Edit("kept");
    AnswerSaveDialog("Kept");
    ASSERT_TRUE(doc->DoSave());

    doc->Edit("changed");
    dialogs::QueueAlertAnswer(2);            // not Revert
    doc->DoCommand(cmdRevert);
    EXPECT_EQ(doc->text, "changed");
    ASSERT_FALSE(dialogs::AlertLog().empty());
    EXPECT_EQ(dialogs::AlertLog().back().alert.alertID, kRevertAlert);

    dialogs::QueueAlertAnswer(1);
    doc->DoCommand(cmdRevert);
    EXPECT_EQ(doc->text, "kept");
    EXPECT_FALSE(doc->dirty);
}

// Each row starts with "saved" on disk and "edited" in memory. Save writes "edited" and closes,
// Don't Save closes and leaves "saved", and Cancel leaves the file and the open document as they
// were. The quitting flag only picks the word the alert must contain, "quitting" or "closing".
TEST_F(Documents, ClosingWithChangesFollowsTheAlertsAnswer) {
    struct Case {
        const char* what;
        int16_t answer;
        Boolean quitting;
        bool closes;
        std::string onDisk;
        const char* reason;
    };
    const Case cases[] = {
        {"Save", kSaveChangesSave, false, true, "edited", "closing"},
        {"Don't Save", 2, true, true, "saved", "quitting"},
        {"Cancel", kSaveChangesCancel, false, false, "saved", "closing"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh name for each row, Doc1 to Doc3, keeps one row's file from satisfying the next
        // row's check.
        const std::string fileName = "Doc" + std::to_string(++n);
        NoteDoc* doc = NewDoc();
        doc->Edit("saved");
        AnswerSaveDialog(fileName);
        ASSERT_TRUE(doc->DoSave());
        doc->Edit("edited");
        // Counted after the new document has joined the list, so a close must bring it to exactly
        // one less.
        const int before = Documents_();
        dialogs::ClearAlertLog();
        dialogs::QueueAlertAnswer(c.answer);
        // A close that succeeds frees the document, so from here on only the branch for a refused
        // close may use doc.
        EXPECT_EQ(doc->Close(c.quitting) != 0, c.closes);
        ASSERT_EQ(dialogs::AlertLog().size(), 1u);
        EXPECT_EQ(dialogs::AlertLog()[0].alert.alertID, kSaveChangesAlert);
        const std::string shown = testsupport::LastAlertText();
        EXPECT_NE(shown.find(fileName), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.reason), std::string::npos) << shown;
        EXPECT_EQ(Documents_(), c.closes ? before - 1 : before);
        EXPECT_EQ(OnDisk(fileName), c.onDisk);
        if (!c.closes) {
            EXPECT_TRUE(doc->dirty);
            EXPECT_GT(static_cast<CDataFile*>(doc->file)->refNum, 0);   // still open
        }
    }
    // A clean document closes without asking.
    NoteDoc* clean = NewDoc();
    dialogs::ClearAlertLog();
    EXPECT_TRUE(clean->Close(false));
    EXPECT_TRUE(dialogs::AlertLog().empty());
}

// A close asked for again while the first one's question is up (a request another program
// makes, served by the alert's loop) is refused: the document outlives the question, which
// then closes it once.
TEST_F(Documents, AClosePendingItsQuestionRefusesASecondClose) {
    // What the second close answered, kept outside the document, which the first frees.
    static int innerClosed = -1;
    class AskedTwice : public NoteDoc {
    public:
        Boolean ConfirmClose(Boolean quitting) override {
            if (innerClosed == -1) {
                // Set before the nested Close, so that if Close did come back to ConfirmClose, it
                // would go straight to the alert instead of nesting again.
                innerClosed = -2;   // asked once
                innerClosed = Close(quitting) != 0 ? 1 : 0;
            }
            return NoteDoc::ConfirmClose(quitting);
        }
    };
    innerClosed = -1;
    auto* doc = new AskedTwice;
    doc->INoteDoc(owner_);
    doc->Edit("edited");
    const int before = Documents_();
    dialogs::ClearAlertLog();
    dialogs::QueueAlertAnswer(2);   // Don't Save
    // One answer should be enough. With a second one waiting, a wrongly accepted inner close would
    // get its answer too and show up as two alerts in the log.
    dialogs::QueueAlertAnswer(2);
    EXPECT_TRUE(doc->Close(false));
    EXPECT_EQ(innerClosed, 0) << "the second close waits for the first's answer";
    EXPECT_EQ(dialogs::AlertLog().size(), 1u) << "one question";
    EXPECT_EQ(Documents_(), before - 1);
    dialogs::ClearAlertLog();
}

TEST_F(Documents, OpenFileReadsTheDocumentBack) {
    std::ofstream(temp_.Path("Existing"), std::ios::binary) << "from disk";
    SFReply reply{};
    reply.good = true;
    // The reply needs a working-directory number, as the real dialog gives, because SFSpecify
    // turns it back into volume and directory.
    ASSERT_EQ(OpenWD(kHostVRefNum, dirID_, 0, &reply.vRefNum), noErr);
    // Nine bytes: the length byte and the eight characters of "Existing".
    std::memcpy(reply.fName, PName("Existing").s, 9);
    NoteDoc* doc = NewDoc();
    doc->OpenFile(&reply);
    EXPECT_EQ(doc->text, "from disk");
    EXPECT_FALSE(doc->dirty);
}

// The first Undo command sets both undone marks and the item reads "Redo Cut"; the second goes
// through the task's Redo, clears the marks and brings back "Undo Cut". An inactive document shows
// the bare "Undo " but leaves its task alone.
TEST_F(Documents, UndoFlipsBetweenUndoAndRedo) {
    struct Flipper : CTask {
        // Counts the call and still runs the base method, so the task's own undone mark stays
        // right.
        void Redo() override { ++redos; CTask::Redo(); }
        int redos = 0;
    };
    InitMenus();
    CBartender* bar = new CBartender;
    gBartender = bar;
    bar->IBartender(1);
    auto undoText = [&] {
        Str255 text;
        bar->GetCmdText(cmdUndo, text);
        return testsupport::Text(text);
    };

    NoteDoc* doc = NewDoc();
    doc->active = true;
    Flipper* task = new Flipper;
    task->ITask(2);                           // "Cut"
    doc->NotifyClean(task);
    EXPECT_FALSE(doc->dirty);                 // NotifyClean keeps the mark
    doc->UpdateMenus();
    EXPECT_EQ(undoText(), "Undo Cut");
    doc->DoCommand(cmdUndo);
    EXPECT_TRUE(doc->undone);
    EXPECT_TRUE(task->undone);
    EXPECT_EQ(task->redos, 0);
    EXPECT_EQ(undoText(), "Redo Cut");
    doc->DoCommand(cmdUndo);
    EXPECT_FALSE(doc->undone);
    EXPECT_EQ(undoText(), "Undo Cut");
    doc->active = false;
    doc->UpdateUndo();
    EXPECT_EQ(undoText(), "Undo ");
    EXPECT_FALSE(task->undone);
    EXPECT_EQ(task->redos, 1);
    doc->Edit("x");                           // a new task replaces it, dirty set
    // Edit allocates its task before Notify replaces the old one, so the two addresses cannot
    // coincide.
    EXPECT_NE(doc->lastTask, task);
    EXPECT_TRUE(doc->dirty);
    EXPECT_FALSE(doc->undone);
    bar->Dispose();
    // Later tests must not reach the disposed bartender through the global.
    gBartender = nullptr;
}

// A bartender that notes the commands the gopher enables.
class NotingBartender : public CBartender {
public:
    void EnableCmd(int32_t theCmd) override {
        enabled.insert(theCmd);
        CBartender::EnableCmd(theCmd);
    }
    std::set<int32_t> enabled;
};

// Save follows the dirty mark, Revert needs both the mark and a file, and Undo needs a task; Save
// As, Page Setup and Print are there in every row. The last row has a file but is clean, so it
// offers no Revert.
TEST_F(Documents, MenusFollowTheDocumentsState) {
    InitMenus();
    NotingBartender* bar = new NotingBartender;
    gBartender = bar;
    bar->IBartender(1);
    struct Case {
        const char* what;
        bool dirty, withFile, withTask;
        std::set<int32_t> enabled;
    };
    // Documents without a window: Close is the window's to offer.
    const std::vector<Case> cases = {
        {"clean and new", false, false, false, {cmdSaveAs, cmdPageSetup, cmdPrint}},
        {"dirty and new", true, false, false, {cmdSave, cmdSaveAs, cmdPageSetup, cmdPrint}},
        {"dirty with a file", true, true, false, {cmdSave, cmdSaveAs, cmdRevert, cmdPageSetup, cmdPrint}},
        {"clean with a task", false, true, true, {cmdSaveAs, cmdPageSetup, cmdPrint, cmdUndo}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NoteDoc* doc = NewDoc();
        doc->dirty = c.dirty;
        if (c.withFile) {
            CDataFile* f = new CDataFile;
            // Never named or opened: the menus depend only on the document having a file object.
            f->IDataFile();
            doc->file = f;
        }
        if (c.withTask) {
            CTask* task = new CTask;
            task->ITask(4);
            doc->NotifyClean(task);
        }
        // Emptied after the set-up, since NotifyClean may enable commands too; only what
        // UpdateMenus enables is compared.
        bar->enabled.clear();
        doc->UpdateMenus();
        EXPECT_EQ(bar->enabled, c.enabled);
        // A dirty document would stop at the save alert, for which no answer is queued.
        doc->dirty = false;
        EXPECT_TRUE(doc->Close(false));
    }
    bar->Dispose();
    gBartender = nullptr;
}

TEST_F(Documents, SaveAsFailsWithoutItsPrompt) {
    NoteDoc* doc = NewDoc();
    // With the program's resource file closed, the prompt string cannot be found, and the failure
    // has to come before DoSaveAs is reached.
    CloseResFile(refNum_);
    refNum_ = -1;
    EXPECT_EQ(FailureOf([&] { doc->DoSaveFileAs(); }), resNotFound);
    EXPECT_EQ(doc->saveAsCalls, 0);
}

TEST_F(Documents, ASubDirectorPrintsThroughTheDocumentsJob) {
    NoteDoc* doc = NewDoc();
    CPane* own = reinterpret_cast<CPane*>(0x1000);     // never touched, only compared
    CPane* other = reinterpret_cast<CPane*>(0x2000);
    doc->mainPane = own;
    CPrinter* printer = doc->printer;
    doc->AboutToPrintSubDirector(other, nullptr);
    EXPECT_EQ(doc->mainPane, other);
    EXPECT_EQ(doc->printer, printer);                 // none given: the document's stays
    doc->DonePrintingSubDirector();
    EXPECT_EQ(doc->mainPane, own);
    EXPECT_EQ(doc->printer, printer);
    EXPECT_EQ(doc->savedMainPane, nullptr);
    EXPECT_EQ(doc->savedPrinter, nullptr);
    // The made-up address must be gone before the document is torn down, as no pane lives there.
    doc->mainPane = nullptr;
}

// A pane that paginates into a fixed number of strips.
class StripPane : public CPane {
public:
    // The page count is columns times rows, so 37 by 27 gives 999 pages and 40 by 25 gives 1000,
    // one past the limit.
    void Paginate(PrinterPages* p, int16_t, int16_t) override { p->SetStrips(columns, rows); }
    int16_t columns = 1, rows = 1;
};

TEST_F(Documents, PageCountStopsAt999Pages) {
    struct Case {
        int16_t columns, rows;
        int16_t error;
        int16_t pages;
    };
    const Case cases[] = {
        {3, 1, 0, 3},
        {37, 27, 0, 999},
        {40, 25, kTooManyPagesError, 0},
    };
    NoteDoc* doc = NewDoc();
    StripPane* pane = new StripPane;
    doc->mainPane = pane;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
        pane->columns = c.columns;
        pane->rows = c.rows;
        // Discards the previous row's strips so that PageCount paginates again with the new
        // numbers.
        doc->printer->ResetPagination();
        int16_t pages = 0;
        int32_t message = 0;
        // FailureOf answers 0 when nothing failed; after a failure pages keeps its 0 and the
        // message is checked instead.
        EXPECT_EQ(FailureOf([&] { pages = doc->PageCount(); }, &message), c.error);
        if (c.error != 0) EXPECT_EQ(message, kTooManyPagesMessage);
        else EXPECT_EQ(pages, c.pages);
    }
    // Page 5 to 2 of a three-page document prints pages 2 to 3.
    pane->columns = 3;
    pane->rows = 1;
    doc->printer->ResetPagination();
    int16_t first = 5, last = 2;
    doc->AboutToPrint(&first, &last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 3);
    // Letter at 72 units to the inch is 612 by 792, so each edge lies 36 units inside the paper.
    EXPECT_EQ(doc->pageWidth, 576);         // Letter less the margins
    EXPECT_EQ(doc->pageHeight, 756);
    doc->DonePrinting();
    // The pane is freed by hand on the next line, so the document must no longer point to it.
    doc->mainPane = nullptr;
    pane->CObject::Dispose();   // never initialised as a view: only its memory goes
}

}  // namespace
