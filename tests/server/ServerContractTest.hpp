#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "server/ManualClock.hpp"
#include "server/Server.hpp"
#include "server/domain/Calendar.hpp"
#include "tests/server/FixtureCatalogue.hpp"
#include "tests/server/TempDir.hpp"
#include "tests/server/TestHttpClient.hpp"
#include "tests/server_postgres/PostgresTestSchema.hpp"

namespace peelora::server::testing {

// A real server on a loopback port with an injected clock and a fixture catalogue, over the
// store named by the parameter: "Sqlite" (a fresh file) or "Postgres" (a schema of its own in the
// database at PEELORA_TEST_POSTGRES_URL; skipped when unset). Either way a test sees only its own
// players and configuration; it runs in a week far in the future, picked at random.
class ServerContractTest : public ::testing::TestWithParam<std::string> {
 public:
  static constexpr const char* SECRET =
      "0f8e3f52-3b7a-4c1e-9d2a-6b5e4f3a2c1d-7c6b5a49-3827-4615-a4b3-c2d1e0f9a8b7";
  static constexpr int FREE_PLAY_PICTURES = 24;
  static constexpr int CHALLENGE_PICTURES = 6;

 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts (again) over the same store data; a null secret starts without administration. An
  // empty public URL means the bound address.
  void startServer(const char* secret = SECRET, const std::string& publicUrl = "");
  void stopServer();

  std::string uniqueDevice();
  // A valid user name no other test uses; length is in characters (at least 9).
  std::string uniqueName(size_t length = 10);
  // Creates an account and returns its device id.
  std::string newPlayer(const std::string& name = "");

  TestHttpClient& client() { return *client_; }
  Store& store() { return server_->store(); }
  Server& server() { return *server_; }
  ManualClock& clock() { return *clock_; }
  int64_t week() const { return Calendar::week(clock_->nowSeconds()); }
  int64_t day() const { return Calendar::day(clock_->nowSeconds()); }
  std::string baseUrl() const { return server_->localUrl(); }
  unsigned short port() const { return server_->port(); }
  const std::filesystem::path& catalogueFolder() const { return dir_.path(); }

 private:
  std::unique_ptr<Store> openStore();

  TempDir dir_;
  std::unique_ptr<PostgresTestSchema> schema_;
  std::filesystem::path manifest_;
  std::shared_ptr<ManualClock> clock_;
  std::unique_ptr<Server> server_;
  std::unique_ptr<TestHttpClient> client_;
  std::mt19937_64 random_{std::random_device{}()};
};

}  // namespace peelora::server::testing
