#pragma once

#include "server/store/sqlite/SqliteConnection.hpp"

namespace peelora::server {

// The versioned layout of the SQLite file. The version lives in PRAGMA user_version; each
// migration moves it up by one inside one transaction, so a file is never half migrated.
class SqliteSchema {
 public:
  // Brings the file up to STORE_SCHEMA_VERSION; throws StoreError for a file newer than this program.
  static void migrate(SqliteConnection& connection);
  static int version(SqliteConnection& connection);
};

}  // namespace peelora::server
