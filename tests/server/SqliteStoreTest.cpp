#include <filesystem>

#include "server/store/StoreError.hpp"
#include "server/store/sqlite/SqliteConnection.hpp"
#include "server/store/sqlite/SqliteStore.hpp"
#include "tests/server/StoreContract.hpp"
#include "tests/server/TempDir.hpp"

namespace peelora::server::testing {

namespace {

class SqliteHarness final : public StoreHarness {
 public:
  std::unique_ptr<Store> open() override { return std::make_unique<SqliteStore>(path()); }
  void execute(const std::string& sql) override { SqliteConnection(path(), false).exec(sql); }
  void setSchemaVersion(int version) override { execute("PRAGMA user_version = " + std::to_string(version)); }

 private:
  std::string path() const { return (dir_.path() / "peelora.db").string(); }
  TempDir dir_;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Sqlite, StoreContractTest,
                         ::testing::Values(StoreHarnessMaker{"Sqlite", [] { return std::make_unique<SqliteHarness>(); }}),
                         StoreContractTest::label);

TEST(SqliteStore, RefusesAFileFromANewerServer) {
  TempDir dir;
  std::string path = (dir.path() / "peelora.db").string();
  { SqliteStore store(path); }
  {
    SqliteConnection connection(path, false);
    connection.exec("PRAGMA user_version = 99");
  }
  EXPECT_THROW(SqliteStore store(path), StoreError);
}

}  // namespace peelora::server::testing
