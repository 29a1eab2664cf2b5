// Block code's database functions against the SQLite ODBC driver, configured in the
// test's own folder: connections, statements built by the functions, result sets read
// into string arrays, diagnostics in message boxes, and argument errors.
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "blockcall/RuntimeErrorHook.h"
#include "devtools/driver/tests/ProgramPrototypes.h"
#include "blockcall/BlockMessages.h"
#include "devtools/compiler/Prototypes.h"
#include "devtools/driver/tests/RunBlock.h"
#include "model/blocks/ErrorReporter.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "shell/ResourceSwap.h"
#include "testsupport/ProgramResources.h"
#include "runtime/odbc/OdbcFunctions.h"
#include "runtime/odbc/OdbcLibrary.h"
#include "runtime/odbc/OdbcMessages.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/AlertLog.h"

namespace {

using vorl::test::kFirstStatic;
using vorl::test::RunBlock;


// A Pascal string that lives as long as the test.
struct P {
    // The first byte holds the length, so "Stock" becomes 5 followed by its five letters. One byte
    // counts to 255, so longer texts must not be passed.
    explicit P(const std::string& s) : bytes(1, static_cast<unsigned char>(s.size())) {
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    // The pointer is valid only while the P exists. A temporary in an argument list lasts until
    // the call has returned, which is enough for the calls here.
    operator const unsigned char*() const { return bytes.data(); }
    std::vector<unsigned char> bytes;
};

// A fixed string array of `count` elements of `size` bytes (256, 16 or 32).
struct StrArray {
    // Zero filling makes every element an empty Pascal string, since its length byte is 0.
    StrArray(int16_t t, int32_t size, int32_t count) : type(t), elementSize(size), data(size * count, 0) {}
    // Element i starts at i * elementSize with its length byte, so the text may have at most
    // elementSize - 1 characters; nothing checks this. Bytes of a longer earlier text stay behind
    // the new one, but Get stops at the length byte.
    void Set(int32_t i, const std::string& s) {
        data[i * elementSize] = static_cast<unsigned char>(s.size());
        std::memcpy(&data[i * elementSize + 1], s.data(), s.size());
    }
    std::string Get(int32_t i) const {
        return std::string(reinterpret_cast<const char*>(&data[i * elementSize + 1]), data[i * elementSize]);
    }
    int16_t type;
    int32_t elementSize;
    std::vector<unsigned char> data;
};
// Spreads one array over the five arguments the database functions take for it. The fourth is the
// size of the whole data in bytes, not the number of elements: three elements of 16 bytes give 48.
// The argument is evaluated several times, so it should be a plain variable.
#define ARR(a) int16_t{0}, (a).type, (a).elementSize, static_cast<int32_t>((a).data.size()), (a).data.data()

// Shared by the handler and the tests, because the handler is a plain function with no object to
// write into. The Odbc fixture empties it before each of its tests.
std::vector<int32_t> gErrors;
void Record(int32_t number, const char*) { gErrors.push_back(number); }

// The driver and one data source, "Stock", in the test program's own folder; the tests
// use tables of their own in its database.
class OdbcSetup : public testing::Environment {
public:
    // GoogleTest runs this before the first test, so the configuration is in place when the first
    // connection is made.
    void SetUp() override {
        folder_ = std::make_unique<testsupport::TempFolder>("odbc");
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before anything reads it.
        std::ofstream(folder_->Path() + "/odbcinst.ini")
            << "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
        // Gone names a database file that is never made, and NoCreat=1 keeps the driver from
        // creating it, so connecting to it fails instead of leaving an empty database.
        std::ofstream(folder_->Path() + "/odbc.ini")
            << "[Stock]\nDriver=SQLite3\nSyncPragma=off\nDatabase=" << folder_->Path() << "/stock.db\n"
            << "[Gone]\nDriver=SQLite3\nNoCreat=1\nDatabase=" << folder_->Path() << "/gone.db\n";
        // ODBCSYSINI names the folder that holds odbcinst.ini, while ODBCINI names the data source
        // file itself. The final 1 overwrites values already in the environment, so the machine's
        // own settings do not reach the tests.
        setenv("ODBCSYSINI", folder_->Path().c_str(), 1);
        setenv("ODBCINI", (folder_->Path() + "/odbc.ini").c_str(), 1);
    }
    void TearDown() override {
        // The ODBC environment goes first, while the folder with the database and the
        // configuration still exists.
        runtime::FreeSQLEnvironment();
        folder_.reset();
    }

private:
    std::unique_ptr<testsupport::TempFolder> folder_;
};
// The variable exists only so that the registration runs during static initialization, before the
// tests start. GoogleTest owns the object and deletes it.
const testing::Environment* const kOdbcSetup = testing::AddGlobalTestEnvironment(new OdbcSetup);

// Calls the runtime functions directly, without a compiled block. Argument errors end up in
// gErrors and message boxes in the alert log; both start empty for each test, so a test can
// compare their full contents.
class Odbc : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(prototypes_.Open());
        dialogs::ClearAlertLog();
        gErrors.clear();
        previous_ = runtime::SetRuntimeErrorHandler(Record);
    }
    void TearDown() override {
        runtime::SetRuntimeErrorHandler(previous_);
        // The switch is global and one test turns it off, so it is put back on for the tests that
        // follow.
        runtime::ODBCSuccessInfo(1);
        prototypes_.Close();
    }
    // A GoogleTest ASSERT can only be used in a function that returns void, so a failed connection
    // is reported here and the test goes on with the id it got.
    int32_t Connect() {
        const int32_t db = runtime::ODBCConnect(P("Stock"), P(""), P(""));
        EXPECT_GT(db, 0);
        return db;
    }
    // For statements whose outcome is not looked at: the id goes straight back to be freed, and
    // the result is not checked. A failure would show up only as a message box or in what a later
    // query finds.
    void Run(int32_t db, const std::string& sql) {
        runtime::ODBCFreeStatement(runtime::ODBCExecuteQuery(db, P(sql)));
    }
    // The texts of the message boxes shown, title and text.
    static std::vector<std::string> Boxes() {
        // Items 1 and 2 are the title and the text, because ShowOdbcMessage pushes the OK button
        // first as item 0. Changing the order there breaks this.
        std::vector<std::string> out;
        for (const auto& shown : dialogs::AlertLog())
            out.push_back(shown.alert.items.at(1).text + " | " + shown.alert.items.at(2).text);
        return out;
    }

