// runtime/odbc/OdbcLibrary.cpp
#include "runtime/odbc/OdbcLibrary.h"

#include <dlfcn.h>

#include <cstring>
#include <odbcinst.h>

namespace {

constexpr const char* kDriverManager = "libodbc.so.2";
constexpr const char* kInstaller = "libodbcinst.so.2";
constexpr int kDriverManagerPathLength = 300;

std::string gDriverManager = kDriverManager;
std::string gInstaller = kInstaller;
OdbcApi gApi;
bool gLoaded = false;

template <typename F>
bool Find(void* library, const char* name, F& fn) {
    fn = reinterpret_cast<F>(dlsym(library, name));
    return fn != nullptr;
}

// The driver manager answers where it keeps its configuration; a failing answer means
// it is not installed properly.
bool DriverManagerInstalled(void* installer) {
    using InstallFn = BOOL (*)(LPSTR, WORD, WORD*);
    InstallFn install = nullptr;
    if (!Find(installer, "SQLInstallDriverManager", install)) return false;
    char path[kDriverManagerPathLength + 1] = {};
    WORD length = 0;
    return install(path, kDriverManagerPathLength, &length) && path[0] != 0;
}

bool LoadDriverManager(void* dm) {
    return Find(dm, "SQLAllocHandle", gApi.AllocHandle) && Find(dm, "SQLFreeHandle", gApi.FreeHandle) &&
           Find(dm, "SQLSetEnvAttr", gApi.SetEnvAttr) && Find(dm, "SQLConnect", gApi.Connect) &&
           Find(dm, "SQLDriverConnect", gApi.DriverConnect) && Find(dm, "SQLGetInfo", gApi.GetInfo) &&
           Find(dm, "SQLDisconnect", gApi.Disconnect) && Find(dm, "SQLExecDirect", gApi.ExecDirect) &&
           Find(dm, "SQLPrepare", gApi.Prepare) && Find(dm, "SQLExecute", gApi.Execute) &&
           Find(dm, "SQLCloseCursor", gApi.CloseCursor) && Find(dm, "SQLNumResultCols", gApi.NumResultCols) &&
           Find(dm, "SQLBindCol", gApi.BindCol) && Find(dm, "SQLBindParameter", gApi.BindParameter) &&
           Find(dm, "SQLFetch", gApi.Fetch) && Find(dm, "SQLColAttribute", gApi.ColAttribute) &&
           Find(dm, "SQLTables", gApi.Tables) && Find(dm, "SQLColumns", gApi.Columns) &&
           Find(dm, "SQLSetStmtAttr", gApi.SetStmtAttr) && Find(dm, "SQLGetDiagRec", gApi.GetDiagRec);
}

}  // namespace

const OdbcApi* Odbc() { return gLoaded ? &gApi : nullptr; }

bool CheckForODBC() {
    if (gLoaded) return true;
    void* installer = dlopen(gInstaller.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (installer == nullptr || !DriverManagerInstalled(installer)) return false;
    void* dm = dlopen(gDriverManager.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (dm == nullptr) return false;
    gLoaded = LoadDriverManager(dm);
    return gLoaded;
}

void SetOdbcLibraryNames(const std::string& driverManager, const std::string& installer) {
    gDriverManager = driverManager.empty() ? kDriverManager : driverManager;
    gInstaller = installer.empty() ? kInstaller : installer;
    ForgetOdbcLibrary();
}

void ForgetOdbcLibrary() {
    gLoaded = false;
    std::memset(&gApi, 0, sizeof gApi);
}
