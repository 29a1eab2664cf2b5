// runtime/odbc/OdbcHandles.h
#pragma once
// The driver manager's handles as block code holds them: 32-bit ids from a table, never
// the pointers themselves. An id that names nothing (or a handle of the other kind)
// reads as no handle.
#include <sql.h>

#include <cstdint>

// A new id for the handle; a statement remembers its connection, so that disconnecting
// forgets the statements the driver manager frees with it.
int32_t GiveOdbcId(SQLSMALLINT type, SQLHANDLE handle, int32_t connection = 0);
// The handle of the id when it is of that kind, else null.
SQLHANDLE OdbcHandle(int32_t id, SQLSMALLINT type);
// Forgets the id (and, for a connection, the ids of its statements).
void ForgetOdbcId(int32_t id);
// Frees every handle still held, statements first, and forgets them all.
void FreeAllOdbcHandles();
