/*
 * Chooses the store implementation by the prefix of the database address. Both functions share one
 * test for the SQLite prefix, so page caches are reserved only for an address that would go to the
 * SQLite store.
 */
#include "server/store/StoreFactory.hpp"

#include "server/store/StoreError.hpp"
#include "server/store/sqlite/SqliteStore.hpp"

namespace peelora::server {

namespace {
bool isSqlite(const std::string& dbUrl) { return dbUrl.rfind("sqlite:", 0) == 0; }
}  // namespace

std::unique_ptr<Store> openStore(const std::string& dbUrl, size_t sqliteReaders) {
  if (isSqlite(dbUrl)) {
    // Seven is the length of "sqlite:", so "sqlite:data/a.db" gives the path "data/a.db".
    std::string path = dbUrl.substr(7);
    if (path.empty()) throw StoreError("sqlite: needs a file path");
    return std::make_unique<SqliteStore>(path, sqliteReaders);
  }
  if (dbUrl.rfind("postgresql://", 0) == 0 || dbUrl.rfind("postgres://", 0) == 0) {
#ifdef PEELORA_WITH_POSTGRES
    return openPostgresStore(dbUrl);
#else
    throw StoreError("this build has no PostgreSQL store");
#endif
  }
  throw StoreError("unknown database address; use sqlite:PATH or postgresql://...");
}

void reserveStoreMemory(const std::string& dbUrl, size_t sqliteReaders) {
  if (isSqlite(dbUrl)) SqliteStore::reservePageCaches(sqliteReaders);
}

}  // namespace peelora::server
