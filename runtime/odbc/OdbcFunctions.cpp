// runtime/odbc/OdbcFunctions.cpp
#include "runtime/odbc/OdbcFunctions.h"

#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "blockcall/ErrorContext.h"
#include "framework/core/CSpinner.h"
#include "runtime/arrays/DynamicArrays.h"
#include "runtime/odbc/OdbcHandles.h"
#include "runtime/odbc/OdbcLibrary.h"
#include "runtime/odbc/OdbcMessages.h"
#include "toolbox/resources/Resources.h"

namespace runtime {

namespace {

// Turns block code's length-prefixed strings and string arrays into ODBC calls and copies results
// back. The connect functions make the shared environment on first use, and the connection id they
// return is what the query, catalog and update functions start from. Functions that produce a
// result set hand out a statement id, while the updates and the row count free their own
// statement. To read rows, block code binds columns with ODBCBindColumn and then calls
// ODBCFetchRows. The bindings sit in one global table that does not record their statement, so one
// result set is bound and read at a time.
constexpr int16_t kNotStringArray = 223;
constexpr int16_t kBindNotStringArray = 224;
constexpr int16_t kElementSizeMismatch = 225;
constexpr int16_t kKeywordList = 147;
constexpr int kMaxBindings = 256;
// Room for 255 characters and the terminator that SQL_C_CHAR data gets, which matches the longest
// string element.
constexpr int kStaging = 256;
constexpr size_t kNameLength = 255;
constexpr SQLSMALLINT kOutputLength = 256;
constexpr SQLSMALLINT kAttributeLength = 100;
constexpr size_t kKeywordPrefix = 15;

SQLHENV henv = SQL_NULL_HENV;
// True once the environment exists with its version set; until then each connect tries again to
// make it.
bool ODBCActive = false;
// The name given to the last ODBCConnect or found by the last ODBCDriverConnect: one value for all
// connections, not one for each.
std::string szDBName;

// One column binding: where the fetched characters go and the array that takes them.
struct Binding {
    int16_t number;          // dynamic array of `block`, or 0 for a fixed array
    int16_t type;
    int32_t elementSize;
    int32_t totalSize;
    unsigned char* address;
    CBlock* block;
    // The driver writes here at each fetch, so a slot must keep its address while its column is
    // bound.
    char staging[kStaging];
    // Set by the fetch: the length of the value, or a negative code such as SQL_NULL_DATA.
    SQLLEN indicator;
};
Binding gBindings[kMaxBindings];
// Slots in use, counted from the front of gBindings. Setting it to 0 drops the bindings on this
// side only, without a call to the driver.
int16_t bindCount = 0;

bool Ok(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

// Reads a length byte and that many characters after it; a null pointer gives an empty string.
std::string Text(const unsigned char* p) {
    return p == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// ODBC takes its text through a non-const pointer, so callers pass a string of their own that must
// outlive the call.
SQLCHAR* Sql(std::string& s) { return reinterpret_cast<SQLCHAR*>(s.data()); }

// Cuts the text to 255 characters, the most the length byte can state, so the result needs room
// for 256 bytes.
void SetResult(unsigned char* result, const std::string& text) {
    const size_t n = std::min(text.size(), kNameLength);
    result[0] = static_cast<unsigned char>(n);
    std::memcpy(result + 1, text.data(), n);
}

// Bytes of one element with its length byte, so a 15-character string takes 16. The 0 for other
// types is what callers test to refuse an array.
int32_t StringSize(int16_t type) {
    switch (type) {
        case kTypeString: return 256;
        case kTypeString15: return 16;
        case kTypeString31: return 32;
        default: return 0;
    }
}

// The string-array checks of the functions that take arrays: errors 223 and 225.
bool CheckStringArray(const ArrayArg& a, const char* function) {
    if (StringSize(a.type) == 0) {
        RaiseRuntimeError(kNotStringArray, function);
        return false;
    }
    if (a.rowBytes != StringSize(a.type)) {
        RaiseRuntimeError(kElementSizeMismatch, function);
        return false;
    }
    return CheckArray(a, function);
}

// Counts whole elements: 1000 bytes in rows of 256 give 3. A row size of 0 gives 0 instead of a
// division by zero.
int32_t Elements(const ArrayArg& a) { return a.rowBytes > 0 && a.byteSize > 0 ? a.byteSize / a.rowBytes : 0; }

// The length byte is capped at what the element can hold, so a stray 200 in a 16-byte element
// reads 15 characters and stays inside it.
std::string Element(const ArrayArg& a, int32_t i) {
    const auto* e = static_cast<const unsigned char*>(a.data) + static_cast<size_t>(i) * a.rowBytes;
    return std::string(reinterpret_cast<const char*>(e + 1), std::min<int32_t>(e[0], a.rowBytes - 1));
}

SQLHDBC Connection(int32_t id) { return OdbcHandle(id, SQL_HANDLE_DBC); }
SQLHSTMT Statement(int32_t id) { return OdbcHandle(id, SQL_HANDLE_STMT); }

// A new statement on the connection; its diagnostics shown when it cannot be made.
SQLHSTMT NewStatement(SQLHDBC dbc) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    const SQLRETURN r = Odbc()->AllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    // Success with information shows its message and still returns the statement.
    if (r != SQL_SUCCESS) {
        DisplayError(r, SQL_HANDLE_DBC, dbc);
        if (!Ok(r)) return SQL_NULL_HSTMT;
    }
    return stmt;
}

void FreeStatement(SQLHSTMT stmt) { Odbc()->FreeHandle(SQL_HANDLE_STMT, stmt); }

// Runs the text on a new statement: the statement's id, or 0 (a statement that affects
// no rows comes back as 0 without a message).
int32_t ExecuteText(int32_t connection, std::string text) {
    SQLHDBC dbc = Connection(connection);
    if (dbc == SQL_NULL_HDBC) return 0;
    SQLHSTMT stmt = NewStatement(dbc);
    if (stmt == SQL_NULL_HSTMT) return 0;
    const SQLRETURN r = Odbc()->ExecDirect(stmt, Sql(text), SQL_NTS);
    if (r != SQL_SUCCESS) {
        DisplayError(r, SQL_HANDLE_STMT, stmt);
        if (r != SQL_SUCCESS_WITH_INFO) {
            FreeStatement(stmt);
            return 0;
        }
    }
    // The id table holds the statement from here on; it lives until ODBCFreeStatement or until its
    // connection goes.
    return GiveOdbcId(SQL_HANDLE_STMT, stmt, connection);
}

// Runs a statement the function built itself and frees it: true when it ran.
bool RunOwnStatement(SQLHSTMT stmt, std::string text) {
    // The statement is freed on failure too, so the caller must not touch it afterwards.
    const SQLRETURN r = Odbc()->ExecDirect(stmt, Sql(text), SQL_NTS);
    if (r != SQL_SUCCESS) {
        DisplayError(r, SQL_HANDLE_STMT, stmt);
        if (r != SQL_SUCCESS_WITH_INFO) {
            FreeStatement(stmt);
            return false;
        }
    }
    FreeStatement(stmt);
    return true;
}

void TruncationNotice(const char* format, unsigned count) {
    // ODBCSuccessInfo sets this switch; when it is off, the cut happens without a message.
    if (!successInfo) return;
    char text[80];
    std::snprintf(text, sizeof text, format, count);
    ShowOdbcMessage("Data Truncation", text, true);
}

// The column count of a statement with the 256-column limit: -1 when it cannot be read.
int32_t ColumnCount(SQLHSTMT stmt) {
    SQLSMALLINT n = 0;
    const SQLRETURN r = Odbc()->NumResultCols(stmt, &n);
    if (r != SQL_SUCCESS) DisplayError(r, SQL_HANDLE_STMT, stmt);
    if (!Ok(r)) return -1;
    if (n >= kMaxBindings) {
        TruncationNotice("Number of columns in display truncated to %u", kMaxBindings);
        return kMaxBindings;
    }
    return n;
}

// Where a binding's elements are now: a dynamic array is looked up again, since block
// code may have resized or freed it since the column was bound; one of another block
// than the running one is not written.
bool Storage(const Binding& b, unsigned char*& data, int32_t& count) {
    if (b.number == 0) {
        data = b.address;
        // ODBCBindColumn accepts only element sizes of 16, 32 or 256, so the divisor is not zero;
        // 4096 bytes of 256 give 16 elements.
        count = b.totalSize / b.elementSize;
        return data != nullptr;
    }
    if (b.block != CurrentBlock()) return false;
    const DynArrayStorage s = FindDynArrayStorage(b.number);
    data = s.data;
    count = static_cast<int32_t>(s.size / static_cast<uint32_t>(b.elementSize));
    return data != nullptr;
}

// A value for an SQL statement's parameter: a text written in single quotes loses them
// (a doubled quote inside is one quote), NULL is no value, anything else goes as written.
struct Parameter {
    std::string text;
    SQLLEN length;
};
Parameter ParameterFrom(const std::string& value) {
    // Only the bare word, in any case, means NULL. Written in quotes it has six characters, so it
    // falls through to the next test and stays text.
    if (value.size() == 4 && strncasecmp(value.c_str(), "NULL", 4) == 0) return {"", SQL_NULL_DATA};
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
        std::string inner;
        for (size_t i = 1; i + 1 < value.size(); ++i) {
            inner += value[i];
            // For 'it''s' the quote at index 3 is copied and the one at index 4 skipped, which
            // leaves it's with length 4. Two quotes alone give an empty text of length 0, which is
            // not NULL.
            if (value[i] == '\'' && value[i + 1] == '\'' && i + 2 < value.size()) ++i;
        }
        return {inner, static_cast<SQLLEN>(inner.size())};
    }
    return {value, static_cast<SQLLEN>(value.size())};
}

}  // namespace

bool InitSQLEnvironment() {
    if (!CheckForODBC()) return false;
    if (Odbc()->AllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &henv) != SQL_SUCCESS) return false;
    // ODBC wants the version declared before a connection is allocated from the environment.
    return Odbc()->SetEnvAttr(henv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0) ==
           SQL_SUCCESS;
}

