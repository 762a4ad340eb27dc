/*
 * Tests how the platform services are put together from the settings and taken down again, using a
 * local HTTP server in place of the backend. Each test calls install, makes a function call
 * through the installed client, and ends with shutdown, since the services are reached through
 * process-wide accessors and would otherwise carry over into the next test. A configured address
 * is used directly; without one, the launcher is started and its address is used. The server's
 * recorded requests show where a call really went.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "TestHttpServer.hpp"
#include "platform/net/FunctionsClient.hpp"
#include "platform/services/KeyValueStore.hpp"
#include "platform/services/PlatformServices.hpp"
#include "platform/services/desktop/SqliteKeyValueStore.hpp"

namespace peelora {
namespace {

namespace fs = std::filesystem;
using test::TestHttpServer;
using namespace std::chrono_literals;

// Counts starts and stops without running a process. An empty address makes it act as a backend
// that could not start.
class CountingLauncher : public BackendLauncher {
 public:
  explicit CountingLauncher(std::string url) : url_(std::move(url)) {}
  std::string start() override {
    ++starts;
    return url_;
  }
  void stop() override { ++stops; }
  int starts = 0;
  int stops = 0;

 private:
  std::string url_;
};

class PlatformServicesTest : public ::testing::Test {
 protected:
  PlatformServicesTest() : dir_(fs::temp_directory_path() / ("peelora-install-" + std::to_string(::getpid()))) {
    // The folder is removed but not created, so the data directory can exist later only if install
    // made it.
    fs::remove_all(dir_);
  }
  ~PlatformServicesTest() override { fs::remove_all(dir_); }

  // Makes one call and waits for its outcome: "ok" on success, otherwise the status of the
  // failure.
  std::string callPath() {
    // Both callbacks share ownership of the promise, so it stays valid for whichever of them runs,
    // on whatever thread.
    auto done = std::make_shared<std::promise<std::string>>();
    FunctionsClient::getInstance("us-east4")->call(
        "getDbMetadata", std::nullopt, [done](const nlohmann::json&) { done->set_value("ok"); },
        [done](const FunctionsFailure& f) { done->set_value(f.status); });
    auto future = done->get_future();
    EXPECT_EQ(future.wait_for(10s), std::future_status::ready);
    return future.get();
  }

  fs::path dir_;
  TestHttpServer server_{[](const TestHttpServer::Request&) { return TestHttpServer::Reply{200, R"({"result":{}})"}; }};
};

TEST_F(PlatformServicesTest, WithABackendAddressNothingIsStartedAndCallsGoThere) {
  Settings s;
  s.dataDir = (dir_ / "data").string();
  s.backendUrl = server_.baseUrl();
  // callPath always asks for "us-east4", yet the request goes to /europe-west1/, so the region in
  // the settings decides the path.
  s.region = "europe-west1";
  // This address differs from the test server's, so a call sent to the launcher's backend would
  // not be recorded by the server.
  auto launcher = std::make_shared<CountingLauncher>("http://127.0.0.1:1");

  ASSERT_TRUE(PlatformServices::install(s, {launcher, ""}));

  EXPECT_EQ(launcher->starts, 0);
  EXPECT_EQ(callPath(), "ok");
  EXPECT_EQ(server_.requests().at(0).path, "/europe-west1/getDbMetadata");
  EXPECT_TRUE(fs::is_directory(s.dataDir));
  EXPECT_NE(dynamic_cast<SqliteKeyValueStore*>(&KeyValueStore::instance()), nullptr);
  PlatformServices::shutdown();
  // A launcher that was never started is not stopped either.
  EXPECT_EQ(launcher->stops, 0);
}

TEST_F(PlatformServicesTest, WithoutAnAddressTheLauncherStartsTheBackendAndStopsItAtExit) {
  Settings s;
  s.dataDir = (dir_ / "data").string();
  auto launcher = std::make_shared<CountingLauncher>(server_.baseUrl());

  ASSERT_TRUE(PlatformServices::install(s, {launcher, ""}));

  EXPECT_EQ(launcher->starts, 1);
  EXPECT_EQ(PlatformServices::backend()->get(), server_.baseUrl());
  EXPECT_EQ(callPath(), "ok");
  EXPECT_EQ(server_.requests().at(0).path, "/us-east4/getDbMetadata");
  PlatformServices::shutdown();
  EXPECT_EQ(launcher->stops, 1);
}

TEST_F(PlatformServicesTest, ABackendThatCannotStartLeavesCallsFailingAsUnavailable) {
  Settings s;
  s.dataDir = (dir_ / "data").string();
  // install reports the failure but still leaves a usable client, whose calls end with a status
  // instead of staying unanswered.
  EXPECT_FALSE(PlatformServices::install(s, {std::make_shared<CountingLauncher>(""), ""}));
  EXPECT_EQ(callPath(), "UNAVAILABLE");
  PlatformServices::shutdown();
}

TEST_F(PlatformServicesTest, ServicesInstalledAgainAfterAShutdownReachTheBackend) {
  Settings s;
  s.dataDir = (dir_ / "data").string();
  s.backendUrl = server_.baseUrl();
  // With an address in the settings no launcher is needed, so a null one is accepted.
  ASSERT_TRUE(PlatformServices::install(s, {nullptr, ""}));
  EXPECT_EQ(callPath(), "ok");
  PlatformServices::shutdown();

  ASSERT_TRUE(PlatformServices::install(s, {nullptr, ""}));
  EXPECT_EQ(callPath(), "ok");
  // One request per installation shows that the second call reached the server through the newly
  // installed services.
  EXPECT_EQ(server_.requests().size(), 2u);
  PlatformServices::shutdown();
}

}  // namespace
}  // namespace peelora
