// A block of a library reads a tab-delimited input file of 10,000 rows beside its model
// into a dynamic array, writes a copy with other delimiters, exports the transformed
// table and imports it again, lists the model's folder (saying what it leaves out), and
// leaves a log file open that the next run finds still open.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "blockcall/OpenFiles.h"
#include "examples/BlockValues.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/files/ModelFile.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "runtime/files/TableText.h"
#include "runtime/simcontrol/SimControl.h"
#include "tools/vorlc/LibraryWriter.h"

namespace {

// Runs a compiled block through a whole model: the test builds a library and a model file, opens
// the model and simulates it twice. On the first run the block reads, copies, exports, imports and
// lists files; on the second it takes up the log that the first left open. The block's variables
// keep their values between the runs, and the test reads its results from them and from the files.
// The number of rows also stands as 10000 in the makeArray calls of the source below, so both must
// change together.
constexpr int kRows = 10000;

// The variable run counts the simulations and chooses the branch, and firstRef carries the log's
// reference from the first run to the second. The reading loop tests fileEndOfFile before each
// row, so the line end of the last row does not start a row 10001, for which values has no room.
// The directory is listed before listing.txt and log.txt are made, so neither is among the
// entries. Results for the test are held in real variables, which StaticReal reads.
const char* const kSource =
    "real rows, exported, imported, mismatches, entries, run, firstRef, sameRef, logOpen;\r"
    "integer f, g, h, k, n, i;\r"
    "real values[][2];\r"
    "real back[][2];\r"
    "string a, b;\r"
    "string names[];\r"
    "integer kinds[];\r"
    "on initsim\r"
    "{\r"
    "    run = run + 1;\r"
    "    if (run == 1)\r"
    "    {\r"
    "        f = fileOpen(\"input.txt\", \"\");\r"
    "        g = fileNew(\"copy.txt\", \"\");\r"
    "        makeArray(values, 10000);\r"
    "        n = 0;\r"
    "        while (fileEndOfFile(f) == 0)\r"
    "        {\r"
    "            a = fileRead(f, \"\");\r"
    "            b = fileRead(f, \"\");\r"
    "            values[n][0] = strToReal(a);\r"
    "            values[n][1] = strToReal(b);\r"
    "            fileWrite(g, a, \",\", 0);\r"
    "            fileWrite(g, b, \",\", 1);\r"
    "            n = n + 1;\r"
    "        }\r"
    "        fileClose(f);\r"
    "        fileClose(g);\r"
    "        rows = n;\r"
    "        for (i = 0; i < n; i++)\r"
    "            values[i][1] = values[i][0] + values[i][1] / 4;\r"
    "        exported = Export(\"table.txt\", \"\", \"\", values, n, 2);\r"
    "        makeArray(back, 10000);\r"
    "        imported = Import(\"table.txt\", \"\", \"\", back);\r"
    "        for (i = 0; i < n; i++)\r"
    "            if (back[i][0] != values[i][0] || back[i][1] != values[i][1])\r"
    "                mismatches = mismatches + 1;\r"
    "        CreateFolder(\"sub\");\r"
    "        entries = GetDirectoryContents(\"\", names, kinds);\r"
    "        g = fileNew(\"listing.txt\", \"\");\r"
    "        for (i = 0; i < entries; i++)\r"
    "        {\r"
    "            fileWrite(g, names[i], \"\", 0);\r"
    "            if (kinds[i] == 1) fileWrite(g, \"folder\", \"\", 1);\r"
    "            else fileWrite(g, \"file\", \"\", 1);\r"
    "        }\r"
    "        fileClose(g);\r"
    "        h = fileNew(\"log.txt\", \"\");\r"
    "        firstRef = h;\r"
    "        fileWrite(h, \"first run\", \"\", 1);\r"
    "    }\r"
    "    else\r"
    "    {\r"
    "        k = fileOpen(\"log.txt\", \"\");\r"
    "        sameRef = k == firstRef;\r"
    "        logOpen = FileIsOpen(\"log.txt\");\r"
    "        fileWrite(k, \"second run\", \"\", 1);\r"
    "    }\r"
    "}\r";

// Gives "" for a missing file too; each expected text here is non-empty, so a match also shows
// that the file was made.
std::string BlockFileContents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LibraryBlockFiles : public ModelWindow {
protected:
    // The log is still open when the test ends, and the table of open files outlives the model, so
    // its entry is freed here before the window fixture is taken down.
    void TearDown() override {
        for (OpenFileEntry& e : gOpenFiles) CloseOpenFile(e);
        ModelWindow::TearDown();
    }
};

TEST_F(LibraryBlockFiles, ReadsCopiesExportsAndKeepsALogOpenAcrossRuns) {
    // A folder for the model alone. The library lies one level above it and so does not appear in
    // the block's listing.
    const std::string dir = folder_.Path("work");
    std::filesystem::create_directory(dir);
    vorlc::BlockTypeFiles files;
    files.libraryPath = folder_.Path("FileWork.lik");
    files.blockName = "FileWork";
    files.source = kSource;
    files.sourceName = "FileWork.vorl";
    // An empty answer means that the source compiled; otherwise it holds the text to show.
    ASSERT_EQ(vorlc::CompileIntoLibrary(files), "");
    ASSERT_NE(sample::OpenSampleLibrary(files.libraryPath), nullptr);
    CWorkSht* ws = new CWorkSht;
    ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(sample::PlaceBlock(ws, "FileWork", Point{40, 60}, "Files"), nullptr);
    ModelDocument doc;
    doc.doc.endTime = 1.0;
    doc.doc.numSteps = 2;
    const std::string model = dir + "/Files.mok";
    WriteModelFile(model, ws, doc);
    // The worksheet served to write the model file. The test goes on with the one that
    // OpenModelPath reads back, which is why the block is looked up again there.
    ws->Dispose();

    std::string input, copy, table;
    for (int i = 0; i < kRows; ++i) {
        input += std::to_string(i) + "\t" + std::to_string(3 * i) + "\r\n";
        copy += std::to_string(i) + "," + std::to_string(3 * i) + "\r\n";
        // The block computes i + 3i / 4, which is i + 0.75i. For i = 3 the input is 3 and 9, and
        // the table gets 3 + 9 / 4 = 5.25. Quarters up to 17498.25 are exact in a double and need
        // fewer than 15 digits, so the imported values can be compared with != and must give no
        // mismatch.
        table += std::to_string(i) + "\t" + runtime::ExportNumber(i + 0.75 * i) + "\r\n";
    }
    std::ofstream(dir + "/input.txt", std::ios::binary) << input;
    // A name the program's one-byte text cannot hold is left out of the listing, and said.
    std::ofstream(dir + "/\xd0\x9a\xd0\xb8\xd1\x80.txt") << "";

    ASSERT_TRUE(app_->OpenModelPath(model));
    CBlock* block = sample::FindBlock(gActiveModelWorkSht, "Files");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(vorlRunSimulation(0), 1);
    // The single alert is about the name left out of the listing; reading, copying, exporting and
    // importing raise none.
    ASSERT_EQ(dialogs::AlertLog().size(), 1u);
    EXPECT_NE(LastAlertText().find("1 name holds characters that the program's text cannot show"), std::string::npos)
        << LastAlertText();
    // Emptied so that the check at the end speaks of the second run alone.
    dialogs::ClearAlertLog();
    EXPECT_EQ(sample::StaticReal(block, "rows"), kRows);
    EXPECT_EQ(BlockFileContents(dir + "/copy.txt"), copy);
    EXPECT_EQ(sample::StaticReal(block, "exported"), kRows);
    EXPECT_EQ(BlockFileContents(dir + "/table.txt"), table);
    EXPECT_EQ(sample::StaticReal(block, "imported"), kRows);
    EXPECT_EQ(sample::StaticReal(block, "mismatches"), 0);
    // copy.txt, Files.mok, input.txt, sub and table.txt; the name that cannot be shown is not
    // counted.
    EXPECT_EQ(sample::StaticReal(block, "entries"), 5);
    // The capital F tells the order apart: by plain character codes Files.mok would come before
    // copy.txt.
    EXPECT_EQ(BlockFileContents(dir + "/listing.txt"),
              "copy.txt\tfile\r\nFiles.mok\tfile\r\ninput.txt\tfile\r\nsub\tfolder\r\ntable.txt\tfile\r\n")
        << "by name ignoring case";

    // The log is on the disk whole, and open still.
    EXPECT_EQ(BlockFileContents(dir + "/log.txt"), "first run\r\n");
    const int32_t ref = static_cast<int32_t>(sample::StaticReal(block, "firstRef"));
    // The end of a run does not close the block's files, so the reference still leads to an entry.
    ASSERT_NE(OpenFileByRef(ref), nullptr);
    EXPECT_EQ(vorlRunSimulation(0), 1);
    EXPECT_EQ(sample::StaticReal(block, "sameRef"), 1.0) << "fileOpen found the file open";
    EXPECT_EQ(sample::StaticReal(block, "logOpen"), 1.0);
    // The second line follows the first, so fileOpen on a file that is open already neither
    // empties it nor starts writing at its front.
    EXPECT_EQ(BlockFileContents(dir + "/log.txt"), "first run\r\nsecond run\r\n");
    EXPECT_TRUE(dialogs::AlertLog().empty()) << LastAlertText();
}

}  // namespace