void FreeSQLEnvironment() {
    // Connections go before the environment, which ODBC will not free while it still has any.
    FreeAllOdbcHandles();
    if (henv != SQL_NULL_HENV && Odbc() != nullptr) Odbc()->FreeHandle(SQL_HANDLE_ENV, henv);
    henv = SQL_NULL_HENV;
    ODBCActive = false;
    bindCount = 0;
    successInfo = true;
    szDBName.clear();
}

int32_t ODBCConnect(const unsigned char* dsn, const unsigned char* user, const unsigned char* password) {
    // Set before the attempt, so ODBCConnectName returns this name even when the connect fails.
    szDBName = Text(dsn);
    if (!ODBCActive) ODBCActive = InitSQLEnvironment();
    // The -1 tells an environment that could not be made from a failed connect, which gives 0.
    // ODBCDriverConnect gives 0 for both.
    if (!ODBCActive) return -1;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLRETURN r = Odbc()->AllocHandle(SQL_HANDLE_DBC, henv, &dbc);
    if (!Ok(r)) {
        DisplayError(r, SQL_HANDLE_ENV, henv);
        return 0;
    }
    std::string name = Text(dsn), who = Text(user), key = Text(password);
    r = Odbc()->Connect(dbc, Sql(name), SQL_NTS, Sql(who), SQL_NTS, Sql(key), SQL_NTS);
    if (!Ok(r)) {
        DisplayError(r, SQL_HANDLE_DBC, dbc);
        Odbc()->FreeHandle(SQL_HANDLE_DBC, dbc);
        return 0;
    }
    if (r == SQL_SUCCESS_WITH_INFO) DisplayError(r, SQL_HANDLE_DBC, dbc);
    return GiveOdbcId(SQL_HANDLE_DBC, dbc);
}