    vorl::test::ProgramPrototypes prototypes_;
    runtime::RuntimeErrorHandler previous_ = nullptr;
};

// A compiled block placed on a worksheet, so that its dynamic arrays live in the block.
class OdbcBlock : public testsupport::ProgramResourcesFirst, public blocktest::BlockFixture {
protected:
    // The prototype table is a global, so the former one is kept for TearDown and a fresh one is
    // loaded before the test body compiles its block.
    void SetUp() override {
        ASSERT_GT(program, 0);
        InstallResourceSwap();
        saved_ = vorl::gPrototypeTable;
        vorl::gPrototypeTable = vorl::LoadPrototypeTable();
        ASSERT_NE(vorl::gPrototypeTable, nullptr);
        BlockFixture::SetUp();
        dialogs::ClearAlertLog();
    }
    void TearDown() override {
        // The block is disposed while the fixture it was placed in still stands. The prototype
        // table goes last, and the former one takes its place.
        if (block_ != nullptr) block_->Dispose();
        machine::SetErrorReporter(nullptr);
        BlockFixture::TearDown();
        if (vorl::gPrototypeTable) DisposeHandle(vorl::gPrototypeTable);
        vorl::gPrototypeTable = saved_;
    }
    // Wraps the compiled code in a block type, adds and reads that type, and puts one block of it
    // on the worksheet. This name hides the base class's Place, which is why the call further down
    // is qualified.
    void Place(RunBlock& compiled) {
        blocktest::BlockTypeDescription s;
        s.name = "Stockist";
        s.variables = compiled.block.numDataHandles;
        // The compiled data size includes the part before the first static, and the block type
        // wants only the statics.
        s.staticSize = compiled.block.dataSize - kFirstStatic;
        // The handle is dereferenced once and its bytes are copied at once, so the raw pointer is
        // not kept.
        const auto* p = reinterpret_cast<const uint8_t*>(*compiled.block.code);
        s.code.assign(p, p + GetHandleSize(compiled.block.code));
        AddType(s);
        Read();
        block_ = BlockFixture::Place("Stockist");
        BindJumpTables();
        InstallRuntimeErrorReporting();
    }
    // Offsets count from the first static, as in the table at the head of the test.
    int32_t Long(int32_t offset) const { return At<int32_t>(block_->BlockContext(), kFirstStatic + offset); }
    std::string String(int32_t offset) const {
        const Ptr p = block_->BlockContext() + kFirstStatic + offset;
        // The length byte is read as unsigned, since a plain char could make a length above 127
        // negative.
        return std::string(p + 1, static_cast<uint8_t>(p[0]));
    }

