// dialogs/tests/DialogEmbedTest.cpp
// The embedded-object item of a block dialog: a block type compiled with one, its record
// in the block's embed list made from the stored layout (a packaged text file shown by a
// metafile); the dialog shows the picture, a double click hands the file to the desktop's
// opener (replaced through PATH), the changed file comes back into the block's record and
// survives a save; an unchanged list is written back byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CDlgEmbedPane.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/CKorvanDlgPane.h"
#include "dialogs/CNotebookDoc.h"
#include "model/worksheet/CNotebook.h"
#include "model/worksheet/CloneClientList.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/CWorkShtPane.h"
#include "framework/windows/CWindow.h"
#include "examples/BlockValues.h"
#include "examples/SampleProgram.h"
#include "framework/core/CKorvanArray.h"
#include "host/display/HeadlessDisplay.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/VocabTables.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CEmbed.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/DialogEmbeds.h"
#include "shell/Preferences.h"
#include "testsupport/EmbedFixtures.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "tools/vorlc/LibraryWriter.h"
#include "runtime/links/AutomationCalls.h"
#include "runtime/links/TypeInfoQueries.h"
#include "modelwindow/CContainerObj.h"
#include "testsupport/PascalStrings.h"
#include "toolbox/events/Events.h"
#include "toolbox/files/Files.h"
#include "toolbox/stdfile/StandardFile.h"

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string PackagedText(const std::vector<uint8_t>& storage) {
    CompoundFile file;
    std::string error;
    StreamBytes native;
    PackagedFile package;
    if (!ReadCompoundFile(storage.data(), storage.size(), &file, &error) ||
        !ReadNativeData(file.streams[kNativeStream], &native, &error) || !ReadPackage(native, &package, &error))
        return "(unreadable: " + error + ")";
    return std::string(package.contents.begin(), package.contents.end());
}

