// model/globalarrays/GlobalArrayCells.h
#pragma once
// The cells of global arrays: one cell at a time by type, whole rows to and from block
// arrays, searching a string column, and the address of the cells for block code. The
// Doc forms work on a given model document's database (the data tables use them); the
// slot functions pass the active model's. Rows and columns count from 0.
#include <cstdint>

#include "blockcall/ArrayArgument.h"
#include "model/globalarrays/KvDB.h"

// Results: -1 without a database; -2 after error 181 (index, slot not in use); -3 after
// 182 (row or column outside the array); -4 after 183 (another element type). Real
// getters answer NAN1 and string getters the empty string on any failure.
double GAGetRealDoc(KvDB* database, int32_t index, int32_t row, int32_t column);
int32_t GASetRealDoc(KvDB* database, double value, int32_t index, int32_t row, int32_t column);
int32_t GAGetLongDoc(KvDB* database, int32_t index, int32_t row, int32_t column);
int32_t GASetLongDoc(KvDB* database, int32_t value, int32_t index, int32_t row, int32_t column);
unsigned char* GAGetStringDoc(KvDB* database, unsigned char* buffer, int32_t index, int32_t row, int32_t column);
unsigned char* GAGetString15Doc(KvDB* database, unsigned char* buffer, int32_t index, int32_t row, int32_t column);
unsigned char* GAGetString31Doc(KvDB* database, unsigned char* buffer, int32_t index, int32_t row, int32_t column);
int32_t GASetStringDoc(KvDB* database, unsigned char* s, int32_t index, int32_t row, int32_t column);
// These cut the caller's string in place to 15 or 31 characters before storing it.
int32_t GASetString15Doc(KvDB* database, unsigned char* s, int32_t index, int32_t row, int32_t column);
int32_t GASetString31Doc(KvDB* database, unsigned char* s, int32_t index, int32_t row, int32_t column);

// Numeric cells for data tables, without error reports. The value of a real or integer
// cell (NAN1 outside the array or for a string array); a store into a real array as
// given, into an integer array truncated toward zero (NaNs, the blank among them, as 0).
double GAGetDTValue(KvDB* database, int32_t index, int32_t row, int32_t column);
void GASetDTValue(KvDB* database, double value, int32_t index, int32_t row, int32_t column);
// Text cells for data tables by the table's cell size: 16 and 32 the short forms, any
// other the 255-character one. The table's own text is not cut.
void GAGetDTString(KvDB* database, int32_t cellSize, Str255 text, int32_t index, int32_t row, int32_t column);
void GASetDTString(KvDB* database, int32_t cellSize, ConstStr255Param text, int32_t index, int32_t row,
                   int32_t column);

// Slot functions.
double GAGetReal(int32_t index, int32_t row, int32_t column);                            // 1275
int32_t GASetReal(double value, int32_t index, int32_t row, int32_t column);             // 1279
int32_t GAGetLong(int32_t index, int32_t row, int32_t column);                           // 1274, 1360
int32_t GASetLong(int32_t value, int32_t index, int32_t row, int32_t column);            // 1278, 1359
unsigned char* GAGetString(unsigned char* buffer, int32_t index, int32_t row, int32_t column);    // 1272
unsigned char* GAGetString15(unsigned char* buffer, int32_t index, int32_t row, int32_t column);  // 1273
unsigned char* GAGetString31(unsigned char* buffer, int32_t index, int32_t row, int32_t column);  // 1315
int32_t GASetString(unsigned char* s, int32_t index, int32_t row, int32_t column);       // 1276
int32_t GASetString15(unsigned char* s, int32_t index, int32_t row, int32_t column);     // 1277
int32_t GASetString31(unsigned char* s, int32_t index, int32_t row, int32_t column);     // 1316

// Row `row` from or into a block array of exactly one row's bytes and the array's element
// type code: 0, or -2 (181), -3 (182), -7 (190 type), -8 (191 size), -12 (195 no storage).
int32_t GASetArray(int32_t index, int32_t row, KORVAN_ARRAY_PARAMS(a));                 // 1317
int32_t GAGetArray(int32_t index, int32_t row, KORVAN_ARRAY_PARAMS(a));                 // 1318
// The first of the first `rows` rows whose cell in `column` has the length of `s` and
// the same first `characters` characters (without case unless `exact`); -1 when none.
int32_t GAFindStringAny(int32_t index, unsigned char* s, int32_t column, int32_t rows, int32_t characters,
                        int32_t exact);                                                  // 1325
// The address of the first cell, valid until the array is resized, disposed or reset; 0
// without a database, for a bad index or without storage.
uint32_t GAPtr(int32_t index);                                                           // 1405