    Handle saved_ = nullptr;
    CBlock* block_ = nullptr;
};

// The first handler creates, fills and updates the table and then disconnects; the second reads
// everything through a new connection, so the rows must have reached the database. The arrays get
// their size before they are bound, because the fetch writes into them.
TEST_F(OdbcBlock, WritesAThousandRowsCountsThemAndReadsThemBackInTheNextRun) {
    // Statics after the three dynamic arrays' pairs: db 24, i 28, made 32, count 36,
    // fetched 40, tables 44, columns 48, set 52, st 56, then the strings: last id 60,
    // last label 316, label 3 572, table 828, columns 1084.
    RunBlock compiled("INTEGER db, i, made, count, fetched, tables, columns, set, st;\r"
                      "STRING lastId, lastLabel, third, table, names2;\r"
                      "STRING names[2], types[2], row[2], keys[2], news[2], ids[], labels[], found[];\r"
                      "on initsim {\r"
                      "  db = ODBCConnect(\"Stock\", \"\", \"\");\r"
                      "  names[0] = \"id\"; names[1] = \"label\"; types[0] = \"INTEGER\"; types[1] = \"TEXT\";\r"
                      "  made = ODBCCreateTable(db, \"parts\", names, types);\r"
                      "  for (i = 0; i < 1000; i++) {\r"
                      "    row[0] = i; row[1] = \"part \" + i;\r"
                      "    ODBCInsertRow(db, \"parts\", names, row);\r"
                      "  }\r"
                      "  count = ODBCCountRows(db, \"parts\", \"\", \"\");\r"
                      "  keys[0] = \"3\"; keys[1] = \"4\"; news[0] = \"three\"; news[1] = \"four\";\r"
                      "  set = ODBCSetRows(db, \"parts\", \"label\", \"id\", news, keys);\r"
                      "  ODBCDisconnect(db);\r"
                      "}\r"
                      "on simulate {\r"
                      "  MakeArray(ids, 1000); MakeArray(labels, 1000); MakeArray(found, 10);\r"
                      "  db = ODBCConnect(\"Stock\", \"\", \"\");\r"
                      "  st = ODBCExecuteQuery(db, \"SELECT id, label FROM parts ORDER BY id\");\r"
                      "  ODBCBindColumn(st, 1, ids); ODBCBindColumn(st, 2, labels);\r"
                      "  fetched = ODBCFetchRows(st);\r"
                      "  ODBCFreeStatement(st);\r"
                      "  lastId = ids[999]; lastLabel = labels[998]; third = labels[3];\r"
                      "  st = ODBCTables(db); ODBCBindColumn(st, 3, found); tables = ODBCFetchRows(st);\r"
                      "  ODBCFreeStatement(st); table = found[0];\r"
                      "  st = ODBCColumns2(db, \"\", \"\", \"parts\", \"\"); ODBCBindColumn(st, 4, row);\r"
                      "  columns = ODBCFetchRows(st); ODBCFreeStatement(st); names2 = row[0] + \",\" + row[1];\r"
                      "  ODBCDisconnect(db);\r"
                      "}\r");
    // Stops here with the compiler's message, since a block that did not compile cannot be placed.
    ASSERT_EQ(compiled.errors, 0) << compiled.error.message;
    Place(compiled);
    EXPECT_FALSE(block_->CallMod(INITSIM, false, true));
    EXPECT_EQ(Long(32), 1);
    EXPECT_EQ(Long(36), 1000);
    EXPECT_EQ(Long(52), 1);
    EXPECT_FALSE(block_->CallMod(SIMULATE, false, true));
    EXPECT_EQ(Long(40), 1000);
    // The nine integers take 4 bytes each from 24, so the strings start at 24 + 36 = 60 and follow
    // each other 256 bytes apart: 316, 572, 828, 1084. A static added in front of any of them
    // moves all offsets after it.
    EXPECT_EQ(String(60), "999");
    EXPECT_EQ(String(316), "part 998");
    // Row 3 was inserted as "part 3", so this text proves that the update by key took effect.
    EXPECT_EQ(String(572), "three");
    // The count is 1 only while parts is the sole table in the shared database. The tests that
    // create fives and t therefore have to run after this one, as they do in the order of
    // definition.
    EXPECT_EQ(Long(44), 1);
    EXPECT_EQ(String(828), "parts");
    EXPECT_EQ(Long(48), 2);
    EXPECT_EQ(String(1084), "id,label");
    // Any box would count, a truncation notice too: 1000 rows fit the 1000 elements of ids and
    // labels exactly.
    EXPECT_TRUE(dialogs::AlertLog().empty()) << testsupport::LastAlertText();
}