int32_t ODBCDriverConnect(const unsigned char* connection) {
    if (!ODBCActive) ODBCActive = InitSQLEnvironment();
    if (!ODBCActive) return 0;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLRETURN r = Odbc()->AllocHandle(SQL_HANDLE_DBC, henv, &dbc);
    if (!Ok(r)) {
        DisplayError(r, SQL_HANDLE_ENV, henv);
        return 0;
    }
    std::string text = Text(connection);
    SQLCHAR out[kOutputLength] = {};
    SQLSMALLINT outLength = 0;
    // There is no window to prompt in: the driver gets what the text gives, and what it
    // finds wrong is shown, as no prompt was there to show it.
    r = Odbc()->DriverConnect(dbc, nullptr, Sql(text), SQL_NTS, out, kOutputLength, &outLength, SQL_DRIVER_NOPROMPT);
    if (!Ok(r)) {
        DisplayError(r, SQL_HANDLE_DBC, dbc);
        Odbc()->FreeHandle(SQL_HANDLE_DBC, dbc);
        return 0;
    }
    char name[kOutputLength] = {};
    SQLSMALLINT nameLength = 0;
    // The result is not tested: if the buffer stays empty, the next line puts in a fixed name.
    Odbc()->GetInfo(dbc, SQL_DATA_SOURCE_NAME, name, sizeof name - 1, &nameLength);
    szDBName = name[0] != 0 ? std::string(name).substr(0, kNameLength) : "nameless";
    return GiveOdbcId(SQL_HANDLE_DBC, dbc);
}

