/*
 * Runs the DAOs and the free play service against an embedded server over HTTP, from account
 * creation to points and the weekly list. SetUp writes a catalogue, starts the server on it and
 * points FunctionsClient at the server's address. A test starts a call, then waitFor() polls a
 * condition while draining the dispatcher, since answers arrive on the network thread and some
 * work is queued for the main thread. Steps that build on each other must be awaited one by one,
 * as a later request could otherwise overtake an earlier one. The device id, the picture cache,
 * the dispatcher and the log are shared state that SetUp resets.
 */
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend/DailyChallengeDao.hpp"
#include "backend/FreePlayPrefsDao.hpp"
#include "backend/FreePlayService.hpp"
#include "backend/MetadataDao.hpp"
#include "backend/PointsDao.hpp"
#include "backend/UsersDao.hpp"
#include "engine/Dispatcher.hpp"
#include "engine/Log.hpp"
#include "platform/net/CurlFunctionsClient.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/services/memory/MemoryDevice.hpp"
#include "platform/services/memory/MemoryKeyValueStore.hpp"
#include "server/EmbeddedServer.hpp"

namespace peelora {
namespace {

namespace fs = std::filesystem;

// A 1 x 1 PNG; the backend hands out the address, the client never downloads it here.
const std::string TINY_PNG(
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90wS\xde\0\0\0\x0cIDAT\x08\xd7"
    "c\xf8\xcf\xc0\0\0\x03\x01\x01\0\x18\xdd\x8d\xb0\0\0\0\0IEND\xae" "B`\x82",
    69);

// Lays the digits out as a version 4 UUID, with a fixed 4 opening the third group and a fixed 8
// opening the fourth.
std::string randomUuid() {
  std::random_device random;
  // 32 hex digits, 4 hyphens and the closing zero byte make 37.
  char text[37];
  // The masks are needed because %04x sets a minimum width, not a maximum: an unmasked 32-bit
  // value could print 8 digits and push the text past its layout.
  std::snprintf(text, sizeof text, "%08x-%04x-4%03x-8%03x-%04x%08x", random(), random() & 0xffff, random() & 0xfff,
                random() & 0xfff, random() & 0xffff, random());
  return text;
}

// The real backend on loopback (SQLite in a fresh folder, a small catalogue) and the real
// functions client over HTTP. Callbacks arrive on the network thread; the test waits for them
// with a wall-clock limit, since they are network completions and not game time.
class EndToEnd : public ::testing::Test {
 protected:
  // The order is fixed by what each step needs: the pictures and the catalogue must be on disk
  // before the server starts, and the base address is known only once it runs.
  void SetUp() override {
    folder = fs::temp_directory_path() / ("peelora-backend-e2e-" + randomUuid());
    fs::create_directories(folder);
    nlohmann::ordered_json pictures = nlohmann::ordered_json::array();
    for (int i = 0; i < 40; ++i) {
      // Pictures 0 to 29 are free play "Animals" and 30 to 39 are challenge "Places", so a test
      // can tell from the category which share a picture came from.
      bool freePlay = i < 30;
      std::string relative = std::string("images/") + (freePlay ? "free" : "challenge") + "/p" + std::to_string(i) + ".png";
      fs::create_directories((folder / relative).parent_path());
      std::ofstream(folder / relative, std::ios::binary) << TINY_PNG;
      nlohmann::ordered_json picture = {{"category", freePlay ? "Animals" : "Places"},
                                        {"url", relative},
                                        {"shouldBeScaled", i % 2 == 0},
                                        {"allowedFreePlay", freePlay},
                                        {"challengeVersion", -1}};
      for (int option = 1; option <= 4; ++option) {
        picture["option" + std::to_string(option)] = {{"name", "Answer " + std::to_string(option)},
                                                      {"correct", option == 1}};
      }
      picture["width"] = 1;
      picture["height"] = 1;
      pictures.push_back(picture);
    }
    std::ofstream(folder / "catalogue.json") << nlohmann::ordered_json{{"pictures", pictures}}.dump();
    backend = server::EmbeddedServer::start((folder / "backend.sqlite").string(), (folder / "catalogue.json").string());
    http = std::make_shared<HttpClient>();
    std::string base = backend->baseUrl();
    // The base address is copied, but the HTTP client is reached through this fixture, so the
    // factory must not outlive it. TearDown removes it for that reason.
    FunctionsClient::setFactory([this, base](const std::string& region) {
      return std::make_shared<CurlFunctionsClient>(http, base, region);
    });
    device = std::make_shared<MemoryDevice>();
    device->setDeviceId(randomUuid());
    Device::setInstance(device);
    KeyValueStore::setInstance(std::make_shared<MemoryKeyValueStore>());
    // The cache is static and would otherwise carry pictures from one test into the next. The same
    // goes for jobs left in the dispatcher.
    FreePlayService::picsCacheL1.clear();
    Dispatcher::instance().clear();
    Log::capture();
  }

