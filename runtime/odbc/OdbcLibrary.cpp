// runtime/odbc/OdbcLibrary.cpp
#include "runtime/odbc/OdbcLibrary.h"

#include <cstring>
#include <odbcinst.h>

#include "host/sharedlib/SharedLibrary.h"

namespace {

// Finds the ODBC driver manager at run time and binds its entry points into one table of function
// pointers. CheckForODBC first asks the installer library whether the driver manager is set up,
// then loads it. Odbc() gives the table only after every entry point was bound, so callers get
// either the whole table or null.
constexpr const char* kDriverManager = "libodbc.so.2";
constexpr const char* kInstaller = "libodbcinst.so.2";
constexpr int kDriverManagerPathLength = 300;

std::string gDriverManager = kDriverManager;
std::string gInstaller = kInstaller;
OdbcApi gApi;
bool gLoaded = false;

// The driver manager answers where it keeps its configuration; a failing answer means
// it is not installed properly.
bool DriverManagerInstalled(host::SharedLibrary& installer) {
    using InstallFn = BOOL (*)(LPSTR, WORD, WORD*);
    InstallFn install = nullptr;
    if (!installer.Bind("SQLInstallDriverManager", install)) return false;
    // One byte more than the length passed on, so a zero always follows the path.
    char path[kDriverManagerPathLength + 1] = {};
    WORD length = 0;
    return install(path, kDriverManagerPathLength, &length) && path[0] != 0;
}

bool LoadDriverManager(host::SharedLibrary& dm) {
    // Stops at the first name that is missing. The table is then partly filled, and gLoaded stays
    // false to hide it.
    return dm.Bind("SQLAllocHandle", gApi.AllocHandle) && dm.Bind("SQLFreeHandle", gApi.FreeHandle) &&
           dm.Bind("SQLSetEnvAttr", gApi.SetEnvAttr) && dm.Bind("SQLConnect", gApi.Connect) &&
           dm.Bind("SQLDriverConnect", gApi.DriverConnect) && dm.Bind("SQLGetInfo", gApi.GetInfo) &&
           dm.Bind("SQLDisconnect", gApi.Disconnect) && dm.Bind("SQLExecDirect", gApi.ExecDirect) &&
           dm.Bind("SQLPrepare", gApi.Prepare) && dm.Bind("SQLExecute", gApi.Execute) &&
           dm.Bind("SQLCloseCursor", gApi.CloseCursor) && dm.Bind("SQLNumResultCols", gApi.NumResultCols) &&
           dm.Bind("SQLBindCol", gApi.BindCol) && dm.Bind("SQLBindParameter", gApi.BindParameter) &&
           dm.Bind("SQLFetch", gApi.Fetch) && dm.Bind("SQLColAttribute", gApi.ColAttribute) &&
           dm.Bind("SQLTables", gApi.Tables) && dm.Bind("SQLColumns", gApi.Columns) &&
           dm.Bind("SQLSetStmtAttr", gApi.SetStmtAttr) && dm.Bind("SQLGetDiagRec", gApi.GetDiagRec);
}

}  // namespace

const OdbcApi* Odbc() { return gLoaded ? &gApi : nullptr; }

bool CheckForODBC() {
    // Only success is remembered, so a failed search is made anew at the next call.
    if (gLoaded) return true;
    host::SharedLibrary installer("ODBC installer library", gInstaller);
    if (!installer.Open() || !DriverManagerInstalled(installer)) return false;
    host::SharedLibrary dm("ODBC driver manager", gDriverManager);
    if (!dm.Open()) return false;
    gLoaded = LoadDriverManager(dm);
    return gLoaded;
}

void SetOdbcLibraryNames(const std::string& driverManager, const std::string& installer) {
    gDriverManager = driverManager.empty() ? kDriverManager : driverManager;
    gInstaller = installer.empty() ? kInstaller : installer;
    // Makes the next CheckForODBC load under the new names.
    ForgetOdbcLibrary();
}

void ForgetOdbcLibrary() {
    // Open handles must be released before this: with gLoaded false, FreeAllOdbcHandles drops its
    // ids without freeing what they name.
    gLoaded = false;
    std::memset(&gApi, 0, sizeof gApi);
}