TEST_F(Odbc, DriverFailuresAreShownAndTheCodeGoesOn) {
    const int32_t db = Connect();
    // A statement the driver rejects gives the id 0 and one message box, and the connection stays
    // usable.
    EXPECT_EQ(runtime::ODBCExecuteQuery(db, P("SELEKT nothing")), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this checks how the text
    // begins.
    EXPECT_EQ(Boxes()[0].rfind("SQL_ERROR results | SQL Error State:", 0), 0u) << Boxes()[0];
    EXPECT_NE(Boxes()[0].find("syntax error"), std::string::npos) << Boxes()[0];
    EXPECT_EQ(dialogs::AlertLog()[0].alert.kind, dialogs::AlertKind::kCaution);

    dialogs::ClearAlertLog();
    EXPECT_EQ(runtime::ODBCConnect(P("NoSuchSource"), P(""), P("")), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("IM002"), std::string::npos) << Boxes()[0];   // no such data source

    // A database file that is not there, and a driver connection that cannot be made, are
    // said as other failures are; a good one names its source.
    for (const char* connect : {"ODBCConnect", "ODBCDriverConnect"}) {
        SCOPED_TRACE(connect);
        dialogs::ClearAlertLog();
        // Index 4 tells the two names apart: "ODBCConnect" has C there and "ODBCDriverConnect" has
        // D.
        EXPECT_EQ(connect[4] == 'C' ? runtime::ODBCConnect(P("Gone"), P(""), P("")) : runtime::ODBCDriverConnect(P("DSN=Gone")), 0);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].rfind("SQL_ERROR results | SQL Error State:", 0), 0u) << Boxes()[0];
        // SQLite's "cannot open": its native code in decimal, as its documentation has it.
        EXPECT_NE(Boxes()[0].find("Native Error Code: 14, ODBC Error: "), std::string::npos) << Boxes()[0];
    }
    dialogs::ClearAlertLog();
    EXPECT_EQ(runtime::ODBCDriverConnect(P("DSN=NoSuchSource")), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("IM002"), std::string::npos) << Boxes()[0];
    const int32_t direct = runtime::ODBCDriverConnect(P("DSN=Stock"));
    EXPECT_GT(direct, 0);
    unsigned char name[256];
    runtime::ODBCConnectName(name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Stock");
    // Two connections to the same source are open here. Closing one, and closing it again in vain,
    // must leave the other to be closed normally below.
    EXPECT_EQ(runtime::ODBCDisconnect(direct), 1);
    EXPECT_EQ(runtime::ODBCDisconnect(direct), 0) << "an id is good once";
    EXPECT_EQ(runtime::ODBCDisconnect(db), 1);
    EXPECT_EQ(runtime::ODBCExecuteQuery(db, P("SELECT 1")), 0) << "a stale connection is no connection";
}

