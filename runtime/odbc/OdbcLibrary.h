// runtime/odbc/OdbcLibrary.h
#pragma once
// The ODBC driver manager and its installer library, loaded when block code first
// connects: a machine without them still runs every model, and the connect functions
// tell block code that ODBC is not there.
#include <sql.h>
#include <sqlext.h>

#include <string>

struct OdbcApi {
    SQLRETURN (*AllocHandle)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*);
    SQLRETURN (*FreeHandle)(SQLSMALLINT, SQLHANDLE);
    SQLRETURN (*SetEnvAttr)(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER);
    SQLRETURN (*Connect)(SQLHDBC, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT);
    SQLRETURN (*DriverConnect)(SQLHDBC, SQLHWND, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*,
                               SQLUSMALLINT);
    SQLRETURN (*GetInfo)(SQLHDBC, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*);
    SQLRETURN (*Disconnect)(SQLHDBC);
    SQLRETURN (*ExecDirect)(SQLHSTMT, SQLCHAR*, SQLINTEGER);
    SQLRETURN (*Prepare)(SQLHSTMT, SQLCHAR*, SQLINTEGER);
    SQLRETURN (*Execute)(SQLHSTMT);
    SQLRETURN (*CloseCursor)(SQLHSTMT);
    SQLRETURN (*NumResultCols)(SQLHSTMT, SQLSMALLINT*);
    SQLRETURN (*BindCol)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*);
    SQLRETURN (*BindParameter)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN, SQLSMALLINT,
                               SQLPOINTER, SQLLEN, SQLLEN*);
    SQLRETURN (*Fetch)(SQLHSTMT);
    SQLRETURN (*ColAttribute)(SQLHSTMT, SQLUSMALLINT, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*, SQLLEN*);
    SQLRETURN (*Tables)(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                        SQLSMALLINT);
    SQLRETURN (*Columns)(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                         SQLSMALLINT);
    SQLRETURN (*SetStmtAttr)(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER);
    SQLRETURN (*GetDiagRec)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR*, SQLINTEGER*, SQLCHAR*, SQLSMALLINT,
                            SQLSMALLINT*);
};

// The driver manager's functions once `CheckForODBC` has loaded them; null before.
const OdbcApi* Odbc();

// True when the installer library answers with the driver manager's folder (at most 300
// characters) and the driver manager itself loads; its functions are then in `Odbc()`.
bool CheckForODBC();

// The libraries looked for ("" goes back to the system's). Tests use it to stand for a
// machine without ODBC.
void SetOdbcLibraryNames(const std::string& driverManager, const std::string& installer);
// Forgets the loaded functions (the libraries stay loaded, as the driver manager wants).
void ForgetOdbcLibrary();
