/*
 * Gives a test a running server of its own, a client on its port and a clock that the test can
 * move. SetUp chooses the store, writes the fixture catalogue and sets the clock before it starts
 * the server, which needs these three. A restart builds a new server and client over the same
 * data, and teardown stops the server before the schema object goes.
 */
#include "tests/server/ServerContractTest.hpp"

#include "server/ServerLog.hpp"
#include "server/store/StoreFactory.hpp"
#include "server/store/sqlite/SqliteStore.hpp"

namespace peelora::server::testing {

// GoogleTest reports a failure for a parameterized suite without an instantiation; this lets a
// program link the fixture without one.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ServerContractTest);

void ServerContractTest::SetUp() {
  if (GetParam() == "Postgres") {
    schema_ = PostgresTestSchema::create();
    // The skip returns from SetUp at once, yet TearDown still runs, so stopServer must cope with a
    // server that was not created.
    if (!schema_) GTEST_SKIP() << PostgresTestSchema::SKIP_MESSAGE;
  }
  ServerLog::setQuiet(true);
  manifest_ = FixtureCatalogue::write(dir_.path(), FREE_PLAY_PICTURES, CHALLENGE_PICTURES);
  // Tuesday 10:00 UTC of a random week between the years 2200 and 2290.
  int64_t week = 12000 + static_cast<int64_t>(random_() % 4700);
  // ManualClock takes milliseconds while Calendar counts seconds, so the whole sum is scaled last.
  clock_ = std::make_shared<ManualClock>((Calendar::weekStart(week) + Calendar::DAY_SECONDS + 10 * 3600) * 1000);
  startServer();
}

void ServerContractTest::TearDown() {
  stopServer();
  schema_.reset();
}

std::unique_ptr<Store> ServerContractTest::openStore() {
  if (schema_) return peelora::server::openStore(schema_->url());
  return std::make_unique<SqliteStore>((dir_.path() / "server.db").string());
}

void ServerContractTest::startServer(const char* secret, const std::string& publicUrl) {
  // A restart first ends the earlier server, so two servers do not work on one store.
  stopServer();
  ServerSettings settings;
  settings.http.host = "127.0.0.1";
  settings.http.port = 0;
  settings.http.threads = 4;
  settings.workerThreads = 16;
  settings.catalogueManifest = manifest_.string();
  settings.publicUrl = publicUrl;
  settings.configTimeToLive = std::chrono::milliseconds(0);  // a value set by a test applies at once
  server_ = std::make_unique<Server>(settings, secret != nullptr ? AdminSecret(secret) : AdminSecret(), openStore(),
                                     clock_);
  server_->start();
  client_ = std::make_unique<TestHttpClient>(server_->port());
}

void ServerContractTest::stopServer() {
  client_.reset();
  if (server_) server_->stop();
  server_.reset();
}

std::string ServerContractTest::uniqueDevice() {
  char text[40];
  std::snprintf(text, sizeof text, "device-%016llx", static_cast<unsigned long long>(random_()));
  return text;
}

std::string ServerContractTest::uniqueName(size_t length) {
  std::string name = "P";
  static const char* LETTERS = "abcdefghijklmnopqrstuvwxyz0123456789";
  while (name.size() < length) name += LETTERS[random_() % 36];
  return name;
}

std::string ServerContractTest::newPlayer(const std::string& name) {
  std::string device = uniqueDevice();
  auto result = client_->result("createUser", {{"username", name.empty() ? uniqueName() : name}, {"deviceId", device}});
  EXPECT_EQ(result.at("status"), "CREATED");
  return device;
}

}  // namespace peelora::server::testing
