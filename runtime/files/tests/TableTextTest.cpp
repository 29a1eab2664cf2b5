// Tables of reals and of strings to and from delimited text: where reading stops, what a
// field becomes (quotes, blanks, letters, commas), a ragged last line, and the numbers,
// NoValue and line ends written.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "blockcall/OpenFiles.h"
#include "blockcall/RuntimeErrorHook.h"
#include "runtime/files/TableText.h"
#include "testsupport/TempPath.h"

namespace {

// Passes small tables through Import, ImportText, Export and ExportText and checks the cells, the
// bytes of the file and the returned counts. Each call gets the bytes of one row and of the whole
// array, and from these the functions work out how many rows and columns there are. Cells are
// filled with a marker beforehand, so a test can tell a cell that was stored from one that was
// passed over. Errors are collected as number and text in sTableErrors, and TearDown checks that
// no file was left open.
std::vector<std::string> sTableErrors;

// Holds 255 characters at most, after a length byte; the pointer it converts to is good as long as
// the object lives.
struct TableP {
    explicit TableP(const std::string& s) {
        bytes[0] = static_cast<unsigned char>(s.size());
        std::memcpy(bytes + 1, s.data(), s.size());
    }
    operator const unsigned char*() const { return bytes; }
    unsigned char bytes[256] = {};
};

std::string TableFileContents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A value that no case imports, so finding it in a cell means that nothing was stored there.
constexpr double kUntouched = -99.0;

// A cell shown as text: NoValue as "-", an untouched cell as "."; others in %g.
std::string Shown(double v) {
    // NoValue is a NaN, which is unequal even to itself, so it has to be found with isnan and not
    // with ==.
    if (std::isnan(v)) return "-";
    if (v == kUntouched) return ".";
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

class TableText : public testing::Test {
protected:
    void SetUp() override {
        sTableErrors.clear();
        // A handler may be given no text; the entry is then the number alone.
        old_ = runtime::SetRuntimeErrorHandler(
            [](int32_t n, const char* text) { sTableErrors.push_back(std::to_string(n) + (text ? std::string(" ") + text : "")); });
    }
    void TearDown() override {
        runtime::SetRuntimeErrorHandler(old_);
        // A refNum of 0 marks a free entry. The files are checked here and not closed, since these
        // functions open and close a file within one call.
        for (const OpenFileEntry& e : gOpenFiles) EXPECT_EQ(e.refNum, 0) << "every function closes its file";
    }
    std::string Write(const std::string& text) {
        std::ofstream(path_, std::ios::binary) << text;
        return path_;
    }
    // Imports `text` into a rows x columns array of reals; answers the result and the cells
    // row by row, separated by spaces, rows by '/'.
    std::string ImportReals(const std::string& text, int rows, int columns, const char* delimiter = "") {
        std::vector<double> cells(rows * columns, kUntouched);
        // A real takes 8 bytes, so a row has columns * 8 bytes and the array rows times that; for
        // 2 x 3 these are 24 and 48.
        const int32_t result = runtime::Import(TableP(Write(text)), TableP(""), TableP(delimiter), 0, 6, columns * 8,
                                               rows * columns * 8, cells.data());
        std::string shown = std::to_string(result) + ":";
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) shown += " " + Shown(cells[r * columns + c]);
            if (r + 1 < rows) shown += " /";
        }
        return shown;
    }

    runtime::RuntimeErrorHandler old_ = nullptr;
    testsupport::TempFolder temp_{"tabletext"};
    // Built from temp_, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    const std::string path_ = temp_.Path("table.txt");
};

