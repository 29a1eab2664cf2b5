// runtime/odbc/OdbcFunctions.h
#pragma once
// Block code's relational databases through the ODBC driver manager: connections and
// statements reach block code as 32-bit ids (0 is none), every value crosses as text in
// the block's string arrays, and the driver's diagnostics are shown in message boxes.
// Argument errors of block code are run-time errors 223 to 225.
#include <cstdint>
#include <string>

#include "blockcall/ArrayArgument.h"

namespace runtime {

int32_t ODBCDriverConnect(const unsigned char* connection);                                         // 1414
int32_t ODBCConnect(const unsigned char* dsn, const unsigned char* user, const unsigned char* password);  // 1415
int32_t ODBCExecuteQuery(int32_t connection, const unsigned char* sql);                              // 1416
int32_t ODBCDisconnect(int32_t connection);                                                          // 1417
int32_t ODBCFreeStatement(int32_t statement);                                                        // 1418
int32_t ODBCNumResultCols(int32_t statement);                                                        // 1419
int32_t ODBCCountRows(int32_t connection, const unsigned char* table, const unsigned char* column,
                      const unsigned char* condition);                                               // 1420
unsigned char* ODBCColAttribute(unsigned char* result, int32_t statement, int32_t column, int32_t field);  // 1421
int32_t ODBCFetchRows(int32_t statement);                                                            // 1422
void ODBCSuccessInfo(int32_t on);                                                                    // 1423
int32_t ODBCTables(int32_t connection);                                                              // 1424
int32_t ODBCColumns(int32_t connection);                                                             // 1425
int32_t ODBCBindColumn(int32_t statement, int32_t column, KORVAN_ARRAY_PARAMS(values));              // 1427
unsigned char* ODBCConnectName(unsigned char* result);                                               // 1450
int32_t ODBCSetRows(int32_t connection, const unsigned char* table, const unsigned char* setColumn,
                    const unsigned char* keyColumn, KORVAN_ARRAY_PARAMS(values), KORVAN_ARRAY_PARAMS(keys));  // 1451
int32_t ODBCCreateTable(int32_t connection, const unsigned char* table, KORVAN_ARRAY_PARAMS(names),
                        KORVAN_ARRAY_PARAMS(types));                                                 // 1477
int32_t ODBCInsertRow(int32_t connection, const unsigned char* table, KORVAN_ARRAY_PARAMS(columns),
                      KORVAN_ARRAY_PARAMS(values));                                                  // 1478
int32_t ODBCColumns2(int32_t connection, const unsigned char* catalog, const unsigned char* schema,
                     const unsigned char* table, const unsigned char* column);                       // 1529
int32_t ODBCSetRowsType(int32_t connection, const unsigned char* table, const unsigned char* setColumn,
                        const unsigned char* keyColumn, KORVAN_ARRAY_PARAMS(values), KORVAN_ARRAY_PARAMS(keys),
                        int32_t valuesSqlType, int32_t keysSqlType);                                       // 1531
int32_t ODBCExecuteArray(int32_t connection, KORVAN_ARRAY_PARAMS(sql));                             // 1532
int32_t ODBCKeyword(const unsigned char* word);                                                      // 1533

// The environment, made on the first connect; false when ODBC is not on this machine.
bool InitSQLEnvironment();
// Frees every statement and connection block code left open, then the environment (the
// program ends).
void FreeSQLEnvironment();

}  // namespace runtime
