#pragma once

#include <pqxx/connection>

namespace peelora::server {

// The versioned layout of the PostgreSQL store: the same tables, keys and meaning as the SQLite
// store at each version (STORE_SCHEMA_VERSION), with PostgreSQL's types. The version lives in
// the table peelora_schema of the first schema on the search path.
class PostgresSchema {
 public:
  // 0 for a database that was never migrated.
  static int version(pqxx::connection& connection);
  // Takes the data to STORE_SCHEMA_VERSION in one transaction. Processes that start at the same
  // time take turns through an advisory lock, so each migration runs once.
  // Throws StoreError when the data is newer than this server.
  static void migrate(pqxx::connection& connection);
};

}  // namespace peelora::server
