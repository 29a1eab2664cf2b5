// runtime/globalarrays/GlobalArrayTables.cpp
#include "runtime/globalarrays/GlobalArrayTables.h"

#include <cstring>

#include "model/blocks/TableBinding.h"
#include "runtime/globalarrays/GlobalArrayCells.h"

namespace {

// Connects the table cell hooks to the global arrays. Installing stores the function that finds a
// document's database and registers four adapters; on each call an adapter looks the database up
// again and passes the cell on to the matching global-array function. The stored function is
// shared by the whole program, so a later installation replaces it for all tables.
DocumentDatabaseSource sDatabaseOf = nullptr;

KvDB* DatabaseOf(CObject* doc) { return sDatabaseOf != nullptr && doc != nullptr ? sDatabaseOf(doc) : nullptr; }

double GetValue(CObject* doc, int32_t array, int32_t row, int32_t column) {
    return GAGetDTValue(DatabaseOf(doc), array, row, column);
}

void SetValue(CObject* doc, double value, int32_t array, int32_t row, int32_t column) {
    GASetDTValue(DatabaseOf(doc), value, array, row, column);
}

void GetString(CObject* doc, int32_t cellSize, Str255 text, int32_t array, int32_t row, int32_t column) {
    KvDB* database = DatabaseOf(doc);
    if (cellSize == 16) GAGetString15Doc(database, text, array, row, column);
    else if (cellSize == 32) GAGetString31Doc(database, text, array, row, column);
    else GAGetStringDoc(database, text, array, row, column);
}

void SetString(CObject* doc, int32_t cellSize, ConstStr255Param text, int32_t array, int32_t row, int32_t column) {
    // A copy: the short forms cut the string they are given.
    Str255 s;
    // The length byte counts too: a text of 20 characters copies 21 bytes.
    std::memcpy(s, text, static_cast<size_t>(text[0]) + 1);
    KvDB* database = DatabaseOf(doc);
    if (cellSize == 16) GASetString15Doc(database, s, array, row, column);
    else if (cellSize == 32) GASetString31Doc(database, s, array, row, column);
    else GASetStringDoc(database, s, array, row, column);
}

}  // namespace

void InstallGlobalArrayTableCells(DocumentDatabaseSource databaseOf) {
    sDatabaseOf = databaseOf;
    // SetTableCellHooks takes the whole set, so the current one is read first and just these four
    // entries are replaced.
    TableCellHooks hooks = GetTableCellHooks();
    hooks.GAGetDTValue = &GetValue;
    hooks.GASetDTValue = &SetValue;
    hooks.GAGetString = &GetString;
    hooks.GASetString = &SetString;
    SetTableCellHooks(hooks);
}
