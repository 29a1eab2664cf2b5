// runtime/globalarrays/GlobalArrayTables.h
#pragma once
// Data tables of block dialogs that show a global array reach its cells through the
// table cell hooks of the blocks; this installs the global arrays' side of them.
#include "model/globalarrays/KvDB.h"

class CObject;

// The database of a model document (its own reference; null when it has none). The
// model document supplies it.
using DocumentDatabaseSource = KvDB* (*)(CObject* modelDoc);

// Numeric cells go through GAGetDTValue and GASetDTValue, text cells through the
// string functions of the table's cell size (16, 32, else 256). Other hooks are kept.
void InstallGlobalArrayTableCells(DocumentDatabaseSource databaseOf);