unsigned char* ODBCConnectName(unsigned char* result) {
    SetResult(result, szDBName);
    return result;
}

int32_t ODBCDisconnect(int32_t connection) {
    SQLHDBC dbc = Connection(connection);
    if (dbc == SQL_NULL_HDBC) return 0;
    SQLRETURN r = Odbc()->Disconnect(dbc);
    if (r != SQL_SUCCESS) DisplayError(r, SQL_HANDLE_DBC, dbc);
    r = Odbc()->FreeHandle(SQL_HANDLE_DBC, dbc);
    // Only a freed connection is forgotten. When the free fails, for instance because the
    // disconnect did, the id stays valid and the call can be repeated.
    if (r != SQL_SUCCESS) {
        DisplayError(r, SQL_HANDLE_DBC, dbc);
        return 0;
    }
    ForgetOdbcId(connection);
    return 1;
}

int32_t ODBCExecuteQuery(int32_t connection, const unsigned char* sql) { return ExecuteText(connection, Text(sql)); }

int32_t ODBCExecuteArray(int32_t connection, KORVAN_ARRAY_PARAMS(sql)) {
    const ArrayArg a = KORVAN_ARRAY_ARG(sql);
    if (Connection(connection) == SQL_NULL_HDBC) return 0;
    // CheckStringArray would also accept the shorter string types, so they are refused here first.
    if (a.type != kTypeString) {
        RaiseRuntimeError(kNotStringArray, "ODBCExecuteArray");
        return 0;
    }
    if (!CheckStringArray(a, "ODBCExecuteArray")) return 0;
    std::string text;
    // The elements are joined with no separator, so the block must supply the spaces: "SELECT
    // Name" and "FROM T" would run as "SELECT NameFROM T". Joining lets a statement grow beyond
    // the 255 characters of one string.
    for (int32_t i = 0; i < Elements(a); ++i) text += Element(a, i);
    return ExecuteText(connection, text);
}

int32_t ODBCFreeStatement(int32_t statement) {
    if (statement == 0) return 0;
    SQLHSTMT stmt = Statement(statement);
    if (stmt != SQL_NULL_HSTMT) {
        // The result is ignored because ODBC reports an error when no cursor is open, as after an
        // UPDATE.
        Odbc()->CloseCursor(stmt);
        const SQLRETURN r = Odbc()->FreeHandle(SQL_HANDLE_STMT, stmt);
        if (r != SQL_SUCCESS) DisplayError(r, SQL_HANDLE_STMT, stmt);
        ForgetOdbcId(statement);
    }
    // This also runs for an id that names no statement, while id 0 has already returned above with
    // the bindings kept.
    bindCount = 0;
    return 0;
}

int32_t ODBCNumResultCols(int32_t statement) {
    SQLHSTMT stmt = Statement(statement);
    if (stmt == SQL_NULL_HSTMT) return 0;
    SQLSMALLINT n = 0;
    const SQLRETURN r = Odbc()->NumResultCols(stmt, &n);
    if (r != SQL_SUCCESS) DisplayError(r, SQL_HANDLE_STMT, stmt);
    // A 0 stands for an error as well as for a statement without result columns.
    return Ok(r) ? n : 0;
}