  // Takes things down in the reverse direction of use: no new clients first, then the HTTP client,
  // then the server, and the folder once the server has stopped.
  void TearDown() override {
    FunctionsClient::setFactory(nullptr);
    http->stop();
    backend->stop();
    std::error_code ignored;
    // The error_code overload reports trouble without throwing, so a folder that cannot be removed
    // does not fail the test.
    fs::remove_all(folder, ignored);
  }

  // Waits (draining the dispatcher, as the frame loop would) until `done` holds.
  static bool waitFor(const std::function<bool()>& done) {
    // A steady clock is not moved by changes to the system time, so the limit stays ten seconds.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) {
        return false;
      }
      // Jobs queued for the main thread run here, on the test's own thread. Without this, waiting
      // for loadPictures() would time out, as its success callback is one of those jobs.
      Dispatcher::instance().drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // Starts a call and waits for the record its callback hands over on the network thread;
  // nullptr when none came in time. The slot is shared with the callback, so one arriving after
  // the wait gave up writes into live memory.
  template <class Record, class Start>
  static std::shared_ptr<const Record> awaitRecord(Start start) {
    struct Slot {
      std::mutex mutex;
      std::shared_ptr<const Record> record;
    };
    auto slot = std::make_shared<Slot>();
    start([slot](std::shared_ptr<const Record> record) {
      std::lock_guard lock(slot->mutex);
      slot->record = std::move(record);
    });
    std::shared_ptr<const Record> got;
    waitFor([&] {
      std::lock_guard lock(slot->mutex);
      // Copied under the lock because the network thread may be writing the slot at the same
      // moment.
      got = slot->record;
      return got != nullptr;
    });
    return got;
  }

  // Creates an account for this device and waits for it.
  std::shared_ptr<const CreateUserResponse> createAccount(const std::string& name) {
    std::shared_ptr<const CreateUserResponse> created;
    // The record is a plain pointer, so it is written before the flag is set. Reading the flag as
    // true then guarantees that the record is visible to this thread.
    std::atomic<bool> done{false};
    // Both callbacks set the flag, so a failed call ends the wait at once and gives nullptr. A
    // refused name comes back as a record with a status.
    UsersDao::createUserWithUsername(device->deviceId(), name, [&](auto r) { created = r; done = true; },
                                     [&](auto&) { done = true; });
    EXPECT_TRUE(waitFor([&] { return done.load(); }));
    return created;
  }

  fs::path folder;
  std::unique_ptr<server::EmbeddedServer> backend;
  std::shared_ptr<HttpClient> http;
  std::shared_ptr<MemoryDevice> device;
};

TEST_F(EndToEnd, ANewDeviceHasNoAccountUntilItCreatesOne) {
  std::atomic<int> answers{0};
  // Starts as a non-null record, so the null seen below must have come from the success callback.
  // A failed call would also count as an answer but leave this record in place.
  UserPtr before = std::make_shared<UserDto>();
  UsersDao::getUserByDeviceId(device->deviceId(), [&](UserPtr u) { before = u; ++answers; }, [&](auto&) { ++answers; });
  ASSERT_TRUE(waitFor([&] { return answers == 1; }));
  EXPECT_EQ(before, nullptr);

  auto created = createAccount("e2e_player");
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->status, "CREATED");
  EXPECT_EQ(created->username, "e2e_player");

