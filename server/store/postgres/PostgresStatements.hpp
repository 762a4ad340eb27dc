#pragma once

#include <pqxx/connection>

namespace peelora::server {

// Every statement the PostgreSQL store runs, by name, defined on each connection of the pool
// (libpqxx prepares one on the server when it is first used on that connection). All of them
// take their values as parameters.
class PostgresStatements {
 public:
  static void define(pqxx::connection& connection);
};

}  // namespace peelora::server