// Builds the query from its parts: table Parts, an empty column and the condition Qty > 5 give
// SELECT COUNT ( * ) FROM "Parts" WHERE Qty > 5. The table name is put in double quotes, while
// column and condition go in as written. A result of 0 can mean a failure as well as no rows.
int32_t ODBCCountRows(int32_t connection, const unsigned char* table, const unsigned char* column,
                      const unsigned char* condition) {
    SQLHDBC dbc = Connection(connection);
    if (dbc == SQL_NULL_HDBC) return 0;
    std::string expression = Text(column);
    if (expression.empty()) expression = "*";
    std::string text = "SELECT COUNT  ( " + expression + " )  FROM \"" + Text(table) + "\"";
    if (condition != nullptr && condition[0] != 0) text += " WHERE " + Text(condition);
    SQLHSTMT stmt = NewStatement(dbc);
    if (stmt == SQL_NULL_HSTMT) return 0;
    // Each step's failure is shown; one without information ends the count.
    const auto step = [&](SQLRETURN r) {
        if (r == SQL_SUCCESS) return true;
        DisplayError(r, SQL_HANDLE_STMT, stmt);
        if (r == SQL_SUCCESS_WITH_INFO) return true;
        FreeStatement(stmt);
        return false;
    };
    SQLINTEGER count = 0;
    SQLLEN indicator = 0;
    if (!step(Odbc()->ExecDirect(stmt, Sql(text), SQL_NTS))) return 0;
    // The driver writes to these two locals at the fetch. Each way out from here frees the
    // statement first, so it does not keep their addresses after the return.
    if (!step(Odbc()->BindCol(stmt, 1, SQL_C_SLONG, &count, sizeof count, &indicator))) return 0;
    if (!step(Odbc()->Fetch(stmt))) return 0;
    FreeStatement(stmt);
    return count;
}

// Tries the attribute as text first and falls back to its number, so a numeric answer of 40 comes
// back as the string "40". An id that names no statement gives an empty string.
unsigned char* ODBCColAttribute(unsigned char* result, int32_t statement, int32_t column, int32_t field) {
    result[0] = 0;
    SQLHSTMT stmt = Statement(statement);
    if (stmt == SQL_NULL_HSTMT) return result;
    char text[kAttributeLength] = {};
    SQLSMALLINT length = 0;
    SQLLEN number = 0;
    const SQLRETURN r = Odbc()->ColAttribute(stmt, static_cast<SQLUSMALLINT>(column), static_cast<SQLUSMALLINT>(field),
                                             text, kAttributeLength, &length, &number);
    if (r != SQL_SUCCESS) DisplayError(r, SQL_HANDLE_STMT, stmt);
    text[kAttributeLength - 1] = 0;
    // Block code declares the result a string, so it comes back length-prefixed like
    // every other text result.
    SetResult(result, text[0] != 0 ? std::string(text) : std::to_string(static_cast<long long>(number)));
    return result;
}

// Only the low byte counts: 1 is on, while 0 and 256 are both off.
void ODBCSuccessInfo(int32_t on) { successInfo = (on & 0xFF) != 0; }