class DialogEmbeds : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(BuiltProgramFolder(KORVAN_BUILD_DIR), {});
        model_ = folder_.Path() + "/Tank.mok";
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok", model_);
        ASSERT_TRUE(app_->OpenModelPath(model_));

        vorlc::BlockTypeFiles note;
        note.libraryPath = folder_.Path("Notes.lik");
        note.blockName = "Note";
        note.source = "integer clicks;\ron Sheet\r{\r    clicks = clicks + 1;\r}\r";
        note.sourceName = "Note.vorl";
        vorlc::DialogItem item;
        ASSERT_TRUE(vorlc::ParseDialogItem("embed:Sheet:The sheet", item));
        note.items.push_back(item);
        ASSERT_EQ(vorlc::CompileIntoLibrary(note), "");
        ASSERT_NE(sample::OpenSampleLibrary(note.libraryPath), nullptr);
        dialogs::ClearAlertLog();
    }
    void TearDown() override {
        if (!savedPath_.empty()) setenv("PATH", savedPath_.c_str(), 1);
        while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
        app_->Exit();
        testsupport::StopHeadlessDesktop();
        dialogs::ClearAlertLog();
    }
    CBlock* PlaceNote() {
        return sample::PlaceBlock(gActiveModelDoc->worksheet, "Note", Point{300, 400}, "Note");
    }
    static CBlock* FindNote() { return sample::FindBlock(gActiveModelDoc->worksheet, "Note"); }
    // The position of the block type's embedded-object item among its items (the OK and
    // Cancel buttons come first).
    static int16_t EmbedPosition(CBlock* b, int16_t* item) {
        Handle msta = BlockMsta(b);
        for (int16_t position = 1; position <= GetMstaNumItems(msta); ++position) {
            const unsigned char* record = nullptr;
            if (GetMstaItem(msta, static_cast<int16_t>(-position), &record, nullptr, nullptr) != 0 &&
                record[0] == kMstaEmbedded) {
                if (item != nullptr) *item = GetMstaDItem(record);
                return position;
            }
        }
        return 0;
    }
    CDlgEmbedPane* OpenItem(CBlock* b) {
        b->DoubleClick(Point{0, 0}, 0, 1, false);
        auto* doc = member(b->openDoc, CKorvanDlgDoc) ? static_cast<CKorvanDlgDoc*>(b->openDoc) : nullptr;
        if (doc == nullptr) return nullptr;
        doc->window->Select();
        Serve();
        int16_t item = 0;
        if (EmbedPosition(b, &item) == 0) return nullptr;
        CView* v = doc->itsDialog->FindViewByID(item);
        return member(v, CDlgEmbedPane) ? static_cast<CDlgEmbedPane*>(v) : nullptr;
    }
    void Serve() {
        for (int i = 0; i < 200 && host::Headless().Pending() > 0; ++i) app_->Process1Event();
        for (int i = 0; i < 5; ++i) app_->Process1Event();
    }
    Point GlobalIn(CDlgEmbedPane* pane, int16_t dv, int16_t dh) {
        Rect global;
        pane->FrameToGlobalR(&pane->frame, &global);
        return Point{static_cast<int16_t>(global.top + dv), static_cast<int16_t>(global.left + dh)};
    }
    // The model as its file holds it, with nothing selected (the selection is no content).
    std::vector<char> Saved() {
        gActiveModelDoc->worksheet->UnselectAll();
        EXPECT_TRUE(gActiveModelDoc->DoSave());
        std::ifstream in(model_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void Reopen() {
        while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
        ASSERT_TRUE(app_->OpenModelPath(model_));
    }

    testsupport::TempFolder config_{"deconfig"};
    testsupport::TempFolder folder_{"demodels"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
    std::string model_;
    std::string savedPath_;
};

TEST_F(DialogEmbeds, TheBlocksListFindsAndTakesRecordsByPosition) {
    CBlock* b = PlaceNote();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(FindEmbed(b, 1), -1) << "no list yet";
    EXPECT_EQ(EstablishEmbedIndex(b, {1, 2, 3}, 3), 0);
    EXPECT_EQ(EstablishEmbedIndex(b, {4, 5}, 7), 1);
    EXPECT_EQ(EstablishEmbedIndex(b, {6}, 3), 0) << "the record of a position is replaced, not added";
    EmbedList list;
    ASSERT_TRUE(ReadEmbedList(b, &list));
    ASSERT_EQ(list.records.size(), 2u);
    EXPECT_EQ(list.records[0].Position(), 3);
    EXPECT_EQ(list.records[0].storage, (std::vector<uint8_t>{6}));
    EXPECT_EQ(list.records[1].Position(), 7);
    EXPECT_EQ(FindEmbed(b, 7), 1);
    EXPECT_EQ(FindEmbed(b, 5), -1);

    // Written and read with the model, the list comes back the same, and so do the bytes
    // (from the second save on: the first one also settles the new block's run order).
    Saved();
    Reopen();
    const std::vector<char> first = Saved();
    Reopen();
    CBlock* again = FindNote();
    ASSERT_NE(again, nullptr);
    std::vector<uint8_t> storage;
    ASSERT_TRUE(EmbedStorage(again, 7, &storage));
    EXPECT_EQ(storage, (std::vector<uint8_t>{4, 5}));
    const std::vector<char> second = Saved();
    size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
    EXPECT_TRUE(second == first) << "sizes " << first.size() << " and " << second.size() << ", first difference at "
                                 << at << " of " << std::string(first.data() + (at > 8 ? at - 8 : 0), 16);
}

TEST_F(DialogEmbeds, TheItemShowsTheObjectAndItsOpenedFileComesBack) {
    CBlock* b = PlaceNote();
    ASSERT_NE(b, nullptr);
    const int16_t position = EmbedPosition(b, nullptr);
    ASSERT_GT(position, 0);
    ASSERT_EQ(EstablishEmbedIndex(b, testsupport::PackagedTextStorage("notes.txt", "first text\n"), position), 0);
    CDlgEmbedPane* pane = OpenItem(b);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->site, nullptr);
    EXPECT_TRUE(pane->site->objectPresent) << pane->site->LoadError();
    EXPECT_EQ(pane->site->Name(), "notes.txt");

    // The metafile fills the item: red, its top-right quarter blue.
    pane->Refresh();
    Serve();
    Point red = GlobalIn(pane, 75, 25), blue = GlobalIn(pane, 20, 80);
    EXPECT_EQ(ScreenPixels()[red.v * ScreenWidth() + red.h] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(ScreenPixels()[blue.v * ScreenWidth() + blue.h] & 0xFFFFFF, 0x0000FFu);

    // The opener, replaced: a script that writes the path it was given.
    const std::string bin = folder_.Path() + "/bin", record = folder_.Path() + "/opened.txt";
    mkdir(bin.c_str(), 0700);
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record << ".part'\nmv '" << record
                                     << ".part' '" << record << "'\n";
    chmod((bin + "/xdg-open").c_str(), 0700);
    savedPath_ = std::getenv("PATH");
    setenv("PATH", (bin + ":" + savedPath_).c_str(), 1);

    const Point at = GlobalIn(pane, 50, 50);
    for (int i = 0; i < 2; ++i) {
        host::Headless().PostMouseMove(at.h, at.v);
        host::Headless().PostClick(at.h, at.v);
    }
    Serve();
    for (int i = 0; i < 200 && access(record.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string exported = ReadText(record);
    ASSERT_FALSE(exported.empty()) << "the opener was not started";
    EXPECT_EQ(ReadText(exported), "first text\n");

    std::ofstream(exported, std::ios::binary | std::ios::trunc) << "the item's new text\n";
    CEmbed::TakeBackAllOpenedFiles();
    std::vector<uint8_t> storage;
    ASSERT_TRUE(EmbedStorage(b, position, &storage));
    EXPECT_EQ(PackagedText(storage), "the item's new text\n") << "the block's record has the new bytes";

    Saved();
    Reopen();
    CBlock* again = FindNote();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(EmbedStorage(again, position, &storage));
    EXPECT_EQ(PackagedText(storage), "the item's new text\n");
}

// Block code's embed forms: a worksheet object by its block number, a dialog item by block
// number and item name. The objects answer no members; insertion and selection work.
TEST_F(DialogEmbeds, BlockCodeInsertsAndSelectsTheModelsObjects) {
    CBlock* b = PlaceNote();
    ASSERT_NE(b, nullptr);
    const int32_t note = b->globalIndex - 1;
    const int16_t position = EmbedPosition(b, nullptr);
    const std::string file = folder_.Path() + "/sheet.txt";
    std::ofstream(file) << "cells\n";

    // The dialog is closed: the object chosen in the file dialog goes into the block's record.
    int32_t dirID = 0;
    ASSERT_EQ(DirIDForPath(folder_.Path(), &dirID), noErr);
    LMSetCurDirStore(dirID);
    for (char ch : std::string("sheet")) host::Headless().PostKey(0, static_cast<uint8_t>(ch));
    host::Headless().PostKey(kVKReturn, 0x0D);
    EXPECT_EQ(runtime::OLEInsertObject(note, testsupport::PName("sheet").s, testsupport::PName("").s, -1, -1), 1);
    std::vector<uint8_t> storage;
    ASSERT_TRUE(EmbedStorage(b, position, &storage));
    EXPECT_EQ(PackagedText(storage), "cells\n");
    EXPECT_EQ(runtime::OLEGetDispID(note, testsupport::PName("Sheet").s, testsupport::PName("Value").s),
              runtime::kMemberNotFound);
    EXPECT_EQ(runtime::OLEGetInterface(note, testsupport::PName("Sheet").s, 0), 0);

    // A worksheet object: the item name is not looked at.
    CWorkSht* ws = gActiveModelDoc->worksheet;
    ASSERT_EQ(KorvanInsertObjectFromFile(ws, file, 40, 40), 1);
    auto* obj = static_cast<CWorkShtObj*>(ws->globalBlocks->NthItem(ws->globalBlocks->GetNumItems()));
    ASSERT_TRUE(member(obj, CContainerObj));
    ws->UnselectAll();
    runtime::OLEActivate(obj->globalIndex - 1, testsupport::PName("anything").s);
    EXPECT_TRUE(obj->selected);
    runtime::OLEDeactivate(obj->globalIndex - 1, nullptr);
    EXPECT_FALSE(obj->selected);
}

// The embedded item cloned onto the notebook with the clone tool shows the object as the
// dialog does, and comes back with the notebook after saving and reopening the model.
TEST_F(DialogEmbeds, AClonedItemOnTheNotebookShowsTheObjectAndIsSavedWithIt) {
    CBlock* b = PlaceNote();
    ASSERT_NE(b, nullptr);
    const int16_t position = EmbedPosition(b, nullptr);
    ASSERT_EQ(EstablishEmbedIndex(b, testsupport::PackagedTextStorage("notes.txt", "first text\n"), position), 0);
    auto notebook = [] {
        static_cast<CBureaucrat*>(gActiveModelDoc->mainPane)->DoCommand(1401);
        auto* book = static_cast<CNotebook*>(gActiveModelDoc->worksheet->notebook);
        return book != nullptr && member(book->itsDoc, CNotebookDoc) ? static_cast<CNotebookDoc*>(book->itsDoc)
                                                                     : nullptr;
    };
    auto cloneOn = [](CNotebookDoc* book) -> CDlgEmbedPane* {
        CloneClientRec rec;
        if (!GetClientRecord(book->itsNotebook->cloneList, 0, &rec) || !member(rec.pane, CDlgEmbedPane)) return nullptr;
        return static_cast<CDlgEmbedPane*>(rec.pane);
    };
    // The metafile fills the item: red, its top-right quarter blue.
    auto showsObject = [&](CDlgEmbedPane* pane) {
        pane->Refresh();
        Serve();
        const Point red = GlobalIn(pane, 75, 25), blue = GlobalIn(pane, 20, 80);
        return (ScreenPixels()[red.v * ScreenWidth() + red.h] & 0xFFFFFF) == 0xFF0000u &&
               (ScreenPixels()[blue.v * ScreenWidth() + blue.h] & 0xFFFFFF) == 0x0000FFu;
    };
    CNotebookDoc* book = notebook();
    ASSERT_NE(book, nullptr);
    gActiveModelDoc->window->Move(10, 60);
    gActiveModelDoc->window->ChangeSize(300, 200);
    book->window->Move(10, 290);
    book->window->ChangeSize(300, 170);
    CDlgEmbedPane* item = OpenItem(b);
    ASSERT_NE(item, nullptr);
    auto* doc = static_cast<CKorvanDlgDoc*>(b->openDoc);
    doc->itsDialog->Move(330, 60);
    Serve();

    gDrawTool = kCloneTool;
    Serve();   // idle time puts the dialog's canvas in editing mode
    const Point from = GlobalIn(item, 50, 50);
    host::Headless().PostMouseMove(from.h, from.v);
    host::Headless().PostDrag(from.h, from.v, 100, 350, 6);
    Serve();
    gDrawTool = 1;
    Serve();
    doc->DlgOK(true);
    Serve();
    ASSERT_EQ(GetClientCount(book->itsNotebook->cloneList), 1);
    CloneClientRec rec;
    ASSERT_TRUE(GetClientRecord(book->itsNotebook->cloneList, 0, &rec));
    EXPECT_EQ(rec.kind, kMstaEmbedded);
    Str255 name;
    // A name slot with the item's title in the dialog item list (empty for this item).
    EXPECT_GE(GetCloneString(book->itsNotebook->cloneList, 0, name), 0) << "the clone keeps the item's title";
    CDlgEmbedPane* clone = cloneOn(book);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetTCLWindow(), static_cast<CView*>(book->window));
    EXPECT_TRUE(showsObject(clone));

    Saved();
    Reopen();
    book = notebook();
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(GetClientCount(book->itsNotebook->cloneList), 1);
    book->window->Move(10, 290);
    book->window->ChangeSize(300, 170);
    book->window->Select();
    Serve();
    clone = cloneOn(book);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetTCLWindow(), static_cast<CView*>(book->window));
    EXPECT_TRUE(showsObject(clone));
}

}  // namespace
