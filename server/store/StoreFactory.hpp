#pragma once

#include <memory>
#include <string>

#include "server/store/Store.hpp"

namespace peelora::server {

// Opens the store named by a --db value: "sqlite:PATH" or "postgresql://..." ("postgres://" too).
// Throws StoreError for an unknown form or a store that cannot be opened. sqliteReaders bounds
// the read connections of a SQLite store (0: one per processor).
std::unique_ptr<Store> openStore(const std::string& dbUrl, size_t sqliteReaders = 0);

// For a process that serves the store for a long time: reserves now the memory its caches fill
// over time (SQLite's page caches), so that the process's memory stays flat. Before the first
// store opens; nothing for PostgreSQL.
void reserveStoreMemory(const std::string& dbUrl, size_t sqliteReaders = 0);

// Defined in server/store/postgres/ when that folder is built (PEELORA_WITH_POSTGRES).
std::unique_ptr<Store> openPostgresStore(const std::string& url);

}  // namespace peelora::server
