/*
 * Runs a server inside the test process over a generated catalogue and a database file, and talks
 * to it by HTTP on the loopback address. The first test follows one life cycle: start, create a
 * user, fetch a picture, stop, then open a second server on the same files. The other checks that
 * a missing manifest makes construction throw.
 */
#include "server/EmbeddedServer.hpp"

#include <gtest/gtest.h>

#include "server/ServerLog.hpp"
#include "tests/server/FixtureCatalogue.hpp"
#include "tests/server/TempDir.hpp"
#include "tests/server/TestHttpClient.hpp"

namespace peelora::server::testing {

TEST(EmbeddedServer, ServesTheCatalogueOnALoopbackPortAndStops) {
  ServerLog::setQuiet(true);
  TempDir dir;
  std::string manifest = FixtureCatalogue::write(dir.path(), 6, 2).string();
  std::string database = (dir.path() / "data" / "backend.db").string();
  std::filesystem::create_directories(dir.path() / "data");
  auto server = EmbeddedServer::start(database, manifest);
  ASSERT_EQ(server->baseUrl(), "http://127.0.0.1:" + std::to_string(server->port()));

  TestHttpClient client(server->port());
  auto created = client.result("createUser", {{"username", "Embedded"}, {"deviceId", "embedded-device"}});
  EXPECT_EQ(created["status"], "CREATED");
  auto bundle = client.result("freePlayPicturesBundle", {{"userId", "embedded-device"}});
  ASSERT_EQ(bundle["pictures"].size(), 6u);
  std::string url = bundle["pictures"][0]["url"];
  // rfind with position 0 can match only at the start, so this is a prefix test. The next request
  // relies on it when it cuts the base URL off to get the path.
  ASSERT_EQ(url.rfind(server->baseUrl() + "/pictures/", 0), 0u) << url;
  EXPECT_EQ(client.request("GET", url.substr(server->baseUrl().size())).status, 200);
  // The operator console's pages are the standalone server's, even where they lie beside the game.
  EXPECT_EQ(client.request("GET", "/console/").status, 404);

  // The port is kept for the request after the stop, which must fail to connect. The second stop
  // checks that stopping twice does no harm.
  unsigned short port = server->port();
  server->stop();
  server->stop();
  EXPECT_THROW(TestHttpClient(port).request("GET", "/healthz"), std::exception);

  // The data is in the file: a new embedded server finds the account.
  EmbeddedServer again(database, manifest);
  TestHttpClient next(again.port());
  EXPECT_EQ(next.result("getUserByDeviceId", {{"userId", "embedded-device"}})["username"], "Embedded");
}

TEST(EmbeddedServer, AManifestThatCannotBeReadFailsTheStart) {
  TempDir dir;
  EXPECT_THROW(EmbeddedServer((dir.path() / "x.db").string(), (dir.path() / "missing.json").string()),
               std::runtime_error);
}

}  // namespace peelora::server::testing