int32_t ODBCTables(int32_t connection) {
    SQLHDBC dbc = Connection(connection);
    if (dbc == SQL_NULL_HDBC) return 0;
    SQLHSTMT stmt = NewStatement(dbc);
    if (stmt == SQL_NULL_HSTMT) return 0;
    // Null arguments set no filter, so the result set lists the tables of the whole data source.
    const SQLRETURN r = Odbc()->Tables(stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
    if (!Ok(r)) {
        DisplayError(r, SQL_HANDLE_STMT, stmt);
        FreeStatement(stmt);
        return 0;
    }
    return GiveOdbcId(SQL_HANDLE_STMT, stmt, connection);
}

int32_t ODBCColumns2(int32_t connection, const unsigned char* catalog, const unsigned char* schema,
                     const unsigned char* table, const unsigned char* column) {
    SQLHDBC dbc = Connection(connection);
    if (dbc == SQL_NULL_HDBC) return 0;
    SQLHSTMT stmt = NewStatement(dbc);
    if (stmt == SQL_NULL_HSTMT) return 0;
    // Held in named strings because the driver gets pointers into them.
    std::string parts[4] = {Text(catalog), Text(schema), Text(table), Text(column)};
    // An empty text is no pattern at all.
    const auto pattern = [&](int i) { return parts[i].empty() ? nullptr : Sql(parts[i]); };
    const auto length = [&](int i) { return static_cast<SQLSMALLINT>(parts[i].empty() ? 0 : SQL_NTS); };
    const SQLRETURN r = Odbc()->Columns(stmt, pattern(0), length(0), pattern(1), length(1), pattern(2), length(2),
                                        pattern(3), length(3));
    if (!Ok(r)) {
        DisplayError(r, SQL_HANDLE_STMT, stmt);
        FreeStatement(stmt);
        return 0;
    }
    return GiveOdbcId(SQL_HANDLE_STMT, stmt, connection);
}

int32_t ODBCColumns(int32_t connection) {
    // Four empty texts leave all the filters open, so the result set covers the columns of every
    // table.
    const unsigned char none[1] = {0};
    return ODBCColumns2(connection, none, none, none, none);
}

int32_t ODBCBindColumn(int32_t statement, int32_t column, KORVAN_ARRAY_PARAMS(values)) {
    const ArrayArg a = KORVAN_ARRAY_ARG(values);
    SQLHSTMT stmt = Statement(statement);
    if (stmt == SQL_NULL_HSTMT) return 0;
    // The tests of CheckStringArray are written out here because a wrong type raises 224 in this
    // function, not 223.
    if (StringSize(a.type) == 0) {
        RaiseRuntimeError(kBindNotStringArray, "ODBCBindColumn");
        return 0;
    }
    if (a.rowBytes != StringSize(a.type)) {
        RaiseRuntimeError(kElementSizeMismatch, "ODBCBindColumn");
        return 0;
    }
    if (!CheckArray(a, "ODBCBindColumn")) return 0;
    // Beyond the table's room nothing more is bound.
    if (bindCount >= kMaxBindings) return 0;
    const int32_t count = ColumnCount(stmt);
    // A failed read (-1) and a statement without result columns (0) both end here, as does a
    // column number below 1.
    if (count < kMaxBindings && (count <= 0 || column <= 0 || column > count)) return 0;
    // The slot is filled before bindCount grows at the end, so a column the driver refuses leaves
    // it free for the next call.
    Binding& b = gBindings[bindCount];
    const SQLRETURN r = Odbc()->BindCol(stmt, static_cast<SQLUSMALLINT>(column), SQL_C_CHAR, b.staging, kStaging, &b.indicator);
    if (r != SQL_SUCCESS) DisplayError(r, SQL_HANDLE_STMT, stmt);
    if (!Ok(r)) return 0;
    b.number = a.number;
    b.type = a.type;
    b.elementSize = a.rowBytes;
    b.totalSize = a.byteSize;
    b.address = static_cast<unsigned char*>(a.data);
    b.block = CurrentBlock();
    ++bindCount;
    return 1;
}

// Fetches until the data or the room ends and returns the number of rows stored. Row r goes to
// element r of each bound array, and a shorter array drops out while longer ones go on. With
// arrays of 3 and 5 elements and 8 rows, rows 0 to 2 reach both, rows 3 and 4 only the second, and
// the sixth fetch finds no room, so the result is 5.
int32_t ODBCFetchRows(int32_t statement) {
    SQLHSTMT stmt = Statement(statement);
    if (stmt == SQL_NULL_HSTMT || bindCount == 0) return 0;
    if (ColumnCount(stmt) <= 0) return 0;
    int32_t r = 0;
    SQLRETURN result;
    while (true) {
        result = Odbc()->Fetch(stmt);
        if (!Ok(result)) break;
        if (result == SQL_SUCCESS_WITH_INFO) DisplayError(result, SQL_HANDLE_STMT, stmt);
        bool taken = false;
        for (int16_t i = 0; i < bindCount; ++i) {
            const Binding& b = gBindings[i];
            unsigned char* data = nullptr;
            int32_t count = 0;
            // Looked up for each cell, so an array that is gone or full is passed over without
            // ending the fetch for the others.
            if (!Storage(b, data, count) || r >= count) continue;
            unsigned char* element = data + static_cast<size_t>(r) * b.elementSize;
            // A negative indicator, as for NULL, stores an empty string. The indicator may also
            // exceed what fits, so it is cut to the staging text and to the element: 300
            // characters for a 16-byte element become min(300, 255, 15) = 15.
            SQLLEN n = b.indicator < 0 ? 0 : b.indicator;
            n = std::min<SQLLEN>({n, kStaging - 1, b.elementSize - 1});
            element[0] = static_cast<unsigned char>(n);
            std::memcpy(element + 1, b.staging, static_cast<size_t>(n));
            if (gSpinCursor != nullptr) gSpinCursor->Spin();
            taken = true;
        }
        // No array took this row. It has already been fetched, so the cursor stands past it, and
        // it is not counted.
        if (!taken) {
            TruncationNotice("Number of rows in display truncated to %u", static_cast<unsigned>(r));
            // Keeps a result with information, already shown in the loop, from being shown again
            // below.
            result = SQL_SUCCESS;
            break;
        }
        ++r;
    }
    // The normal end is SQL_NO_DATA. Another code is shown, and the rows stored before it still
    // count.
    if (result != SQL_SUCCESS && result != SQL_NO_DATA) DisplayError(result, SQL_HANDLE_STMT, stmt);
    return r;
}

int32_t ODBCSetRowsType(int32_t connection, const unsigned char* table, const unsigned char* setColumn,
                        const unsigned char* keyColumn, KORVAN_ARRAY_PARAMS(values), KORVAN_ARRAY_PARAMS(keys),
                        int32_t valuesSqlType, int32_t keysSqlType) {
    const ArrayArg v = KORVAN_ARRAY_ARG(values), k = KORVAN_ARRAY_ARG(keys);
    // Type codes outside 0 to 1000 fall back to SQL_CHAR, ODBC's negative codes included.
    if (valuesSqlType < 0 || valuesSqlType > 1000) valuesSqlType = SQL_CHAR;
    if (keysSqlType < 0 || keysSqlType > 1000) keysSqlType = SQL_CHAR;
    SQLHDBC dbc = Connection(connection);
    if (dbc == SQL_NULL_HDBC) return 0;
    if (!CheckStringArray(v, "ODBCSetRows") || !CheckStringArray(k, "ODBCSetRows")) return 0;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLRETURN r = Odbc()->AllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    if (r != SQL_SUCCESS) {
        if (!Ok(r)) DisplayError(r, SQL_HANDLE_DBC, dbc);
        if (stmt != SQL_NULL_HSTMT) FreeStatement(stmt);
        return 0;
    }
    Odbc()->SetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_KEYSET_DRIVEN), 0);
    // True means that the error has been shown and the statement freed, so the caller only has to
    // return.
    const auto failed = [&](SQLRETURN result) {
        if (Ok(result)) return false;
        DisplayError(result, SQL_HANDLE_STMT, stmt);
        FreeStatement(stmt);
        return true;
    };
    std::string text = "UPDATE " + Text(table) + " SET " + Text(setColumn) + " = ?  WHERE " + Text(keyColumn) + " = ? ;";
    if (failed(Odbc()->Prepare(stmt, Sql(text), SQL_NTS))) return 0;
    // Bound once and read by the driver at each Execute, so the loop only refills them. An element
    // has at most 255 characters and fits.
    char value[kStaging] = {}, key[kStaging] = {};
    SQLLEN valueLength = 0, keyLength = 0;
    if (failed(Odbc()->BindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, static_cast<SQLSMALLINT>(valuesSqlType),
                                     static_cast<SQLULEN>(v.rowBytes - 1), 0, value, kStaging, &valueLength)))
        return 0;
    if (failed(Odbc()->BindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, static_cast<SQLSMALLINT>(keysSqlType),
                                     static_cast<SQLULEN>(k.rowBytes - 1), 0, key, kStaging, &keyLength)))
        return 0;
    const int32_t rows = std::min(Elements(v), Elements(k));
    for (int32_t i = 0; i < rows; ++i) {
        const std::string a = Element(v, i), b = Element(k, i);
        std::memcpy(value, a.data(), a.size());
        // The length makes a terminator needless and hides leftovers: after "Chicago", the value
        // "Rome" has length 4 and the old "ago" is not sent.
        valueLength = static_cast<SQLLEN>(a.size());
        std::memcpy(key, b.data(), b.size());
        keyLength = static_cast<SQLLEN>(b.size());
        r = Odbc()->Execute(stmt);
        // The first row that does not succeed ends the run with 0, and the rows sent before it are
        // not undone here. A message appears only for SQL_ERROR on the first row.
        if (!Ok(r)) {
            if (i == 0 && r == SQL_ERROR) DisplayError(r, SQL_HANDLE_STMT, stmt);
            FreeStatement(stmt);
            return 0;
        }
    }
    FreeStatement(stmt);
    // A successful update also drops the column bindings, so they must be made again before the
    // next ODBCFetchRows.
    bindCount = 0;
    return 1;
}

