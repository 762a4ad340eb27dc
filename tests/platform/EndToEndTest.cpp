/*
 * Runs the platform services against a real embedded backend inside the test process, with a
 * SQLite database in a temporary folder. Most tests install the services, make calls through the
 * same global clients the game uses, and shut everything down before the folder is deleted. What
 * the backend stored is then read straight from its database file, which needs the backend stopped
 * first. Network answers arrive through callbacks, so the tests wait on promises or poll, and
 * picture downloads also need the dispatcher drained on the test's own thread.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <future>

#include "TestHttpServer.hpp"
#include "WaitFor.hpp"
#include "engine/Dispatcher.hpp"
#include "engine/Log.hpp"
#include "platform/net/FunctionsClient.hpp"
#include "platform/net/ImageDecoder.hpp"
#include "platform/net/ImageDownload.hpp"
#include "platform/services/AnalyticsClient.hpp"
#include "platform/services/CrashReporter.hpp"
#include "platform/services/DataFile.hpp"
#include "platform/services/DependencyCheck.hpp"
#include "platform/services/Device.hpp"
#include "platform/services/PlatformServices.hpp"
#include "platform/services/RemoteConfigClient.hpp"
#include "platform/services/embedded/EmbeddedBackend.hpp"
#include "platform/services/http/HttpAnalyticsClient.hpp"
#include "platform/services/http/HttpCrashReporter.hpp"

namespace peelora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::waitFor;

// The answer of one call in a single value: result has meaning when succeeded is true, failure
// when it is false.
struct Outcome {
  bool succeeded = false;
  nlohmann::json result;
  FunctionsFailure failure;
};

Outcome callAndWait(const std::string& name, nlohmann::json data) {
  // A promise can't be copied and both callbacks need it, so they share it through a pointer.
  // Setting it twice would throw, which makes a second callback for one call show up.
  auto promise = std::make_shared<std::promise<Outcome>>();
  FunctionsClient::getInstance("us-east4")->call(
      name, std::move(data), [promise](const nlohmann::json& r) { promise->set_value(Outcome{true, r, {}}); },
      [promise](const FunctionsFailure& f) { promise->set_value(Outcome{false, nullptr, f}); });
  // Taking the future after the call is fine: a value set in the meantime is kept in the promise's
  // shared state.
  auto future = promise->get_future();
  EXPECT_EQ(future.wait_for(20s), std::future_status::ready);
  return future.get();
}

// Rows of the backend's database, read after the backend has stopped.
int64_t countRows(const std::string& dbPath, const std::string& sql) {
  sqlite3* db = nullptr;
  // Stays -1 when the database can't be opened or the query is wrong, so such a failure never
  // passes for a count of zero rows.
  int64_t count = -1;
  // Read-only mode keeps a missing database missing instead of creating an empty one.
  if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
      count = sqlite3_column_int64(stmt, 0);
    }
    // The statement has to be finalized before the connection closes, or the close is refused as
    // busy. Both calls accept null, so the failed paths need no branch of their own.
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return count;
}

class EndToEndTest : public ::testing::Test {
 protected:
  // The folder name depends on the process id alone, so the tests of this fixture share one path
  // and rely on running one after another. Each starts with it emptied.
  EndToEndTest() : dir_(fs::temp_directory_path() / ("peelora-e2e-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~EndToEndTest() override { fs::remove_all(dir_); }

  // Default settings apart from the data folder, which keeps every test away from the player's
  // real data.
  Settings settings() const {
    Settings s;
    s.dataDir = dir_.string();
    return s;
  }

  fs::path dir_;
};

TEST_F(EndToEndTest, WithoutABackendAddressTheEmbeddedBackendAnswersRealCalls) {
  const Settings s = settings();
  ASSERT_TRUE(PlatformServices::install(s, {std::make_shared<EmbeddedBackend>(s.dataDir + "/backend.sqlite", ""), ""}));
  // rfind() with start position 0 can match only at the beginning, so this is a prefix test. The
  // port after the colon is left open.
  EXPECT_EQ(PlatformServices::backend()->get().rfind("http://127.0.0.1:", 0), 0u);

  const std::string deviceId = Device::instance().deviceId();
  Outcome none = callAndWait("getUserByDeviceId", {{"userId", deviceId}});
  ASSERT_TRUE(none.succeeded) << none.failure.description;
  // An unknown device is a successful call with a null result, not a failure; a caller can tell
  // "no such user" from "no answer".
  EXPECT_TRUE(none.result.is_null());

  Outcome created = callAndWait("createUser", {{"deviceId", deviceId}, {"username", "Foxglove"}});
  ASSERT_TRUE(created.succeeded) << created.failure.description;
  EXPECT_EQ(created.result["status"], "CREATED");
  // Repeats the first lookup, which now has to find the user just created.
  Outcome found = callAndWait("getUserByDeviceId", {{"userId", deviceId}});
  ASSERT_TRUE(found.succeeded);
  EXPECT_EQ(found.result["username"], "Foxglove");

  std::atomic<int> status{-1};
  DependencyCheck::instance().checkDependencies([&](DependencyStatus st) { status = static_cast<int>(st); });
  ASSERT_TRUE(waitFor([&] { return status >= 0; }));
  EXPECT_EQ(static_cast<DependencyStatus>(status.load()), DependencyStatus::Available);
  EXPECT_NE(Device::instance().internetReachability(), NetworkReachability::NotReachable);

  std::promise<bool> fetched;
  RemoteConfigClient::instance().fetch(30min, [&](bool ok) { fetched.set_value(ok); });
  EXPECT_TRUE(fetched.get_future().get());
  // Shutting down here stops the backend before the fixture's destructor deletes the folder its
  // database lies in.
  PlatformServices::shutdown();
}

// The first "url" text anywhere in a result tree.
std::string firstUrl(const nlohmann::json& tree) {
  // Searches depth first: an object's own "url" wins over those of its children, and a "url" that
  // isn't text is passed over while the search goes on below. An empty text stands for "not
  // found".
  if (tree.is_object()) {
    if (auto url = tree.find("url"); url != tree.end() && url->is_string()) {
      return url->get<std::string>();
    }
  }
  if (tree.is_object() || tree.is_array()) {
    // Iterating over a JSON object yields its values, so the same loop serves objects and arrays.
    for (const auto& child : tree) {
      if (std::string found = firstUrl(child); !found.empty()) {
        return found;
      }
    }
  }
  return "";
}

TEST_F(EndToEndTest, APictureOfTheBundledCatalogueDownloadsFromTheEmbeddedBackend) {
  fs::create_directories(dir_ / "catalogue" / "images" / "animals");
  // Top and bottom halves differ, so a picture turned upside down on its way shows.
  Image fox(55, 60);
  fox.fill(Color{200, 90, 20, 255});
  // Rows 30 to 59 turn blue, leaving 0 to 29 orange.
  for (int y = 30; y < 60; ++y) {
    for (int x = 0; x < 55; ++x) fox.setPixel(x, y, Color{20, 60, 200, 255});
  }
  ASSERT_TRUE(ImageDecoder::savePng(fox, (dir_ / "catalogue" / "images" / "animals" / "fox.png").string()));
  nlohmann::json option = {{"name", "Wolf"}, {"correct", false}};
  // The picture's path is relative to the folder of the manifest, where the file was saved above.
  // The first option is the correct one, and the other three reuse the same wrong answer.
  nlohmann::json picture = {{"category", "Animals"}, {"url", "images/animals/fox.png"}, {"shouldBeScaled", true},
                            {"allowedFreePlay", true}, {"challengeVersion", -1},
                            {"option1", {{"name", "Fox"}, {"correct", true}}}, {"option2", option},
                            {"option3", option}, {"option4", option}, {"width", 55}, {"height", 60}};
  DataFile::write((dir_ / "catalogue" / "catalogue.json").string(), nlohmann::json{{"pictures", {picture}}}.dump());
  Settings s = settings();
  s.catalogueManifest = (dir_ / "catalogue" / "catalogue.json").string();
  // This constructor takes the whole settings, which is how the manifest path reaches the backend.
  ASSERT_TRUE(PlatformServices::install(s, {std::make_shared<EmbeddedBackend>(s), ""}));
  const std::string deviceId = Device::instance().deviceId();
  ASSERT_TRUE(callAndWait("createUser", {{"deviceId", deviceId}, {"username", "Foxglove"}}).succeeded);

  Outcome bundle = callAndWait("freePlayPicturesBundle", {{"userId", deviceId}});
  ASSERT_TRUE(bundle.succeeded) << bundle.failure.description;
  // Searching the tree keeps this test independent of how the bundle nests its pictures.
  const std::string url = firstUrl(bundle.result);
  ASSERT_FALSE(url.empty()) << bundle.result.dump();

  auto download = ImageDownload::start(url);
  // A finished transfer is handed over by the dispatcher, so without draining it isDone() would
  // stay false until the wait ran out.
  ASSERT_TRUE(waitFor([&] {
    Dispatcher::instance().drain();
    return download->isDone();
  }));
  ASSERT_TRUE(download->succeeded()) << url << ": " << download->error();
  EXPECT_EQ(download->image()->width(), 55);
  // One sample from each half. Upside down, row 10 would hold what belongs in row 49, which is
  // blue, and both checks would fail.
  EXPECT_EQ(download->image()->getPixel(10, 10), (Color{200, 90, 20, 255}));
  EXPECT_EQ(download->image()->getPixel(10, 50), (Color{20, 60, 200, 255}));
  PlatformServices::shutdown();
}

TEST_F(EndToEndTest, ADamagedBackendDatabaseIsKeptAndNamedAndTheErrorSaysItIsTheLocalData) {
  const Settings s = settings();
  const std::string db = s.dataDir + "/backend.sqlite";
  // A SQLite file starts with "SQLite format 3" followed by a zero byte. Here the 16th byte is a
  // question mark, and 4080 more bytes fill the file up to 4096, so it is a full page that isn't a
  // database.
  const std::string damaged = "SQLite format 3?" + std::string(4080, 'x');
  ASSERT_TRUE(DataFile::write(db, damaged));
  // Capturing has to begin before the install, whose log lines are searched below.
  Log::capture();

  EXPECT_FALSE(PlatformServices::install(s, {std::make_shared<EmbeddedBackend>(db, ""), ""}));
  EXPECT_TRUE(PlatformServices::localDataUnreadable());
  bool named = false;
  for (const std::string& line : Log::captured()) named = named || line.find(db) != std::string::npos;
  EXPECT_TRUE(named) << "the log names the file";
  // The damaged file must be left byte for byte as it was, since it may still hold something worth
  // rescuing.
  EXPECT_EQ(DataFile::read(db), damaged) << "the file is kept as it was";
  PlatformServices::shutdown();

  // With the file out of the way a fresh database can be made, and the successful install must
  // clear the flag the failed one set.
  fs::remove(db);
  ASSERT_TRUE(PlatformServices::install(s, {std::make_shared<EmbeddedBackend>(db, ""), ""}));
  EXPECT_FALSE(PlatformServices::localDataUnreadable());
  PlatformServices::shutdown();
}

TEST_F(EndToEndTest, TheAdministrationSecretFileOfTheSettingsReachesTheEmbeddedBackend) {
  const std::string secret = "0f8e3f52-3b7a-4c1e-9d2a-6b5e4f3a2c1d";
  Settings s = settings();
  s.adminSecretFile = (dir_ / "admin-secret").string();
  // The newline is not part of the secret, so the call below succeeds only if it is stripped on
  // reading.
  ASSERT_TRUE(DataFile::write(s.adminSecretFile, secret + "\n", true));
  ASSERT_TRUE(PlatformServices::install(s, {std::make_shared<EmbeddedBackend>(s), ""}));

  Outcome allowed = callAndWait("getAllPictures", {{"secret", secret}});
  EXPECT_TRUE(allowed.succeeded) << allowed.failure.description;
  Outcome wrong = callAndWait("getAllPictures", {{"secret", "not-the-secret"}});
  EXPECT_FALSE(wrong.succeeded);
  // A wrong secret must be turned down with this status; any other failure, such as an unreachable
  // backend, would not prove that the secret was compared.
  EXPECT_EQ(wrong.failure.status, "PERMISSION_DENIED");
  PlatformServices::shutdown();
}

TEST_F(EndToEndTest, EventsAndReportsArriveAtTheRealBackend) {
  const Settings s = settings();
  ASSERT_TRUE(PlatformServices::install(s, {std::make_shared<EmbeddedBackend>(s.dataDir + "/backend.sqlite", ""), ""}));
  AnalyticsClient::instance().setUserId("device-e2e");
  AnalyticsClient::instance().logLoginEvent();
  AnalyticsClient::instance().logEvent("game_finished", {{"points", 120}, {"percentage", int64_t{45}}});
  CrashReporter::instance().setUserId("device-e2e");
  CrashReporter::instance().log("Unrecognized response status during creating user: ");
  CrashReporter::instance().logException(std::runtime_error("lookup failed"));

  // Nothing waits for delivery before this, so shutdown has to send what is still queued, and it
  // has to do so while the backend can take it. Afterwards the database file can be read.
  PlatformServices::shutdown();

  const std::string db = s.dataDir + "/backend.sqlite";
  EXPECT_EQ(countRows(db, "SELECT COUNT(*) FROM analytics_events WHERE name IN ('login', 'game_finished')"), 2);
  // Both events carry the user id, because it was set before either was logged.
  EXPECT_EQ(countRows(db, "SELECT COUNT(*) FROM analytics_events WHERE user_id = 'device-e2e'"), 2);
  EXPECT_EQ(countRows(db, "SELECT COUNT(*) FROM crash_reports WHERE message = 'lookup failed' AND user_id = 'device-e2e'"), 1);
}

TEST_F(EndToEndTest, EventsAndReportsWaitOnDiskWhileTheBackendIsDown) {
  const std::string db = (dir_ / "backend.sqlite").string();
  auto http = std::make_shared<HttpClient>();
  auto address = BackendAddress::fixed("http://127.0.0.1:" + std::to_string(test::TestHttpServer::unusedPort()));
  {
    // First half: both clients write to queue files while their address points at a port where
    // nobody listens.
    HttpAnalyticsClient analytics(http, address, (dir_ / "analytics-queue.jsonl").string(), 1h);
    HttpCrashReporter crashes(http, address, (dir_ / "crash-queue.jsonl").string(), "test", 1h);
    analytics.logEvent("free_play_started");
    crashes.logNonFatal("Offline", "while down");
    // The limit keeps a dead backend from holding up the exit. What couldn't be sent stays counted
    // as waiting.
    analytics.shutdown(500ms);
    crashes.shutdown(500ms);
    EXPECT_EQ(analytics.waiting(), 1u);
    EXPECT_EQ(crashes.waiting(), 1u);
  }

  EmbeddedBackend backend(db, "");
  // The clients share this address object, so the new ones below use the real backend without a
  // new configuration.
  address->set(backend.start());
  ASSERT_FALSE(address->get().empty());
  {
    // Second half: new clients over the same queue files must pick up what the earlier ones left
    // behind.
    HttpAnalyticsClient analytics(http, address, (dir_ / "analytics-queue.jsonl").string(), 1h);
    HttpCrashReporter crashes(http, address, (dir_ / "crash-queue.jsonl").string(), "test", 1h);
    analytics.flush();
    // flush() is called for analytics alone, so the crash reporter has to send its leftover report
    // without being told.
    ASSERT_TRUE(waitFor([&] { return analytics.waiting() == 0 && crashes.waiting() == 0; }));
  }
  backend.stop();
  // Exactly one row: the event was neither lost nor delivered twice.
  EXPECT_EQ(countRows(db, "SELECT COUNT(*) FROM analytics_events WHERE name = 'free_play_started'"), 1);
  EXPECT_EQ(countRows(db, "SELECT COUNT(*) FROM crash_reports WHERE message = 'while down'"), 1);
}

// Cached pictures carry the backend's address, so a restarted game must find its backend where it was.
TEST_F(EndToEndTest, TheEmbeddedBackendComesBackOnItsLastPortAndMovesOnlyWhenThatPortIsTaken) {
  const std::string db = (dir_ / "backend.sqlite").string();
  std::string first;
  {
    // Leaving this block destroys the backend and frees its port, so the next one has a chance to
    // take it again.
    EmbeddedBackend backend(db, "");
    first = backend.start();
    ASSERT_FALSE(first.empty());
  }
  EmbeddedBackend again(db, "");
  EXPECT_EQ(again.start(), first);

  // A second backend over the same data folder while the first still holds the port.
  EmbeddedBackend other((dir_ / "other.sqlite").string(), "");
  const std::string moved = other.start();
  ASSERT_FALSE(moved.empty());
  // Both backends are alive at this point. The newcomer must neither fail nor share the address,
  // but move to another port.
  EXPECT_NE(moved, first);
}

}  // namespace
}  // namespace peelora
