// Block code's text files: fields read with their delimiters, the line-feed switch, runs
// of spaces and long fields; writes that append and reach the disk at once; the table of
// open files (the same file twice, 200 at most); the run-time errors of files that are not
// open; and testing, deleting, naming and making files and folders, local names lying in
// the model's folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "blockcall/OpenFiles.h"
#include "blockcall/RuntimeErrorHook.h"
#include "model/worksheet/ModelDocuments.h"
#include "runtime/files/FileFunctions.h"
#include "testsupport/TempPath.h"
#include "toolbox/files/Files.h"
#include "toolbox/resources/Resources.h"

namespace {

// Calls the file functions that block code uses and compares their results, the bytes on the disk
// and the run-time error numbers. SetUp installs a handler that appends each error number to
// sErrors, so a test can state the errors it expects, or their absence, as a list. The table
// gOpenFiles, the line-feed switch, the error handler and the active model are global state, which
// TearDown puts back so that one test does not change the next. References returned by fileNew or
// fileOpen are the handles that the other calls take.
std::vector<int32_t> sErrors;

// A string as block code passes it: a length byte, then the characters. The text may have 255
// characters at most, since the length is one byte and 255 bytes follow it. Used as a temporary,
// it lives until the end of the full expression, so the pointer is good for the call it is passed
// to and no longer.
struct FileCallP {
    explicit FileCallP(const std::string& s) {
        bytes[0] = static_cast<unsigned char>(s.size());
        std::memcpy(bytes + 1, s.data(), s.size());
    }
    operator const unsigned char*() const { return bytes; }
    unsigned char bytes[256] = {};
};

std::string Text(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// Reads through a stream of its own, so it sees what has reached the file and not what a writer
// still holds back. A file that cannot be opened also gives "", so an empty answer alone does not
// prove that the file exists.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The model whose folder local names lie in.
class ModelIn : public ModelDocuments {
public:
    explicit ModelIn(const std::string& folder) : folder_(folder) {}
    // False when the folder has no directory ID; the caller then has no folder for local names.
    Boolean ActiveModelFolder(int16_t* vRefNum, int32_t* dirID) override {
        *vRefNum = kHostVRefNum;
        return DirIDForPath(folder_, dirID) == noErr;
    }

private:
    std::string folder_;
};

class FileFunctions : public testing::Test {
protected:
    void SetUp() override {
        sErrors.clear();
        // The handler captures nothing, which is why the error list stands at namespace scope and
        // not in the fixture.
        old_ = runtime::SetRuntimeErrorHandler([](int32_t n, const char*) { sErrors.push_back(n); });
        runtime::stripLFs(1);
    }
    void TearDown() override {
        // Goes over the whole table, so files that a test left open, also after a failed ASSERT,
        // are closed while temp_ still exists and their entries are free for the next test.
        for (OpenFileEntry& e : gOpenFiles) CloseOpenFile(e);
        runtime::stripLFs(1);
        runtime::SetRuntimeErrorHandler(old_);
        ResetModelDocuments();
    }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = temp_.Path(name);
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete when its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Every field of the file until a read reports an error: the texts, and after each
    // read fileGetDelimiter and fileEndOfFile.
    std::vector<std::string> Fields(const std::string& path, const std::string& delimiter) {
        const int32_t f = runtime::fileOpen(FileCallP(path), FileCallP(""));
        EXPECT_NE(f, 0);
        std::vector<std::string> got;
        unsigned char field[256];
        // Twenty reads are more than any case here needs; the limit ends the loop if the expected
        // error does not come.
        for (int i = 0; i < 20; ++i) {
            // fileRead answers with the field and not with a status, so an error shows as growth
            // of the list.
            const size_t errors = sErrors.size();
            runtime::fileRead(field, f, FileCallP(delimiter));
            if (sErrors.size() != errors) {
                got.push_back("error " + std::to_string(sErrors.back()));
                break;
            }
            // The first digit is 1 when a line end closed the field, the second is 1 when no data
            // is left. "b|11" is thus the field b, closed by a line end that was also the end of
            // the file.
            got.push_back(Text(field) + "|" + std::to_string(runtime::fileGetDelimiter(0)) +
                          std::to_string(runtime::fileEndOfFile(f)));
        }
        runtime::fileClose(f);
        return got;
    }

    runtime::RuntimeErrorHandler old_ = nullptr;
    testsupport::TempFolder temp_{"filefns"};
};

TEST_F(FileFunctions, FieldsEndAtTheDelimiterAtALineEndOrAtTheEndOfTheData) {
    struct Case {
        const char* what;
        std::string text;
        const char* delimiter;
        int32_t stripLFs;
        std::vector<std::string> fields;   // text|fileGetDelimiter fileEndOfFile
    };
    const std::string long300(300, 'x');
    // Data that ends in a line end gives one more empty field before the error: "a,b\r\n" gives a,
    // b, an empty field and then 168. Data that ends without one gives 168 right after its last
    // field, as with "1   2". With line feeds kept, the carriage return still closes b, and the
    // line feed after it is read as a field of its own. An empty file fails at the first read,
    // with 46 and not 168.
    const Case cases[] = {
        {"comma, then a line end, then past the end", "a,b\r\n", ",", 1, {"a|00", "b|11", "|01", "error 168"}},
        {"line feeds kept", "a,b\r\n", ",", 0, {"a|00", "b|10", "\n|01", "error 168"}},
        {"runs of spaces separate fields", "1   2", " ", 1, {"1|00", "2|01", "error 168"}},
        {"the empty delimiter is a tab", "p\tq r\r", "", 1, {"p|00", "q r|11", "|01", "error 168"}},
        {"a last line without its end", "1\t2\r\n3", "", 1, {"1|00", "2|10", "3|01", "error 168"}},
        {"a long field in pieces of 255", long300, ",", 1, {std::string(255, 'x') + "|00", std::string(45, 'x') + "|01", "error 168"}},
        {"an empty file", "", ",", 1, {"error 46"}},
        {"line feeds end lines", "1\t2\n3\t4\n", "", 1, {"1|00", "2|10", "3|00", "4|11", "|01", "error 168"}},
        {"a blank line between line feeds", "a\n\nb", ",", 1, {"a|10", "|10", "b|01", "error 168"}},
        {"mixed line ends", "1\r\n2\n3\r4", ",", 1, {"1|10", "2|10", "3|10", "4|01", "error 168"}},
        {"a trailing delimiter keeps its line", "1,\n2", ",", 1, {"1|00", "|10", "2|01", "error 168"}},
        {"line feeds kept are no line ends", "1\n2", ",", 0, {"1\n2|01", "error 168"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for each case before the file is opened; TearDown turns the switch on again.
        runtime::stripLFs(c.stripLFs);
        EXPECT_EQ(Fields(Write("fields.txt", c.text), c.delimiter), c.fields);
    }
}

TEST_F(FileFunctions, FieldsRunAcrossTheReadBlocks) {
    // Lines of 10 characters: their ends fall on every position of the 256-byte blocks.
    std::string text;
    // Four letters, a tab, four digits, a carriage return and a line feed make 11 bytes. As 11 and
    // 256 have no common factor, 256 such lines put a line end at each offset of a block; 300
    // lines, 3300 bytes, cover them all.
    for (int i = 0; i < 300; ++i) text += "row" + std::string(1, char('a' + i % 26)) + "\t" + std::to_string(1000 + i) + "\r\n";
    const int32_t f = runtime::fileOpen(FileCallP(Write("blocks.txt", text)), FileCallP(""));
    unsigned char field[256];
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        // Data must remain before each line. Were the end reported early, a loop that tests
        // fileEndOfFile first would lose the last lines.
        ASSERT_EQ(runtime::fileEndOfFile(f), 0);
        EXPECT_EQ(Text(runtime::fileRead(field, f, FileCallP(""))), "row" + std::string(1, char('a' + i % 26)));
        EXPECT_EQ(Text(runtime::fileRead(field, f, FileCallP(""))), std::to_string(1000 + i));
        EXPECT_EQ(runtime::fileGetDelimiter(0), 1);
    }
    // The end is reported as soon as the last line end has been read, without a further read that
    // comes back empty.
    EXPECT_EQ(runtime::fileEndOfFile(f), 1);
    runtime::fileRewind(f);
    EXPECT_EQ(Text(runtime::fileRead(field, f, FileCallP(""))), "rowa") << "read again from the start";
    EXPECT_TRUE(sErrors.empty());
}

TEST_F(FileFunctions, WritesAppendAndAreOnTheDiskAtOnce) {
    const std::string path = Write("out.txt", "old contents that fileNew replaces");
    const int32_t f = runtime::fileNew(FileCallP(path), FileCallP(""));
    ASSERT_NE(f, 0);
    EXPECT_EQ(Contents(path), "") << "emptied";
    // An empty delimiter writes a tab. The last argument chooses what follows the text: 0 the
    // delimiter, 1 a carriage return and a line feed.
    runtime::fileWrite(f, FileCallP("Level"), FileCallP(""), 0);
    runtime::fileWrite(f, FileCallP("12.5"), FileCallP(","), 0);
    runtime::fileWrite(f, FileCallP(""), FileCallP(","), 1);   // the line end wins over the delimiter
    EXPECT_EQ(Contents(path), "Level\t12.5,\r\n") << "before the file is closed";
    unsigned char field[256];
    // Rewinding and reading move the position to the front of the file, so the next write shows
    // that writing goes to the end wherever reading stopped.
    runtime::fileRewind(f);
    EXPECT_EQ(Text(runtime::fileRead(field, f, FileCallP(""))), "Level");
    runtime::fileWrite(f, FileCallP("end"), FileCallP(""), 1);
    EXPECT_EQ(Contents(path), "Level\t12.5,\r\nend\r\n") << "a write after a read still appends";
    EXPECT_EQ(runtime::fileOpen(FileCallP(path), FileCallP("")), f) << "a file open already keeps its reference";
    // The same file under another spelling of its path: the open file has to be recognised by more
    // than comparing the two texts.
    const std::string sameFile = temp_.Path("./out.txt");
    EXPECT_EQ(runtime::fileOpen(FileCallP(sameFile), FileCallP("")), f) << "also by another name";
    EXPECT_EQ(runtime::FileIsOpen(FileCallP(sameFile)), 1);
    EXPECT_EQ(runtime::FileIsOpen(FileCallP(path)), 1);
    // One close is enough after one fileNew and two calls of fileOpen: opening a file again does
    // not count up.
    runtime::fileClose(f);
    EXPECT_EQ(runtime::FileIsOpen(FileCallP(path)), 0);
    EXPECT_TRUE(sErrors.empty());
}

TEST_F(FileFunctions, TheTwoHundredAndFirstOpenFileIsError45AndEmptiesNothing) {
    std::vector<int32_t> refs;
    for (int i = 0; i < kOpenFileEntries; ++i) {
        // Each file needs a name of its own, since opening the same file again would return the
        // reference it has and take no new entry.
        refs.push_back(runtime::fileNew(FileCallP(temp_.Path("f" + std::to_string(i) + ".txt")), FileCallP("")));
        ASSERT_NE(refs.back(), 0) << i;
    }
    EXPECT_TRUE(sErrors.empty());
    const std::string kept = Write("kept.txt", "keep me");
    // With the table full, the free entry has to be looked for before the file is emptied; in the
    // other order "keep me" would be lost although the call fails.
    EXPECT_EQ(runtime::fileNew(FileCallP(kept), FileCallP("")), 0);
    EXPECT_EQ(runtime::fileOpen(FileCallP(kept), FileCallP("")), 0);
    EXPECT_EQ(sErrors, (std::vector<int32_t>{45, 45}));
    EXPECT_EQ(Contents(kept), "keep me");
    runtime::fileClose(refs[7]);
    EXPECT_NE(runtime::fileOpen(FileCallP(kept), FileCallP("")), 0) << "a closed entry is free again";
}

TEST_F(FileFunctions, FilesThatAreNotOpenGiveEachFunctionsError) {
    // A reference that was good once, so the cases below cover a closed file besides 0, a negative
    // number and one beyond the table.
    const int32_t f = runtime::fileNew(FileCallP(temp_.Path("closed.txt")), FileCallP(""));
    runtime::fileClose(f);
    unsigned char field[256];
    struct Case {
        const char* what;
        std::function<void(int32_t)> call;
        int32_t error;
    };
    const Case cases[] = {
        {"fileRead", [&](int32_t r) { runtime::fileRead(field, r, FileCallP("")); }, 46},
        {"fileWrite", [](int32_t r) { runtime::fileWrite(r, FileCallP("x"), FileCallP(""), 0); }, 47},
        {"fileRewind", [](int32_t r) { runtime::fileRewind(r); }, 48},
        {"fileClose", [](int32_t r) { runtime::fileClose(r); }, 49},
        {"fileEndOfFile", [](int32_t r) { runtime::fileEndOfFile(r); }, 50},
    };
    for (const Case& c : cases)
        for (int32_t ref : {0, f, -1, 999}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(ref));
            sErrors.clear();
            c.call(ref);
            // Exactly one error for each call, and the number tells which function was called.
            EXPECT_EQ(sErrors, std::vector<int32_t>{c.error});
        }
    // Filled beforehand with a length of 5, so that an empty result proves that the function wrote
    // the length itself.
    unsigned char path[256] = {5, 'x'};
    EXPECT_EQ(Text(runtime::FileGetPathName(path, f)), "");
    EXPECT_EQ(runtime::fileOpen(FileCallP(temp_.Path("missing.txt")), FileCallP("")), 0) << "no error, no file";
    EXPECT_EQ(runtime::fileOpen(FileCallP(temp_.Path()), FileCallP("")), 0) << "a folder is no text file";
}

TEST_F(FileFunctions, LocalNamesLieInTheModelsFolder) {
    ModelIn model(temp_.Path());
    // TearDown undoes this with ResetModelDocuments, so other tests run without this model.
    SetModelDocuments(model);
    const int32_t f = runtime::fileNew(FileCallP("local.txt"), FileCallP(""));
    ASSERT_NE(f, 0);
    unsigned char path[256];
    EXPECT_EQ(Text(runtime::FileGetPathName(path, f)), temp_.Path("local.txt"));
    runtime::fileClose(f);
    EXPECT_EQ(runtime::FileExists(FileCallP("local.txt")), 1);
    EXPECT_EQ(runtime::FileExists(FileCallP(temp_.Path("local.txt"))), 1) << "a full path as it is";
    EXPECT_EQ(runtime::FileExists(FileCallP("other.txt")), 0);
    EXPECT_EQ(runtime::FileExists(FileCallP("")), 0);

    EXPECT_EQ(runtime::CreateFolder(FileCallP("made")), 0);
    struct stat st{};
    EXPECT_TRUE(stat(temp_.Path("made").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    EXPECT_EQ(runtime::CreateFolder(FileCallP("made")), 1) << "it exists";
    // The parents "no" and "such" do not exist, and the call fails instead of making them.
    EXPECT_EQ(runtime::CreateFolder(FileCallP(temp_.Path("no/such/place"))), 1);

    struct Strip {
        std::string path, result;
    };
    // The folder is taken off when the file lies directly in the model's folder. A file in a
    // folder below it keeps its full path, as the bare name would point to another place.
    const Strip strips[] = {{temp_.Path("data.txt"), "data.txt"},
                            {temp_.Path("made/data.txt"), temp_.Path("made/data.txt")},
                            {"/elsewhere/data.txt", "/elsewhere/data.txt"},
                            {"data.txt", "data.txt"}};
    for (const Strip& s : strips) EXPECT_EQ(Text(runtime::StripPathIfLocal(path, FileCallP(s.path))), s.result) << s.path;

    runtime::FileDelete(FileCallP("local.txt"));
    EXPECT_TRUE(sErrors.empty());
    EXPECT_EQ(runtime::FileExists(FileCallP("local.txt")), 0);
    runtime::FileDelete(FileCallP("local.txt"));
    EXPECT_EQ(sErrors, std::vector<int32_t>{137}) << "nothing to delete";
}

// No model is set here, so there is no folder to compare with and even a full path comes back
// unchanged.
TEST_F(FileFunctions, WithoutAModelFileNothingIsStripped) {
    unsigned char path[256];
    const std::string full = temp_.Path("data.txt");
    EXPECT_EQ(Text(runtime::StripPathIfLocal(path, FileCallP(full))), full);
}

// A library (an open resource file) is a document of the program: block code neither
// empties it with fileNew nor deletes it; closed, it is a file like any other.
TEST_F(FileFunctions, AnOpenResourceFileIsRefusedToFileNewAndFileDelete) {
    const std::string library = temp_.Path("Blocks.lik");
    ASSERT_EQ(CreateResFileAtPath(library), noErr);
    // The bytes before the library is opened are the measure for "left whole"; they must not be
    // empty, or an emptied file would pass as well.
    const std::string bytes = Contents(library);
    ASSERT_FALSE(bytes.empty());
    const int16_t refNum = OpenResFileAtPath(library, 3);
    ASSERT_GT(refNum, 0);
    const std::string sameFile = temp_.Path("./Blocks.lik");
    // Both spellings of the path must be refused, so the check cannot rest on the text of the
    // name.
    for (const std::string& name : {library, sameFile}) {
        SCOPED_TRACE(name);
        sErrors.clear();
        EXPECT_EQ(runtime::fileNew(FileCallP(name), FileCallP("")), 0);
        runtime::FileDelete(FileCallP(name));
        // One error from fileNew and one from FileDelete.
        EXPECT_EQ(sErrors, (std::vector<int32_t>{runtime::kErrOpenDocument, runtime::kErrOpenDocument}));
        EXPECT_EQ(Contents(library), bytes) << "left whole";
    }
    CloseResFile(refNum);
    sErrors.clear();
    const int32_t f = runtime::fileNew(FileCallP(library), FileCallP(""));
    EXPECT_NE(f, 0);
    EXPECT_EQ(Contents(library), "");
    EXPECT_TRUE(sErrors.empty());
}

}  // namespace
