// runtime/globalarrays/GlobalArrays.h
#pragma once
// Global arrays for block code: creation, lookup, size, disposal, the per-array flags and
// the reset at the start of a run. Slot functions work on the active model's database;
// their negative results are -1 for no model or no database and the codes of GAError.h.
// Names are length-prefixed strings of 1 to 15 characters, compared without case.
#include <cstdint>

#include "model/globalarrays/KvDB.h"

// Creation shared by GACreate, GACreateQuick and GACreateRandom on the database
// reference of a model document (null: no model). Answers the new index; -1 without a
// model, -2 for an existing name (unless skipNameTest), -3 for fewer than 1 column, -4
// after error 212 (type) or 188 (name). Fills the lowest free slot, else adds one.
int32_t GACreateX(KvDB** modelDB, ConstStr255Param name, int32_t type, int32_t columns, bool skipNameTest);

// Size changes of a model document's database; `function` names the caller in errors.
// Rows are computed in 64 bits; negative rows, and storage that cannot be had, report
// error 199 and answer -20 with the array left as it was.
int32_t GAResizeDoc(KvDB* database, int32_t index, int32_t rows, const char* function);
int32_t GADisposeDoc(KvDB* database, int32_t index);


// Slot functions.
int32_t GACreate(unsigned char* name, int32_t type, int32_t columns);          // 1267
int32_t GACreateQuick(unsigned char* name, int32_t type, int32_t columns);     // 1412
int32_t GACreateRandom(int32_t type, int32_t columns);                         // 1395
unsigned char* RandomString(unsigned char* buffer, int32_t n);                 // 1403
int32_t GAGetIndex(unsigned char* name);                                       // 1266
unsigned char* GAGetName(unsigned char* buffer, int32_t index);                // 1270
int32_t GAResize(unsigned char* name, int32_t rows);                           // 1268
int32_t GAResizeByIndex(int32_t index, int32_t rows);                          // 1408
int32_t GAGetRows(unsigned char* name);                                        // 1269
int32_t GAGetRowsByIndex(int32_t index);                                       // 1409
int32_t GAGetColumns(unsigned char* name);                                     // 1282
int32_t GAGetColumnsByIndex(int32_t index);                                    // 1410
int32_t GAGetType(unsigned char* name);                                        // 1283
int32_t GAGetTypeByIndex(int32_t index);                                       // 1411
int32_t GADispose(unsigned char* name);                                        // 1271
int32_t GADisposeByIndex(int32_t index);                                       // 1413

int32_t GANonSaving(int32_t index, int32_t flag);                              // 1339
int32_t GAInitializing(int32_t index, int32_t mode);                           // 1526
int32_t GAMultisim(int32_t index, int32_t flag);                               // 1535
int32_t GAInitValue(int32_t index, double value);                              // 1536
int32_t GAGetInfo(int32_t index, int32_t which);                               // 1527
double GAGetInitValue(int32_t index);                                          // 1563