int32_t ODBCSetRows(int32_t connection, const unsigned char* table, const unsigned char* setColumn,
                    const unsigned char* keyColumn, KORVAN_ARRAY_PARAMS(values), KORVAN_ARRAY_PARAMS(keys)) {
    return ODBCSetRowsType(connection, table, setColumn, keyColumn, valuesNumber, valuesType, valuesRowBytes,
                           valuesBytes, valuesData, keysNumber, keysType, keysRowBytes, keysBytes, keysData, SQL_CHAR,
                           SQL_CHAR);
}

int32_t ODBCCreateTable(int32_t connection, const unsigned char* table, KORVAN_ARRAY_PARAMS(names),
                        KORVAN_ARRAY_PARAMS(types)) {
    const ArrayArg n = KORVAN_ARRAY_ARG(names), t = KORVAN_ARRAY_ARG(types);
    SQLHDBC dbc = Connection(connection);
    if (dbc == SQL_NULL_HDBC) return 0;
    if (!CheckStringArray(n, "ODBCCreateTable") || !CheckStringArray(t, "ODBCCreateTable")) return 0;
    SQLHSTMT stmt = NewStatement(dbc);
    if (stmt == SQL_NULL_HSTMT) return 0;
    std::string text = "CREATE TABLE " + Text(table) + " ( ";
    // Names and types are paired by index up to the shorter array. Id, Name with INTEGER,
    // VARCHAR(20) give "Id INTEGER , Name VARCHAR(20)" between the parentheses.
    const int32_t columns = std::min(Elements(n), Elements(t));
    for (int32_t i = 0; i < columns; ++i) text += (i > 0 ? " , " : "") + Element(n, i) + " " + Element(t, i);
    text += " ) ";
    return RunOwnStatement(stmt, text) ? 1 : 0;
}