  UserPtr after;
  UsersDao::getUserByDeviceId(device->deviceId(), [&](UserPtr u) { after = u; ++answers; }, [&](auto&) { ++answers; });
  ASSERT_TRUE(waitFor([&] { return answers == 2; }));
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->username, "e2e_player");
  EXPECT_EQ(after->lastWeeklyVersion, -1);
}

TEST_F(EndToEnd, TakenAndRefusedNamesComeBackAsStatuses) {
  ASSERT_NE(createAccount("first_player"), nullptr);
  // A new device id makes the name the thing that clashes, not the device. Names are compared
  // without regard to case, so "FIRST_player" meets "first_player".
  device->setDeviceId(randomUuid());
  auto taken = createAccount("FIRST_player");
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->status, "USER_ALREADY_EXIST");
  auto tooShort = createAccount("abc");
  ASSERT_NE(tooShort, nullptr);
  EXPECT_EQ(tooShort->status, "INVALID");
}

TEST_F(EndToEnd, ARefusedCallReachesTheErrorCallbackWithItsLine) {
  std::atomic<bool> failed{false};
  FunctionsFailure failure;
  // An empty device id fails the call itself, unlike a refused name, which arrives as a normal
  // reply.
  UsersDao::createUserWithUsername("", "some_player", [](auto) { ADD_FAILURE(); },
                                   [&](const FunctionsFailure& f) { failure = f; failed = true; });
  ASSERT_TRUE(waitFor([&] { return failed.load(); }));
  EXPECT_EQ(failure.status, "INVALID_ARGUMENT");
  EXPECT_TRUE(Log::contains("Error while getting user from Nimbora function: createUser: " + failure.description));
}

TEST_F(EndToEnd, TheDailyChallengeCanBePlayedOncePerDay) {
  ASSERT_NE(createAccount("challenger"), nullptr);
  ChallengePtr challenge;
  std::atomic<int> answers{0};
  DailyChallengeDao::getChallengeDetails([&](ChallengePtr c) { challenge = c; ++answers; }, [&](auto&) { ++answers; });
  ASSERT_TRUE(waitFor([&] { return answers == 1; }));
  ASSERT_NE(challenge, nullptr);
  EXPECT_NE(challenge->status, ChallengeDto::ALREADY_COMPLETED);
  ASSERT_FALSE(challenge->pictures.empty());
  // rfind with position 0 can match only at the start, so a result of 0 means "starts with".
  EXPECT_EQ(challenge->pictures[0]->url->rfind(backend->baseUrl() + "/pictures/", 0), 0u) << *challenge->pictures[0]->url;
  EXPECT_GE(challenge->currentTimestamp, challenge->lastDailyChallangeStart);

  // This call takes no callback, so its log line is what shows that the reply has come. Asking for
  // the challenge again before that could still find it open.
  DailyChallengeDao::markChallengeCompleted(challenge->version);
  ASSERT_TRUE(waitFor([] {
    for (const std::string& line : Log::captured()) {
      if (line.rfind("Challenge marked as done ", 0) == 0) {
        return true;
      }
    }
    return false;
  }));

  ChallengePtr again;
  DailyChallengeDao::getChallengeDetails([&](ChallengePtr c) { again = c; ++answers; }, [&](auto&) { ++answers; });
  ASSERT_TRUE(waitFor([&] { return answers == 2; }));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->status, ChallengeDto::ALREADY_COMPLETED);
}