// Binds two arrays of different lengths and element sizes to one result and checks the returned
// count, the stored texts and the truncation notice.
TEST_F(Odbc, FetchedRowsGoWhereTheArraysHaveRoom) {
    const int32_t db = Connect();
    Run(db, "CREATE TABLE fives (n INTEGER)");
    for (int i = 1; i <= 5; ++i) Run(db, "INSERT INTO fives VALUES (" + std::to_string(i) + ")");
    struct Case {
        int shortRows, longRows;
        int32_t stored;
        // The five rows are measured against the longer array. With room for 3 and 10 all five are
        // fetched and the short array just keeps the first three without a notice; with 3 and 3
        // the fetch stores three and says so.
        const char* notice;   // the truncation notice, or "" when none
    } cases[] = {{3, 10, 5, ""}, {3, 3, 3, "Data Truncation | Number of rows in display truncated to 3"}};
    for (const Case& c : cases) {
        dialogs::ClearAlertLog();
        StrArray a(runtime::kTypeString15, 16, c.shortRows), b(runtime::kTypeString, 256, c.longRows);
        const int32_t st = runtime::ODBCExecuteQuery(db, P("SELECT n, n FROM fives ORDER BY n"));
        ASSERT_EQ(runtime::ODBCBindColumn(st, 1, ARR(a)), 1);
        ASSERT_EQ(runtime::ODBCBindColumn(st, 2, ARR(b)), 1);
        EXPECT_EQ(runtime::ODBCFetchRows(st), c.stored) << c.longRows;
        EXPECT_EQ(a.Get(2), "3");
        // The rows are numbered from 1 and the elements from 0, so the last stored element holds
        // the count itself: element 4 is "5" in the first case, element 2 is "3" in the second.
        EXPECT_EQ(b.Get(c.stored - 1), std::to_string(c.stored));
        const auto boxes = Boxes();
        EXPECT_EQ(boxes.empty() ? "" : boxes[0], c.notice);
        runtime::ODBCFreeStatement(st);
    }
    // Column numbers outside the result, and a statement id that names nothing.
    StrArray a(runtime::kTypeString, 256, 2);
    const int32_t st = runtime::ODBCExecuteQuery(db, P("SELECT n FROM fives"));
    EXPECT_EQ(runtime::ODBCNumResultCols(st), 1);
    // The result has one column and columns count from 1, so 2 lies past the end and 0 before the
    // start. Both calls fail, which leaves nothing bound for the fetch below.
    EXPECT_EQ(runtime::ODBCBindColumn(st, 2, ARR(a)), 0);
    EXPECT_EQ(runtime::ODBCBindColumn(st, 0, ARR(a)), 0);
    EXPECT_EQ(runtime::ODBCFetchRows(st), 0) << "nothing bound";
    EXPECT_EQ(runtime::ODBCBindColumn(st + 1000, 1, ARR(a)), 0);
    unsigned char text[256];
    runtime::ODBCColAttribute(text, st, 1, SQL_DESC_NAME);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "n");
    runtime::ODBCColAttribute(text, st, 1, SQL_DESC_TYPE);
    // Numeric attributes come back as decimal text too: SQL_INTEGER is 4, so the answer is "4".
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), std::to_string(SQL_INTEGER));
    runtime::ODBCFreeStatement(st);
    runtime::ODBCDisconnect(db);
}

TEST_F(Odbc, StatementsTheFunctionsBuild) {
    const int32_t db = Connect();
    Run(db, "CREATE TABLE \"t\" (n INTEGER, s TEXT)");
    // Values are parameters: quotes the caller wrote are taken off, NULL is no value, and
    // a value that looks like SQL stays a value.
    StrArray columns(runtime::kTypeString, 256, 2), values(runtime::kTypeString, 256, 2);
    columns.Set(0, "n");
    columns.Set(1, "s");
    // The first value loses its outer quotes and its doubled quote becomes one, giving O'Brien.
    // The second would end the value and drop the table if it were pasted into the statement.
    const char* rows[][2] = {{"1", "'O''Brien'"}, {"2", "x'); DROP TABLE t; --"}, {"3", "NULL"}};
    for (const auto& r : rows) {
        values.Set(0, r[0]);
        values.Set(1, r[1]);
        EXPECT_EQ(runtime::ODBCInsertRow(db, P("t"), ARR(columns), ARR(values)), 1) << r[1];
    }
    // An empty column and an empty condition count every row. Getting 3 also shows that the table
    // survived the second insert.
    EXPECT_EQ(runtime::ODBCCountRows(db, P("t"), P(""), P("")), 3);
    // Rows 2 and 3 meet the condition, but s has no value in row 3, which leaves one.
    EXPECT_EQ(runtime::ODBCCountRows(db, P("t"), P("s"), P("n > 1")), 1) << "COUNT(s) skips the NULL";
    // The condition is SQL text, unlike the inserted values, so the quote inside it has to be
    // doubled by the caller.
    EXPECT_EQ(runtime::ODBCCountRows(db, P("t"), P(""), P("s = 'O''Brien'")), 1);
    EXPECT_EQ(runtime::ODBCCountRows(db, P("t"), P(""), P("s LIKE 'x%DROP%'")), 1);

    // The array's texts are joined without separators.
    StrArray sql(runtime::kTypeString, 256, 3);
    // The space at the end is needed: the pieces become "SELECT s FROM t WHERE n=1".
    sql.Set(0, "SELECT s FROM t ");
    sql.Set(1, "WHERE n");
    sql.Set(2, "=1");
    const int32_t st = runtime::ODBCExecuteArray(db, ARR(sql));
    StrArray out(runtime::kTypeString31, 32, 2);
    runtime::ODBCBindColumn(st, 1, ARR(out));
    EXPECT_EQ(runtime::ODBCFetchRows(st), 1);
    EXPECT_EQ(out.Get(0), "O'Brien");
    runtime::ODBCFreeStatement(st);

    // A key that matches no row ends the update with 0.
    StrArray keys(runtime::kTypeString, 256, 1), news(runtime::kTypeString, 256, 1);
    keys.Set(0, "1");
    news.Set(0, "one");
    // Row 1 changes from O'Brien to "one", which the count on the next line confirms.
    EXPECT_EQ(runtime::ODBCSetRowsType(db, P("t"), P("s"), P("n"), ARR(news), ARR(keys), -5, 1), 1);
    EXPECT_EQ(runtime::ODBCCountRows(db, P("t"), P(""), P("s = 'one'")), 1);
    keys.Set(0, "99");
    EXPECT_EQ(runtime::ODBCSetRows(db, P("t"), P("s"), P("n"), ARR(news), ARR(keys)), 0);
    // The update without a match must be silent, not only return 0. The call to front() is
    // evaluated only when the check fails, and then there is a box to take.
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    runtime::ODBCDisconnect(db);
}