int32_t ODBCInsertRow(int32_t connection, const unsigned char* table, KORVAN_ARRAY_PARAMS(columns),
                      KORVAN_ARRAY_PARAMS(values)) {
    const ArrayArg c = KORVAN_ARRAY_ARG(columns), v = KORVAN_ARRAY_ARG(values);
    SQLHDBC dbc = Connection(connection);
    if (dbc == SQL_NULL_HDBC) return 0;
    if (!CheckStringArray(c, "ODBCInsertRow") || !CheckStringArray(v, "ODBCInsertRow")) return 0;
    SQLHSTMT stmt = NewStatement(dbc);
    if (stmt == SQL_NULL_HSTMT) return 0;
    // The values are parameters, never part of the statement's text.
    const int32_t count = std::min(Elements(c), Elements(v));
    std::string names, marks;
    std::vector<Parameter> parameters;
    // Two columns A and B give "A , B" and "? , ?", so each value's mark stands at the place of
    // its column.
    for (int32_t i = 0; i < count; ++i) {
        names += (i > 0 ? " , " : "") + Element(c, i);
        marks += i > 0 ? " , ?" : "?";
        parameters.push_back(ParameterFrom(Element(v, i)));
    }
    std::string text = "INSERT INTO " + Text(table) + " ( " + names + " )  VALUES  ( " + marks + " ) ";
    SQLRETURN r = Odbc()->Prepare(stmt, Sql(text), SQL_NTS);
    // The driver keeps the addresses of each text and length until Execute, so the vector must be
    // complete before this loop and must not grow after it. The column size is at least 1, even
    // for an empty or NULL value.
    for (int32_t i = 0; i < count && Ok(r); ++i) {
        Parameter& p = parameters[i];
        r = Odbc()->BindParameter(stmt, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                  std::max<SQLULEN>(p.text.size(), 1), 0, p.text.data(),
                                  static_cast<SQLLEN>(p.text.size()), &p.length);
    }
    // Skipped after a failed prepare or bind, whose code then reaches the message below.
    if (Ok(r)) r = Odbc()->Execute(stmt);
    if (r != SQL_SUCCESS) {
        DisplayError(r, SQL_HANDLE_STMT, stmt);
        if (r != SQL_SUCCESS_WITH_INFO) {
            FreeStatement(stmt);
            return 0;
        }
    }
    FreeStatement(stmt);
    return 1;
}

int32_t ODBCKeyword(const unsigned char* word) {
    if (word == nullptr || word[0] == 0) return 0;
    Str255 item;
    // Walks the string list from index 1 until an empty string marks its end.
    for (int16_t i = 1;; ++i) {
        GetIndString(item, kKeywordList, i);
        if (item[0] == 0) return 0;
        // Equal lengths are required first, which also keeps the comparison below inside the word.
        if (item[0] != word[0]) continue;
        // Letters are compared without case and only up to the 15th, so longer words of equal
        // length that differ after it count as the same.
        const size_t n = std::min<size_t>(item[0], kKeywordPrefix);
        bool same = true;
        for (size_t j = 1; j <= n && same; ++j) same = std::toupper(item[j]) == std::toupper(word[j]);
        if (same) return 1;
    }
}

}  // namespace runtime
