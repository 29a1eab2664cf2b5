// modelwindow/tests/EmbeddedObjectsTest.cpp
// A worksheet OLE object made from its stored layout (a packaged text file shown by a
// metafile) spliced into the tank model: it opens, draws its picture, moves and resizes
// with undo, saves the same bytes, prints; Clear takes it off undoably, alone or with a
// block; its verb hands the file to the desktop's opener
// (replaced through PATH) and takes the changed file back; damaged storage leaves a named
// placeholder and an error in words, and loses nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "framework/core/CKorvanArray.h"
#include "framework/core/StandardCommands.h"
#include "framework/menus/CBartender.h"
#include "toolbox/menus/MenuData.h"
#include "framework/windows/CWindow.h"
#include "host/display/HeadlessDisplay.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/CContainerObj.h"
#include "modelwindow/CEmbed.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/CWorksheetPrinter.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "shell/Grid.h"
#include "shell/embed/StandardInsert.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/events/Events.h"
#include "toolbox/files/MacNames.h"
#include "testsupport/EmbedFixtures.h"
#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/printing/Printing.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/windows/Windows.h"

namespace {

using Stored = testsupport::Bytes;
// Colours are compared as 0xRRGGBB, the form ShownAt returns after it masks off the top byte of a
// screen pixel.
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;
// Where the object stands on the worksheet: 100 by 100 points, its corners on the grid's
// points (4n + 2), so that a snap moves nothing.
constexpr Rect kFrame = {42, 330, 142, 430};

// Reads in binary, so line ends and zero bytes come through unchanged. A file that cannot be
// opened gives an empty string, which the PDF test uses to try several page names in turn.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A test that needs a stored object writes its model over tank_ with MakeModel, then calls Open,
// which sets doc_, ws_ and pane_ for the other helpers. Tests that call OpenTank directly set only
// doc_ and ws_, so pane_ stays null there and the helpers that convert points or read the screen
// cannot be used.
class EmbeddedObjects : public ModelWindow {
protected:
    void SetUp() override {
        ModelWindow::SetUp();
        // The tool is a global that outlives a test, and it decides what clicks and drags do, so
        // each test starts from the same one.
        gDrawTool = 1;
    }
    void TearDown() override {
        // PATH belongs to the whole process, so a replaced one would reach later tests. An empty
        // savedPath_ means ReplaceOpener was not called and there is nothing to restore.
        if (!savedPath_.empty()) setenv("PATH", savedPath_.c_str(), 1);
        ModelWindow::TearDown();
    }
    // The tank model as the program saves it, and the same with the object's records
    // before the top worksheet's end; the latter becomes the test's model.
    Stored MakeModel(const Stored& storage) {
        // Saving the opened tank model first rewrites it in the program's own form. Without that
        // step a later byte comparison could fail on differences that have nothing to do with the
        // object.
        CWorkShtDoc* doc = OpenTank();
        EXPECT_NE(doc, nullptr);
        if (doc == nullptr) return {};
        EXPECT_TRUE(doc->DoSave());
        // Both counts are taken before Dispose, after which the document may no longer be used.
        const int32_t objects = doc->worksheet->objects->GetNumItems();
        const int32_t blocks = doc->worksheet->globalBlocks->GetNumItems();
        doc->Dispose();
        const std::vector<char> plain = Bytes(tank_);
        Stored model(plain.begin(), plain.end());
        // The new records take the numbers just past the existing ones: a worksheet with 5 objects
        // gets its embedded one as number 6. The last argument, 7, is the tenant number the first
        // test expects to read back.
        const Stored records = testsupport::ContainerRecords(blocks + 1, objects + 1, kFrame.top, kFrame.left,
                                                            kFrame.bottom, kFrame.right, storage, 7);
        // The file ends with the top worksheet's end tag and the file's end tag.
        model.insert(model.end() - 8, records.begin(), records.end());
        // The temporary stream closes at the end of this statement, so the whole model is on disk
        // before Open reads it.
        std::ofstream(tank_, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(model.data()), static_cast<std::streamsize>(model.size()));
        // These are the reference bytes: tests that change nothing, or undo all they change,
        // expect Saved to equal them.
        return model;
    }
    // Opens by path through the application, then takes the document from gActiveModelDoc. A test
    // may call it again after disposing of the document; the three pointers then refer to the new
    // one, but an object pointer from before must be fetched again.
    CWorkShtDoc* Open() {
        if (!app_->OpenModelPath(tank_)) {
            ADD_FAILURE() << "not opened: " << LastAlertText();
            return nullptr;
        }
        doc_ = gActiveModelDoc;
        ws_ = doc_->worksheet;
        pane_ = doc_->pane;
        doc_->window->Select();
        doc_->window->Show();
        Pump();
        return doc_;
    }
    // Finds the first embedded object by its type, not its index, so null means that none is on
    // the worksheet. The Clear test relies on this to see the object go and come back.
    CContainerObj* Object() {
        for (int32_t i = 1; i <= ws_->objects->GetNumItems(); ++i)
            if (auto* o = static_cast<CWorkShtObj*>(ws_->objects->NthItem(i)); member(o, CContainerObj))
                return static_cast<CContainerObj*>(o);
        return nullptr;
    }
    // Clears the selection and writes over tank_ before reading it back. A test that needs a
    // selection afterwards must make it again.
    Stored Saved() {
        ws_->UnselectAll();
        EXPECT_TRUE(doc_->DoSave());
        const std::vector<char> b = Bytes(tank_);
        return Stored(b.begin(), b.end());
    }
    // The limit of 200 keeps a queue that never empties from hanging the test. The five further
    // passes run even with nothing pending, for work that follows the last input event.
    void Pump() {
        for (int i = 0; i < 200 && host::Headless().Pending() > 0; ++i) app_->Process1Event();
        for (int i = 0; i < 5; ++i) app_->Process1Event();
    }
    // LocalToGlobal converts by the current port, so the pane has to be prepared first; otherwise
    // the point would be converted by whichever port was last in use.
    Point Global(Point local) {
        pane_->Prepare();
        LocalToGlobal(&local);
        return local;
    }
    // Asks for a redraw of the whole pane first, so it tells what the worksheet draws, not whether
    // an earlier change updated the screen by itself. ShownAt is for the latter.
    uint32_t ScreenAt(Point local) {
        pane_->Refresh();
        return ShownAt(local);
    }
    // What the screen shows now, without a redraw of the whole pane.
    uint32_t ShownAt(Point local) {
        // Pending updates are drawn before the pixel is read. Pixels lie row by row, so on a
        // screen 1000 wide the point v = 2, h = 3 is at index 2003.
        Pump();
        const Point g = Global(local);
        return ScreenPixels()[g.v * ScreenWidth() + g.h] & 0xFFFFFF;
    }
    // Takes worksheet coordinates. The posted events are only queued; the drag itself takes place
    // inside Pump, so its result can be checked as soon as this returns.
    void Drag(Point from, Point to) {
        const Point a = Global(from), b = Global(to);
        host::Headless().PostMouseMove(a.h, a.v);
        host::Headless().PostDrag(a.h, a.v, b.h, b.v, 6);
        Pump();
    }
    // The desktop's opener replaced by a script that writes the path it was given.
    std::string ReplaceOpener() {
        // Returns the path of the record the script will write. Call it once per test and before
        // the object is opened: a second call would save the already changed PATH as the one to
        // restore.
        const std::string bin = folder_.Path() + "/bin", record = folder_.Path() + "/opened.txt";
        mkdir(bin.c_str(), 0700);
        // The script writes to a .part file and renames it at the end. The record therefore
        // appears under its final name only when complete, and WaitForFile, which tests no more
        // than existence, cannot catch it half written.
        std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record << ".part'\nmv '" << record
                                         << ".part' '" << record << "'\n";
        // A file made by a stream has no execute permission, and without it the script could not
        // be run as a command.
        chmod((bin + "/xdg-open").c_str(), 0700);
        savedPath_ = std::getenv("PATH");
        // The script's folder goes in front, so it is found before an installed opener. The old
        // entries stay behind it because the script itself needs mv.
        setenv("PATH", (bin + ":" + savedPath_).c_str(), 1);
        return record;
    }
    // The opener runs as a process of its own and may finish after the event loop has gone quiet.
    // 200 tries 10 ms apart give it about two seconds before the test fails.
    static bool WaitForFile(const std::string& path) {
        for (int i = 0; i < 200; ++i) {
            if (access(path.c_str(), F_OK) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    CWorkShtDoc* doc_ = nullptr;
    CWorkSht* ws_ = nullptr;
    CWorkShtPane* pane_ = nullptr;
    std::string savedPath_;
};

TEST_F(EmbeddedObjects, OpensDrawsItsPictureAndSavesTheSameBytes) {
    const Stored model = MakeModel(testsupport::PackagedTextStorage("notes.txt", "first text\n"));
    ASSERT_NE(Open(), nullptr);
    CContainerObj* obj = Object();
    ASSERT_NE(obj, nullptr);
    // An alert raised while opening would be logged instead of stopping the test, so the log is
    // checked as well as the object.
    EXPECT_TRUE(dialogs::AlertLog().empty()) << LastAlertText();
    EXPECT_TRUE(obj->embed->objectPresent);
    EXPECT_EQ(obj->embed->Name(), "notes.txt");
    EXPECT_EQ(obj->embed->tenantNumber, 7);
    EXPECT_GE(embedID, 8) << "the next tenant number passes the highest read";
    EXPECT_EQ(obj->modWhere.right - obj->modWhere.left, 100);

    // The metafile fills the frame: red, with its top-right quarter blue.
    EXPECT_EQ(ScreenAt(Point{static_cast<int16_t>(kFrame.top + 75), static_cast<int16_t>(kFrame.left + 25)}), kRed);
    // The two probes stand well inside their quarters, away from the edges at 50: row 75, column
    // 25 is bottom left and row 20, column 80 is top right.
    EXPECT_EQ(ScreenAt(Point{static_cast<int16_t>(kFrame.top + 20), static_cast<int16_t>(kFrame.left + 80)}), kBlue);

    const Stored saved = Saved();
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not both files in
    // full.
    EXPECT_TRUE(saved == model) << "sizes " << saved.size() << " and " << model.size();
}

TEST_F(EmbeddedObjects, MovesAndResizesByItsHandleWithUndo) {
    const Stored model = MakeModel(testsupport::PackagedTextStorage("notes.txt", "first text\n"));
    ASSERT_NE(Open(), nullptr);
    CContainerObj* obj = Object();
    ASSERT_NE(obj, nullptr);

    // The handle is the 6 by 6 square inside the bottom-right corner.
    Drag(Point{static_cast<int16_t>(kFrame.bottom - 2), static_cast<int16_t>(kFrame.right - 2)},
         Point{static_cast<int16_t>(kFrame.bottom + 50), static_cast<int16_t>(kFrame.right + 30)});
    EXPECT_EQ(obj->modWhere.top, kFrame.top);
    EXPECT_EQ(obj->modWhere.left, kFrame.left);
    // The corner moves by as much as the mouse does, not to where it is let go. Grabbed at bottom
    // - 2 and dropped at bottom + 50, it travels 52, from 142 to 194; the right edge goes from 430
    // to 462. Both are of the form 4n + 2, so the snap adds nothing.
    EXPECT_EQ(obj->modWhere.bottom, kFrame.bottom + 52);
    EXPECT_EQ(obj->modWhere.right, kFrame.right + 32);
    // The picture follows the frame: the blue quarter is now wider.
    EXPECT_EQ(ScreenAt(Point{static_cast<int16_t>(kFrame.top + 20), static_cast<int16_t>(kFrame.left + 70)}), kBlue);

    doc_->DoCommand(cmdUndo);
    EXPECT_EQ(obj->modWhere.bottom, kFrame.bottom);
    EXPECT_EQ(obj->modWhere.right, kFrame.right);
    // Undo toggles: a second call makes the undone change again. The third call below takes it
    // back once more, so the next drag finds the handle at kFrame's corner.
    doc_->DoCommand(cmdUndo);
    EXPECT_EQ(obj->modWhere.bottom, kFrame.bottom + 52) << "redo";
    doc_->DoCommand(cmdUndo);

    // Dragged past its top-left corner, it keeps at least 4 pixels.
    Drag(Point{static_cast<int16_t>(kFrame.bottom - 2), static_cast<int16_t>(kFrame.right - 2)},
         Point{static_cast<int16_t>(kFrame.top - 30), static_cast<int16_t>(kFrame.left - 30)});
    EXPECT_GE(obj->modWhere.bottom - obj->modWhere.top, 4);
    EXPECT_GE(obj->modWhere.right - obj->modWhere.left, 4);
    doc_->DoCommand(cmdUndo);

    // A drag of the body moves it, the frame whole.
    Drag(Point{static_cast<int16_t>(kFrame.top + 30), static_cast<int16_t>(kFrame.left + 30)},
         Point{static_cast<int16_t>(kFrame.top + 50), static_cast<int16_t>(kFrame.left + 70)});
    // The drag is 20 down and 40 to the right, whole steps of 4, so the corner lands on grid
    // points (62 and 370) and the expected values are exact.
    EXPECT_EQ(obj->modWhere.top, kFrame.top + 20);
    EXPECT_EQ(obj->modWhere.left, kFrame.left + 40);
    EXPECT_EQ(obj->modWhere.bottom - obj->modWhere.top, 100);
    doc_->DoCommand(cmdUndo);

    const Stored saved = Saved();
    EXPECT_TRUE(saved == model) << "undone changes leave the model as it was";
}

TEST_F(EmbeddedObjects, PrintsItsPictureIntoThePdf) {
    MakeModel(testsupport::PackagedTextStorage("notes.txt", "first text\n"));
    ASSERT_NE(Open(), nullptr);
    auto* printer = dynamic_cast<CWorksheetPrinter*>(doc_->printer);
    ASSERT_NE(printer, nullptr);
    const std::string pdf = folder_.Path() + "/model.pdf";
    // The answer has to be set before PrJobDialog is called, which then takes it in place of a
    // user's input and sends the output to the PDF path.
    PrScriptJobAnswer(PrJobAnswer{true, pdf, 1, 9999, 1});
    THPrint record = printer->GetPrintRecord();
    ASSERT_TRUE(PrJobDialog(record));
    printer->firstPage = 1;
    printer->lastPage = 9999;
    printer->printKind = printer->who();
    printer->DoPrintAll();
    // The first page as pixels: the red of the picture is on it.
    const std::string prefix = folder_.Path() + "/page";
    // Needs pdftoppm on the PATH. At 36 dots per inch a point becomes half a pixel, which keeps
    // the page image small.
    ASSERT_EQ(std::system(("pdftoppm -r 36 -f 1 -l 1 '" + pdf + "' '" + prefix + "'").c_str()), 0);
    std::string ppm;
    // The tool pads the page number to the width of the last one: page 1 of 12 is written as -01.
    // The page count is not known here, so each width is tried until one file has contents.
    for (const char* suffix : {"-1.ppm", "-01.ppm", "-001.ppm"})
        if (ppm.empty()) ppm = ReadText(prefix + suffix);
    ASSERT_GT(ppm.size(), 20u);
    size_t reds = 0;
    // P6 header: magic, width, height, maximum, each ended by white space.
    size_t at = 0;
    for (int fields = 0; fields < 4; ++fields) {
        while (at < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
        while (at < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
    }
    // After the four fields the index stands on the single white space that ends the header, and
    // ++at steps over it to the first pixel. Each pixel is three bytes; the bounds leave room for
    // shades blended at edges.
    for (++at; at + 2 < ppm.size(); at += 3)
        if (uint8_t(ppm[at]) > 200 && uint8_t(ppm[at + 1]) < 60 && uint8_t(ppm[at + 2]) < 60) ++reds;
    // Printed at full size, the 100 by 100 point frame covers about 50 by 50 pixels, three
    // quarters of them red, or some 1875. The limit of 100 leaves ample room for scaling on the
    // page.
    EXPECT_GT(reds, 100u) << "the metafile is printed";
}

TEST_F(EmbeddedObjects, OpenHandsTheFileToTheOpenerAndTakesItsChangesBack) {
    MakeModel(testsupport::PackagedTextStorage("notes.txt", "first text\n"));
    const std::string record = ReplaceOpener();
    ASSERT_NE(Open(), nullptr);
    CContainerObj* obj = Object();
    ASSERT_NE(obj, nullptr);

    // A double click is the primary verb.
    const Point at = Global(Point{static_cast<int16_t>(kFrame.top + 50), static_cast<int16_t>(kFrame.left + 50)});
    host::Headless().PostClick(at.h, at.v);
    host::Headless().PostClick(at.h, at.v);
    Pump();
    ASSERT_TRUE(WaitForFile(record)) << LastAlertText();
    const std::string exported = ReadText(record);
    // The script recorded its first argument, so this shows that the opener was given the very
    // path the object remembers as its opened file.
    EXPECT_EQ(exported, obj->embed->OpenedPath());
    EXPECT_EQ(exported.substr(exported.rfind('/') + 1), "notes.txt");
    EXPECT_EQ(ReadText(exported), "first text\n");
    EXPECT_FALSE(doc_->dirty) << "opening changes nothing";

    // The new text is 21 bytes against 11 before, so the storage must take a file of another
    // length and not merely overwrite the old bytes.
    std::ofstream(exported, std::ios::binary | std::ios::trunc) << "changed text, longer\n";
    CEmbed::TakeBackAllOpenedFiles();
    EXPECT_TRUE(doc_->dirty);
    ASSERT_TRUE(doc_->DoSave());
    doc_->Dispose();
    EXPECT_NE(access(exported.c_str(), F_OK), 0) << "the exported file goes with its model";

    // Opened again from disk, so the checks below see what was saved and not what was still in
    // memory.
    ASSERT_NE(Open(), nullptr);
    obj = Object();
    ASSERT_NE(obj, nullptr);
    CompoundFile file;
    std::string error;
    // The contents are unwrapped in three layers: the compound file gives its streams, the native
    // stream gives the package, and the package gives the file's label and bytes.
    ASSERT_TRUE(ReadCompoundFile(obj->embed->StorageBytes().data(), obj->embed->StorageBytes().size(), &file, &error));
    StreamBytes native;
    PackagedFile package;
    ASSERT_TRUE(ReadNativeData(file.streams[kNativeStream], &native, &error));
    ASSERT_TRUE(ReadPackage(native, &package, &error));
    EXPECT_EQ(std::string(package.contents.begin(), package.contents.end()), "changed text, longer\n");
    EXPECT_EQ(package.label, "notes.txt");
    EXPECT_EQ(file.streams.count(kPresentationStream), 1u) << "a package keeps its picture";
}

// A workbook's storage is the document itself: the opener gets it whole as a .xls file,
// and the saved workbook comes back with what only the embedded object held.
TEST_F(EmbeddedObjects, ASpreadsheetOpensAsItsDocumentAndItsSavedChangesComeBack) {
    const Stored storage = testsupport::SpreadsheetStorage("first sheet");
    MakeModel(storage);
    const std::string record = ReplaceOpener();
    ASSERT_NE(Open(), nullptr);
    CContainerObj* obj = Object();
    ASSERT_NE(obj, nullptr);
    ASSERT_TRUE(obj->embed->objectPresent) << LastAlertText();
    // The verb is run directly here; the double click that leads to it is covered by the packaged
    // file's test.
    obj->embed->Activate(kVerbOpen);
    ASSERT_TRUE(WaitForFile(record)) << LastAlertText();
    const std::string exported = ReadText(record);
    EXPECT_EQ(exported.substr(exported.rfind('/') + 1), "Worksheet.xls");
    EXPECT_TRUE(ReadText(exported) == std::string(storage.begin(), storage.end())) << "the storage, byte for byte";

    // Saved by its program: a document of its own, without the object's header and names.
    CompoundFile saved = testsupport::SpreadsheetFile("second sheet, longer");
    // With these three streams gone from the returned file, any of them found in the saved object
    // must have been kept from the old storage.
    for (const char* objectOnly : {kOleStream, kCompObjStream, kPresentationStream}) saved.streams.erase(objectOnly);
    StreamBytes image;
    std::string error;
    ASSERT_TRUE(WriteCompoundFile(saved, &image, &error)) << error;
    std::ofstream(exported, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    CEmbed::TakeBackAllOpenedFiles();
    EXPECT_TRUE(doc_->dirty) << LastAlertText();
    ASSERT_TRUE(doc_->DoSave());
    doc_->Dispose();

    ASSERT_NE(Open(), nullptr);
    obj = Object();
    ASSERT_NE(obj, nullptr);
    CompoundFile file;
    ASSERT_TRUE(ReadCompoundFile(obj->embed->StorageBytes().data(), obj->embed->StorageBytes().size(), &file, &error));
    EXPECT_EQ(std::string(file.streams["Workbook"].begin(), file.streams["Workbook"].end()), "second sheet, longer");
    EXPECT_EQ(0, std::memcmp(file.classID, testsupport::kWorkbookClass.data(), 16));
    EXPECT_EQ(file.storages["Macros"], testsupport::kMacrosClass) << "a storage keeps its class";
    EXPECT_EQ(file.storages.count("Custom"), 1u) << "an empty storage stays";
    EXPECT_EQ(file.streams.count("Macros/PROJECT"), 1u);
    EXPECT_EQ(file.streams.count(kCompObjStream), 1u) << "the object keeps its names";
    EXPECT_EQ(file.streams.count(kOleStream), 1u);
    EXPECT_EQ(file.streams.count(kPresentationStream), 0u) << "the old picture showed the old sheet";
    EXPECT_EQ(obj->embed->Name(), "Worksheet");
}

TEST_F(EmbeddedObjects, DamagedStorageLeavesANamedPlaceholderAndLosesNothing) {
    Stored storage = testsupport::PackagedTextStorage("notes.txt", "first text\n");
    // Only the first 16 bytes are spoilt; the length stays as it was, so the records around the
    // storage still read correctly and only the object fails to load.
    std::fill(storage.begin(), storage.begin() + 16, uint8_t{0x5A});   // no compound file's signature
    const Stored model = MakeModel(storage);
    ASSERT_NE(Open(), nullptr);
    CContainerObj* obj = Object();
    ASSERT_NE(obj, nullptr);
    EXPECT_NE(LastAlertText().find("could not be read"), std::string::npos) << LastAlertText();
    EXPECT_FALSE(obj->embed->objectPresent);
    EXPECT_FALSE(obj->embed->LoadError().empty());
    EXPECT_GT(ws_->objects->GetNumItems(), 1) << "the model's blocks are all there";
    EXPECT_NE(ScreenAt(Point{static_cast<int16_t>(kFrame.top + 75), static_cast<int16_t>(kFrame.left + 25)}), kRed);
    const Stored saved = Saved();
    EXPECT_TRUE(saved == model) << "the damaged bytes are written back as they came";
}

TEST_F(EmbeddedObjects, AnyFileInsertedBecomesAPackagedObject) {
    CWorkShtDoc* doc = OpenTank();
    ASSERT_NE(doc, nullptr);
    doc_ = doc;
    ws_ = doc->worksheet;
    const std::string picture = folder_.Path() + "/square.wmf";
    {
        // A placeable header in front of the metafile: such a file is shown by its picture.
        Stored file;
        testsupport::Le32(file, 0x9AC6CDD7);
        testsupport::Le16(file, 0);
        for (int v : {0, 0, 100, 100}) testsupport::Le16(file, uint32_t(v));
        testsupport::Le16(file, 72);
        testsupport::Le32(file, 0);
        uint16_t check = 0;
        // The checksum is the exclusive or of the ten words before it (4 + 2 + 8 + 2 + 4 = 20
        // bytes), each read low byte first. Here 0xCDD7 and 0x9AC6 give 0x5711, the two 100s
        // cancel, and 72 makes it 0x5759.
        for (size_t i = 0; i < 20; i += 2) check ^= uint16_t(file[i] | file[i + 1] << 8);
        testsupport::Le16(file, check);
        const Stored wmf = testsupport::RedBlueMetafile();
        file.insert(file.end(), wmf.begin(), wmf.end());
        std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    }
    const int32_t before = ws_->objects->GetNumItems();
    ASSERT_EQ(KorvanInsertObjectFromFile(ws_, picture, 200, 60), 1);
    ASSERT_EQ(ws_->objects->GetNumItems(), before + 1);
    CContainerObj* obj = Object();
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->embed->objectPresent);
    EXPECT_TRUE(obj->selected);
    EXPECT_EQ(obj->embed->Name(), "square.wmf");
    EXPECT_EQ(obj->modWhere.left, 200);
    EXPECT_EQ(obj->modWhere.top, 60);

    // A file that cannot be read: error 212 in words, the empty object stays.
    dialogs::ClearAlertLog();
    // The call returns 1 for a missing file too, so its result does not tell whether the file was
    // read; only the alert does. The log is cleared first so that an older alert cannot pass for
    // this one.
    EXPECT_EQ(KorvanInsertObjectFromFile(ws_, folder_.Path() + "/missing.txt", -1, -1), 1);
    EXPECT_NE(LastAlertText().find("missing.txt"), std::string::npos) << LastAlertText();
    EXPECT_EQ(ws_->objects->GetNumItems(), before + 2);
}

// The prompt that stands above Insert Object's open dialog, seen at the first key typed
// into that dialog.
std::string sPromptSeen;
events::HostEventHook sPromptHookBefore = nullptr;
// Runs for host events while the open dialog is up. It looks through the window list at a key
// press, until a prompt has been found, and takes the text of item 1 in a visible dialog.
bool SeePrompt(const host::HostEvent& e) {
    if (e.kind == host::HostEventKind::kKeyDown && sPromptSeen.empty())
        for (WindowPeek w = LMGetWindowList(); w != nullptr; w = w->nextWindow) {
            if (!w->visible || w->windowKind != dialogKind) continue;
            DialogItemType type;
            Handle item = nullptr;
            Rect box;
            GetDialogItem(reinterpret_cast<DialogPtr>(w), 1, &type, &item, &box);
            // The mask drops the bit that marks an item as disabled, so static text counts whether
            // it is enabled or not.
            if (item == nullptr || (type & 0x7F) != statText) continue;
            Str255 text;
            GetDialogItemText(item, text);
            // The first byte of a Pascal string is its length. More than 20 characters sets the
            // prompt, which has 54, apart from short labels.
            if (text[0] > 20) sPromptSeen.assign(reinterpret_cast<char*>(text + 1), text[0]);
        }
    // The event is passed on to the hook that was there before and that hook's answer is returned,
    // so watching does not change how the keys are handled.
    return sPromptHookBefore != nullptr && sPromptHookBefore(e);
}

TEST_F(EmbeddedObjects, InsertObjectAsksForItsFileUnderAPrompt) {
    CWorkShtDoc* doc = OpenTank();
    ASSERT_NE(doc, nullptr);
    doc_ = doc;
    ws_ = doc->worksheet;
    const std::string file = folder_.Path() + "/notes.txt";
    std::ofstream(file) << "inserted\n";
    sPromptSeen.clear();
    sPromptHookBefore = events::SetHostEventHook(SeePrompt);
    // The keys are queued before the command is given, because DoCommand returns only when the
    // dialog has ended and nothing could be typed from here meanwhile.
    for (char c : file) host::Headless().PostKey(0, static_cast<uint8_t>(c));   // a typed path
    host::Headless().PostKey(0x24, 0x0D);
    const int32_t before = ws_->objects->GetNumItems();
    doc->pane->DoCommand(9009);
    // The earlier hook is put back at once, before any check can leave the test, so SeePrompt does
    // not stay installed for the tests that follow.
    events::SetHostEventHook(sPromptHookBefore);
    EXPECT_EQ(sPromptSeen, "Choose the file to insert into the model as an object.");
    ASSERT_EQ(ws_->objects->GetNumItems(), before + 1);
    ASSERT_NE(Object(), nullptr);
    EXPECT_EQ(Object()->embed->Name(), "notes.txt");
    for (WindowPeek w = LMGetWindowList(); w != nullptr; w = w->nextWindow)
        EXPECT_NE(w->windowKind, dialogKind) << "the prompt went with its dialog";
}

// A class string is taken at once, without a dialog: its registry form gives the class,
// any other names none here. Without one the file chooser comes, and cancelling it beeps.
TEST_F(EmbeddedObjects, TheInsertRequestTakesAClassAtOnceOrAsksForAFile) {
    struct Case {
        const char* classString;
        std::array<uint8_t, 16> classID;
    };
    // The first three groups of the string are stored low byte first and the last eight bytes in
    // the order written: 64818d10 becomes 10 8D 81 64, and 4f9b becomes 9B 4F. A string not in
    // this exact form is still accepted, with a class of sixteen zeros.
    const Case cases[] = {
        {"{00020420-0000-0000-C000-000000000046}", {0x20, 0x04, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}},
        {"{64818d10-4f9b-11cf-86ea-00aa00b929e8}",
         {0x10, 0x8D, 0x81, 0x64, 0x9B, 0x4F, 0xCF, 0x11, 0x86, 0xEA, 0x00, 0xAA, 0x00, 0xB9, 0x29, 0xE8}},
        {"Some.Program.1", {}},
        {"{00020420-0000-0000-C000-00000000004}", {}},   // one digit short
        {"{00020420+0000-0000-C000-000000000046}", {}},
    };
    const int32_t beeps = SysBeepCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classString);
        // A dialog shown by mistake would take this key.
        host::Headless().PostKey(0x35, 0x1B);
        Str255 name;
        SetPString(c.classString, name);
        InsertObjectRequest request;
        EXPECT_EQ(StandardInsert(&request, name), kInsertOk);
        EXPECT_EQ(request.classID, c.classID);
        EXPECT_FALSE(request.fromFile);
        EXPECT_GT(host::Headless().Pending(), 0) << "no dialog was shown";
        // The unused Escape must be gone before the next case, and above all before the chooser
        // below, where a leftover key would answer the dialog. Both the event queue and the host's
        // own queue are emptied.
        FlushEvents(everyEvent, 0);
        while (host::Headless().Pending() > 0) app_->Process1Event();
    }
    EXPECT_EQ(SysBeepCount(), beeps);

    host::Headless().PostKey(0x35, 0x1B);   // Escape in the open dialog
    const unsigned char none[] = "";
    InsertObjectRequest request;
    EXPECT_EQ(StandardInsert(&request, none), kInsertCancelled);
    EXPECT_EQ(SysBeepCount(), beeps + 1);
    EXPECT_FALSE(request.fromFile);
}

TEST_F(EmbeddedObjects, ItsVerbsAreInTheEditMenuWhenItIsSelected) {
    const Stored model = MakeModel(testsupport::PackagedTextStorage("notes.txt", "first text\n"));
    ASSERT_NE(Open(), nullptr);
    CContainerObj* obj = Object();
    ASSERT_NE(obj, nullptr);
    ws_->UnselectAll();
    obj->SelectWkObj(true, true);
    // One selected object with an embed: Insert Object and its verbs are offered.
    auto enabled = [](int32_t command) {
        int16_t menuID = 0, item = 0;
        MenuHandle menu = nullptr;
        gBartender->FindMenuItem(command, &menuID, &menu, &item);
        return menu != nullptr && menus::ItemEnabled(menu, item);
    };
    // Whether an item is enabled is worked out here from the current selection, so the update must
    // come after selecting and before the checks.
    gBartender->UpdateAllMenus();
    EXPECT_TRUE(enabled(9009));
    EXPECT_TRUE(enabled(9021));
    EXPECT_TRUE(enabled(9022));
    EXPECT_EQ(theCurrentObject, obj);

    const Stored saved = Saved();
    EXPECT_TRUE(saved == model) << "selecting changes nothing of the model";
}

TEST_F(EmbeddedObjects, ClearTakesItOffUndoablyByTheMenuOrTheDeleteKey) {
    const Stored model = MakeModel(testsupport::PackagedTextStorage("notes.txt", "first text\n"));
    // The tag '*OLB' as the file holds it.
    const Stored records = testsupport::ContainerRecords(1, 1, 0, 0, 1, 1, {}, 1);
    const Stored tag(records.begin(), records.begin() + 4);
    auto holdsObject = [&](const Stored& bytes) {
        return std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end()) != bytes.end();
    };
    // Shows that the search does find the tag in a model with an object. Otherwise the later check
    // that it is absent would prove nothing.
    ASSERT_TRUE(holdsObject(model));
    ASSERT_NE(Open(), nullptr);
    CContainerObj* obj = Object();
    ASSERT_NE(obj, nullptr);
    const int32_t index = obj->objIndex;
    const Point middle = Global(Point{static_cast<int16_t>(kFrame.top + 50), static_cast<int16_t>(kFrame.left + 50)});
    const Point red = {static_cast<int16_t>(kFrame.top + 75), static_cast<int16_t>(kFrame.left + 25)};

    struct Route {
        const char* name;
        std::function<void()> clear;
    };
    const Route routes[] = {
        {"Edit > Clear",
         [&] {
             gBartender->UpdateAllMenus();
             int16_t menuID = 0, item = 0;
             MenuHandle menu = nullptr;
             gBartender->FindMenuItem(21, &menuID, &menu, &item);
             // A failed ASSERT in a lambda leaves only the lambda; the loop goes on, and the
             // checks after route.clear() fail in turn.
             ASSERT_TRUE(menu != nullptr && menus::ItemEnabled(menu, item)) << "Clear is offered";
             ASSERT_EQ(gGopher, pane_);
             // The command number is read back from the menu item, so the route follows what
             // choosing that item would send.
             gGopher->DoCommand(gBartender->FindCmdNumber(menuID, item));
         }},
        {"Delete key",
         [&] {
             host::Headless().PostKey(0x75, 0x7F);
             Pump();
         }},
        {"Backspace key",
         [&] {
             host::Headless().PostKey(0x33, 0x08);
             Pump();
         }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        ws_->UnselectAll();
        host::Headless().PostClick(middle.h, middle.v);
        Pump();
        ASSERT_TRUE(obj->selected) << "a click on the object selects it";
        route.clear();
        EXPECT_EQ(Object(), nullptr);
        EXPECT_EQ(ws_->objects->NthItem(index), nullptr);
        // Uses ShownAt, since the full redraw in ScreenAt would hide a Clear that failed to erase
        // the picture.
        EXPECT_NE(ShownAt(red), kRed) << "its picture is gone from the worksheet";
        const Stored cleared = Saved();
        EXPECT_FALSE(holdsObject(cleared)) << "the saved model has no object";

        doc_->DoCommand(cmdUndo);
        // The pointer is compared, not just the type: undo must bring back the same object, which
        // later passes of the loop go on using.
        ASSERT_EQ(Object(), obj) << "undo brings it back";
        EXPECT_EQ(ws_->objects->NthItem(index), obj) << "in its own slot";
        EXPECT_TRUE(obj->embed->objectPresent);
        EXPECT_EQ(ScreenAt(red), kRed);
        EXPECT_TRUE(Saved() == model) << "with its storage, byte for byte";

        doc_->DoCommand(cmdUndo);
        EXPECT_EQ(Object(), nullptr) << "redo";
        EXPECT_TRUE(Saved() == cleared);
        // Ends in the undone state, so the next route starts with the object in place.
        doc_->DoCommand(cmdUndo);
        ASSERT_EQ(Object(), obj);
    }

    // With a block: both go in one step, and one undo brings both back.
    CWorkShtObj* block = nullptr;
    // Any other object serves as the block. Empty slots are skipped, as NthItem gives null for
    // them.
    for (int32_t i = 1; i <= ws_->objects->GetNumItems() && block == nullptr; ++i)
        if (auto* o = static_cast<CWorkShtObj*>(ws_->objects->NthItem(i)); o != nullptr && o != obj) block = o;
    ASSERT_NE(block, nullptr);
    const int32_t blockIndex = block->objIndex;
    ws_->UnselectAll();
    block->SelectWkObj(false, true);
    obj->SelectWkObj(false, true);
    pane_->DoCommand(21);
    EXPECT_EQ(Object(), nullptr);
    EXPECT_EQ(ws_->objects->NthItem(blockIndex), nullptr);
    // A single undo has to restore both, each in its old slot; two separate steps would leave one
    // of them missing here.
    doc_->DoCommand(cmdUndo);
    EXPECT_EQ(Object(), obj);
    EXPECT_EQ(ws_->objects->NthItem(blockIndex), block);
    EXPECT_TRUE(Saved() == model);
}

}  // namespace