TEST_F(Odbc, ArgumentErrorsOfBlockCode) {
    const int32_t db = Connect();
    // Each array breaks one rule: wrongSize claims 31-character strings but has elements of 16
    // bytes instead of 32, reals is not a string type, and str15 is a string array of a kind that
    // ODBCExecuteArray does not take.
    StrArray good(runtime::kTypeString, 256, 1), wrongSize(runtime::kTypeString31, 16, 2),
        reals(6, 8, 2), str15(runtime::kTypeString15, 16, 1);
    const int32_t st = runtime::ODBCExecuteQuery(db, P("SELECT 1"));
    EXPECT_EQ(runtime::ODBCBindColumn(st, 1, ARR(reals)), 0);
    EXPECT_EQ(runtime::ODBCBindColumn(st, 1, ARR(wrongSize)), 0);
    EXPECT_EQ(runtime::ODBCCreateTable(db, P("x"), ARR(good), ARR(reals)), 0);
    EXPECT_EQ(runtime::ODBCExecuteArray(db, ARR(str15)), 0);
    // One number for each call above, in order: 224 for binding a type that is no string, 225 for
    // the wrong element size, and 223 twice for arrays passed to the other two functions.
    // Comparing the whole list also catches an extra report.
    EXPECT_EQ(gErrors, (std::vector<int32_t>{224, 225, 223, 223}));
    runtime::ODBCFreeStatement(st);
    runtime::ODBCDisconnect(db);
}

TEST_F(Odbc, KeywordsAndTheSuccessInfoSwitch) {
    struct {
        const char* word;
        // Case does not matter. The 17-letter CURRENT_TIMESTAMX still counts although its last
        // letter differs from the keyword, while TIMEZONE_MINUTX differs in its 15th letter and
        // does not: only the beginning of a long word decides.
        int32_t keyword;
    } cases[] = {{"select", 1}, {"Current_Timestamp", 1}, {"CURRENT_TIMESTAMX", 1}, {"TIMEZONE_MINUTE", 1},
                 {"TIMEZONE_MINUTX", 0}, {"parts", 0}, {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(runtime::ODBCKeyword(P(c.word)), c.keyword) << c.word;
    // 0x100 is not zero as a whole number, but its low byte is, so the switch goes off.
    runtime::ODBCSuccessInfo(0x100);   // only the low byte counts
    EXPECT_FALSE(successInfo);
    runtime::ODBCSuccessInfo(1);
    EXPECT_TRUE(successInfo);
}

// Runs last in the program: afterwards the driver manager counts as missing.
TEST_F(Odbc, ZAMachineWithoutOdbc) {
    // GoogleTest runs the tests of a suite in the order they are defined, so it is the place at
    // the end that makes this one last. The environment the earlier tests used is freed before the
    // library names change.
    runtime::FreeSQLEnvironment();
    SetOdbcLibraryNames("libnosuchodbc.so.9", "libnosuchodbcinst.so.9");
    // A missing library gives -1 here, unlike the 0 of a failed connection, while
    // ODBCDriverConnect answers 0 for both.
    EXPECT_EQ(runtime::ODBCConnect(P("Stock"), P(""), P("")), -1);
    EXPECT_EQ(runtime::ODBCDriverConnect(P("DSN=Stock")), 0);
    EXPECT_EQ(runtime::ODBCExecuteQuery(1, P("SELECT 1")), 0);
    EXPECT_TRUE(Boxes().empty());
    SetOdbcLibraryNames("", "");
}

}  // namespace
