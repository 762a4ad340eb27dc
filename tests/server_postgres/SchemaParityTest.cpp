// Both stores keep the same layout at each schema version: the same tables with the same columns
// and the same indexes, so data and queries mean the same in either.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include <pqxx/pqxx>

#include "server/store/postgres/PostgresStore.hpp"
#include "server/store/sqlite/SqliteConnection.hpp"
#include "server/store/sqlite/SqliteStore.hpp"
#include "tests/server/TempDir.hpp"
#include "tests/server_postgres/PostgresTestSchema.hpp"

namespace peelora::server::testing {

namespace {

using Layout = std::map<std::string, std::set<std::string>>;  // table -> columns, or "index:NAME"

Layout sqliteLayout(const std::string& path) {
  SqliteConnection connection(path, true);
  Layout layout;
  // points_log is the bookkeeping of the SQLite store's own log of point writes, as peelora_schema
  // is PostgreSQL's of its version: left out on both sides.
  SqliteStatement tables = connection.statement(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' AND name <> 'points_log' "
      "ORDER BY name");
  std::set<std::string> names;
  while (tables.step()) names.insert(tables.columnText(0));
  for (const std::string& table : names) {
    SqliteStatement columns = connection.statement("SELECT name FROM pragma_table_info(?1)");
    columns.bind(1, table);
    while (columns.step()) layout[table].insert(columns.columnText(0));
    SqliteStatement indexes = connection.statement(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL");
    indexes.bind(1, table);
    while (indexes.step()) layout[table].insert("index:" + indexes.columnText(0));
  }
  return layout;
}

Layout postgresLayout(const PostgresTestSchema& schema) {
  pqxx::connection connection(schema.url());
  pqxx::nontransaction tx(connection);
  Layout layout;
  for (const pqxx::row& row : tx.exec_params(
           "SELECT table_name, column_name FROM information_schema.columns WHERE table_schema = $1 "
           "AND table_name <> 'peelora_schema'",
           schema.name())) {
    layout[row[0].as<std::string>()].insert(row[1].as<std::string>());
  }
  // Indexes made by CREATE INDEX; those behind PRIMARY KEY and UNIQUE constraints are left out,
  // as SQLite's automatic ones are.
  for (const pqxx::row& row : tx.exec_params(
           "SELECT i.tablename, i.indexname FROM pg_indexes i WHERE i.schemaname = $1 "
           "AND i.tablename <> 'peelora_schema' AND NOT EXISTS (SELECT 1 FROM pg_constraint c "
           "JOIN pg_namespace n ON n.oid = c.connamespace WHERE n.nspname = $1 AND c.conname = i.indexname)",
           schema.name())) {
    layout[row[0].as<std::string>()].insert("index:" + row[1].as<std::string>());
  }
  return layout;
}

}  // namespace

TEST(SchemaParity, BothStoresHaveTheSameTablesColumnsAndIndexes) {
  auto schema = PostgresTestSchema::create();
  if (!schema) GTEST_SKIP() << PostgresTestSchema::SKIP_MESSAGE;
  TempDir dir;
  std::string path = (dir.path() / "parity.db").string();
  { SqliteStore sqlite(path); }
  { PostgresStore postgres(schema->url()); }
  Layout sqlite = sqliteLayout(path);
  Layout postgres = postgresLayout(*schema);
  // SQLite keys free-play days by day first (its writer then adds a day's rows to one place of one
  // tree); PostgreSQL keys them by player and keeps this index by day beside the key.
  EXPECT_EQ(postgres["free_play_days"].erase("index:free_play_days_day"), 1u);
  EXPECT_FALSE(sqlite.empty());
  EXPECT_EQ(postgres, sqlite);
}

}  // namespace peelora::server::testing