TEST_F(TableText, ImportOfRealsFollowsTheFieldsAndStopsAtTheArraysLastRow) {
    struct Case {
        const char* what;
        std::string text;
        int rows, columns;
        const char* delimiter;
        const char* cells;   // result: cells
    };
    // The number before the colon is the count that Import returns. A blank field is stored as
    // NoValue, but the cells after the end of a short line are left as they were: "4" as the last
    // line of three columns gives "4 . .". An empty file still counts as 1 line and stores
    // nothing. Of 300 sevens the first 255 make the number, 7.77778e+254, and the rest is dropped,
    // so the 1 after the tab still lands in the second column.
    const Case cases[] = {
        {"two lines into 2 x 2", "1\t2\t3\r\n4\t5\t6\r\n", 2, 2, "", "2: 1 2 / 4 5"},
        {"the same into 1 x 3 stops at the last row", "1\t2\t3\r\n4\t5\t6\r\n", 1, 3, "", "1: 1 2 3"},
        {"a ragged last line without its end", "1\t2\t3\r\n4", 3, 3, "", "2: 1 2 3 / 4 . . / . . ."},
        {"blank fields are NoValue", "1\t\t3\r\n\t\t\r\n", 2, 3, "", "2: 1 - 3 / - - -"},
        {"quotes are characters: a quoted number is NoValue", "\"12\"\t\"a b\"\t7\r\n", 1, 3, "", "1: - - 7"},
        {"letters are NoValue, a comma is a decimal point", "abc\t1,5\t1e3\r\n", 1, 3, "", "1: - 1.5 1000"},
        {"a digit before the first letter counts", "12abc\tx12\t-.5\r\n", 1, 3, "", "1: 12 - -0.5"},
        {"commas as delimiters", "1,2\r\n3,4\r\n", 2, 2, ",", "2: 1 2 / 3 4"},
        {"line ends without line feeds", "1\t2\r3\t4\r", 2, 2, "", "2: 1 2 / 3 4"},
        {"line feeds end lines", "1\t2\n3\t4\n", 3, 2, "", "2: 1 2 / 3 4 / . ."},
        {"mixed line ends", "1\t2\r\n3\t4\n5\t6\r", 3, 2, "", "3: 1 2 / 3 4 / 5 6"},
        {"fields beyond the columns are dropped", "1\t2\t3\r\n", 1, 2, "", "1: 1 2"},
        {"an empty file stores nothing", "", 2, 1, "", "1: . / ."},
        {"a field of 300 characters keeps its first 255", std::string(300, '7') + "\t1\r\n", 1, 2, "", "1: 7.77778e+254 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ImportReals(c.text, c.rows, c.columns, c.delimiter), c.cells);
    }
    EXPECT_TRUE(sTableErrors.empty());
}

TEST_F(TableText, ImportOfTextCutsFieldsToTheElementAndCountsEveryLine) {
    Write("alpha\t\"quoted text\"\r\n\tbeta\r\nthird\r\nfourth\r\nfifth has a much longer text than fits");
    // A length byte and 31 characters, so 32 bytes for each element.
    struct Str31 {
        unsigned char bytes[32];
    };
    std::vector<Str31> cells(2 * 2);
    // Each cell starts as "?", so the blank field must be stored as an empty string to pass.
    for (Str31& s : cells) std::memcpy(s.bytes, "\x01?", 2);
    // Rows of 64 bytes in 128 bytes make 2 x 2 elements. The lines beyond the second row are
    // counted but not stored, whereas Import stops counting at the last row.
    const int32_t lines = runtime::ImportText(TableP(path_), TableP(""), TableP(""), 0, 9, 64, 128, cells.data());
    EXPECT_EQ(lines, 5) << "every line of the file";
    auto text = [&](int i) { return std::string(reinterpret_cast<const char*>(cells[i].bytes + 1), cells[i].bytes[0]); };
    EXPECT_EQ(text(0), "alpha");
    EXPECT_EQ(text(1), "\"quoted text\"") << "quotes are kept";
    EXPECT_EQ(text(2), "") << "a blank field";
    EXPECT_EQ(text(3), "beta");

    std::vector<Str31> one(1);
    EXPECT_EQ(runtime::ImportText(TableP(path_), TableP(""), TableP(""), 0, 9, 32, 32, one.data()), 5);
    Write(std::string(40, 'w'));
    EXPECT_EQ(runtime::ImportText(TableP(path_), TableP(""), TableP(""), 0, 9, 32, 32, one.data()), 1);
    EXPECT_EQ(one[0].bytes[0], 31) << "cut to 31 characters";

    // The second text ends one line with a carriage return and a line feed and the other with a
    // line feed alone; both texts must give the same four cells.
    for (const char* lineFeedText : {"alpha\tbeta\ngamma\tdelta\n", "alpha\tbeta\r\ngamma\tdelta\n"}) {
        SCOPED_TRACE(lineFeedText);
        Write(lineFeedText);
        EXPECT_EQ(runtime::ImportText(TableP(path_), TableP(""), TableP(""), 0, 9, 64, 128, cells.data()), 2);
        EXPECT_EQ(text(0) + " " + text(1) + " / " + text(2) + " " + text(3), "alpha beta / gamma delta");
    }
    EXPECT_TRUE(sTableErrors.empty());
}

TEST_F(TableText, ExportWritesFifteenDigitsAndNoValueAsAnEmptyField) {
    // These bits form a NaN, as in the cells that Import leaves for a blank field.
    const double noValue = std::bit_cast<double>(0xFFFF000000000067ull);
    std::vector<double> cells = {-0.5, 1.0 / 3.0, 2.0, noValue, 1e20, 7.0, 8.0, 9.0, 10.0};
    // 24 bytes hold 3 reals and 72 bytes hold 3 rows, so the 5 rows asked for are cut to 3. Two of
    // the three columns are written, which leaves out 2, 7 and 10.
    EXPECT_EQ(runtime::Export(TableP(path_), TableP(""), TableP(""), 0, 6, 24, 72, cells.data(), 5, 2), 3)
        << "rows cut to the array's, columns as asked";
    EXPECT_EQ(TableFileContents(path_), "-0.5\t0.333333333333333\r\n\t1e+20\r\n8\t9\r\n");
    // Here the columns are cut: 9 are asked for and the row has 3.
    EXPECT_EQ(runtime::Export(TableP(path_), TableP(""), TableP(","), 0, 6, 24, 72, cells.data(), 1, 9), 1);
    EXPECT_EQ(TableFileContents(path_), "-0.5,0.333333333333333,2\r\n") << "the file is replaced";

    struct Str15 {
        unsigned char bytes[16];
    };
    std::vector<Str15> texts(2);
    // Six bytes: the length 5 and the characters a, space, quote, b, quote. The literal is split
    // because the letter a would otherwise be read as part of the hexadecimal escape.
    std::memcpy(texts[0].bytes, "\x05" "a \"b\"", 6);
    std::memcpy(texts[1].bytes, "\x00", 1);
    EXPECT_EQ(runtime::ExportText(TableP(path_), TableP(""), TableP(""), 0, 8, 16, 32, texts.data(), 2, 1), 2);
    // Quotes are written as they are, without doubling, and the empty string still gets its line
    // end.
    EXPECT_EQ(TableFileContents(path_), "a \"b\"\r\n\r\n");
    EXPECT_TRUE(sTableErrors.empty());
}

TEST_F(TableText, AnArrayWithoutStorageIsAnErrorAndAMissingFileIsZero) {
    // An array without storage comes as a null pointer with a size of 0; the functions report it
    // by name and return 0.
    EXPECT_EQ(runtime::Import(TableP(path_), TableP(""), TableP(""), 3, 6, 16, 0, nullptr), 0);
    EXPECT_EQ(runtime::ExportText(TableP(path_), TableP(""), TableP(""), 3, 7, 256, 0, nullptr, 1, 1), 0);
    // Compared before the calls for missing paths below, so the list speaks of these two calls
    // alone.
    EXPECT_EQ(sTableErrors, (std::vector<std::string>{"0 Calling Import with an unallocated dynamic array",
                                                  "0 Calling ExportText with an unallocated dynamic array"}));
    double cell = kUntouched;
    EXPECT_EQ(runtime::Import(TableP(temp_.Path("missing.txt")), TableP(""), TableP(""), 0, 6, 8, 8, &cell), 0);
    EXPECT_EQ(runtime::Export(TableP(temp_.Path("no/folder/out.txt")), TableP(""), TableP(""), 0, 6, 8, 8, &cell, 1, 1), 0);
    EXPECT_EQ(cell, kUntouched);
}

}  // namespace
