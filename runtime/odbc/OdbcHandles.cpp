// runtime/odbc/OdbcHandles.cpp
#include "runtime/odbc/OdbcHandles.h"

#include <map>
#include <vector>

#include "runtime/odbc/OdbcLibrary.h"

namespace {

// Maps the ids block code holds to driver manager handles through one table. GiveOdbcId adds an
// entry, OdbcHandle reads it, and ForgetOdbcId only drops it, so its callers free the handle
// themselves. FreeAllOdbcHandles does both for everything left.
struct Entry {
    SQLSMALLINT type;
    SQLHANDLE handle;
    int32_t connection;
};

std::map<int32_t, Entry> gIds;
// Ids are never handed out twice in a run, so a stale id cannot reach a newer handle.
int32_t gNextId = 1;

}  // namespace

int32_t GiveOdbcId(SQLSMALLINT type, SQLHANDLE handle, int32_t connection) {
    // Refuses with 0 rather than overflow the counter.
    if (gNextId == INT32_MAX) return 0;
    const int32_t id = gNextId++;
    gIds[id] = {type, handle, connection};
    return id;
}

SQLHANDLE OdbcHandle(int32_t id, SQLSMALLINT type) {
    const auto it = gIds.find(id);
    return it != gIds.end() && it->second.type == type ? it->second.handle : SQL_NULL_HANDLE;
}

void ForgetOdbcId(int32_t id) {
    const auto it = gIds.find(id);
    if (it == gIds.end()) return;
    if (it->second.type == SQL_HANDLE_DBC) {
        // A connection's own entry holds connection 0, so this loop leaves it for the erase below.
        for (auto s = gIds.begin(); s != gIds.end();)
            s = s->second.connection == id ? gIds.erase(s) : std::next(s);
    }
    gIds.erase(id);
}

void FreeAllOdbcHandles() {
    const OdbcApi* odbc = Odbc();
    if (odbc != nullptr) {
        for (const SQLSMALLINT type : {SQL_HANDLE_STMT, SQL_HANDLE_DBC}) {
            for (const auto& [id, e] : gIds) {
                if (e.type != type) continue;
                // ODBC will not free a connection that is still connected.
                if (type == SQL_HANDLE_DBC) odbc->Disconnect(e.handle);
                odbc->FreeHandle(type, e.handle);
            }
        }
    }
    gIds.clear();
}