TEST_F(EndToEnd, AnEmptyCacheIsFilledWithOneBundleAndStored) {
  ASSERT_NE(createAccount("free_player"), nullptr);
  std::atomic<int> successes{0};
  std::atomic<int> failures{0};
  // Five pictures a game with an empty cache forces a fetch. The wait ends on either outcome, so a
  // failure shows up in the next check and not as a timeout.
  FreePlayService::loadPictures(5, [&] { ++successes; }, [&](auto&) { ++failures; });
  ASSERT_TRUE(waitFor([&] { return successes + failures > 0; }));
  EXPECT_EQ(successes, 1);
  ASSERT_FALSE(FreePlayService::picsCacheL1.empty());
  EXPECT_EQ(FreePlayPrefsDao::getPictures().size(), FreePlayService::picsCacheL1.size());
  PicturePtr taken = FreePlayService::getRandomFreePlayPicture();
  EXPECT_EQ(taken->category, "Animals");
  // Taking a picture must shrink the stored list along with the one in memory, or a used picture
  // would return after a restart.
  EXPECT_EQ(FreePlayPrefsDao::getPictures().size(), FreePlayService::picsCacheL1.size());
}

TEST_F(EndToEnd, PointsReachTheWeeklyListAndTheMetadataNamesTheWeek) {
  auto created = createAccount("scorer_one");
  ASSERT_NE(created, nullptr);
  // The record type is named here because it cannot be deduced from a generic lambda.
  auto added = awaitRecord<AddPointsResultDto>(
      [](auto done) { PointsDao::sendScore(80, PointsDao::PointsSource::GAME_FREE_PLAY, done); });
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->status, AddPointsResultDto::OK_ADDED);
  EXPECT_EQ(added->freePlayDailyCount, 1);

  auto board =
      awaitRecord<LeaderboardDto>([](auto done) { UsersDao::getLeaderbord(done, [](auto&) { ADD_FAILURE(); }); });
  ASSERT_NE(board, nullptr);
  // The 80 points are certain to be counted by now, because the reply to sendScore() was awaited
  // before the board was requested.
  EXPECT_EQ(board->playerPoints, 80);
  ASSERT_FALSE(board->topPlayers.empty());
  EXPECT_EQ(board->topPlayers[0]->username, "scorer_one");
  EXPECT_EQ(board->topPlayers[0]->currentWeeklyPoints, 80);

  auto metadata =
      awaitRecord<MetadataDto>([](auto done) { MetadataDao::getMetadata(done, [](auto&) { ADD_FAILURE(); }); });
  ASSERT_NE(metadata, nullptr);
  EXPECT_GT(metadata->currentTimestamp, 0);
  EXPECT_LE(metadata->lastWeeklyChallangeStart, metadata->currentTimestamp);
  EXPECT_GT(metadata->currentTimestamp, metadata->lastWeeklyChallangeStart - 1);

  auto previous = awaitRecord<PreviousTopUsersDto>(
      [](auto done) { UsersDao::getPreviousTopUsers(done, [](auto&) { ADD_FAILURE(); }); });
  ASSERT_NE(previous, nullptr);
  EXPECT_TRUE(previous->topPlayers.empty()) << "nobody played last week on a fresh backend";
}

TEST_F(EndToEnd, PointsAboveTheGamesMaximumAreRefusedSilently) {
  ASSERT_NE(createAccount("greedy_one"), nullptr);
  std::atomic<bool> called{false};
  PointsDao::sendScore(1000000, PointsDao::PointsSource::GAME_FREE_PLAY, [&](auto) { called = true; });
  // The refused score gives no sign to wait for, so a second, acceptable one supplies it. Its
  // daily count of 1 shows that the refused score was not counted.
  PointsDao::sendScore(0, PointsDao::PointsSource::GAME_FREE_PLAY);
  ASSERT_TRUE(waitFor([] { return Log::contains("Score send to the server {\"freePlayDailyCount\":1,\"status\":\"OK_ADDED\"}"); }));
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace peelora
