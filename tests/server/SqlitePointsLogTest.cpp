/*
 * Kills a process right after its point writes were answered and checks that a store opened on the
 * same files holds each of them once. A child process writes through SqliteStore and dies by
 * SIGKILL; the parent may then alter the database or the log segment before it opens its own
 * store. The expected numbers follow from the fixed writes in crashAfterPointWrites, so the two
 * must change together. Further tests cover a second store on a file already in use and the
 * encoding of a single PointsRecord.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>

#include "server/store/StoreError.hpp"
#include "server/store/sqlite/SqliteConnection.hpp"
#include "server/store/sqlite/SqlitePointsRecord.hpp"
#include "server/store/sqlite/SqliteStore.hpp"
#include "tests/server/TempDir.hpp"

namespace peelora::server::testing {

namespace {

constexpr int64_t DAY = 20000;
constexpr int64_t WEEK = 2857;
constexpr int64_t COUNTED = 3;
constexpr int64_t FREE_PLAY_GAMES = 5;
constexpr int64_t FREE_PLAY_POINTS = 10;
constexpr int64_t CHALLENGE_POINTS = 700;
constexpr int64_t RECORDS = FREE_PLAY_GAMES + 1;

// Must give the same name as the store gives its first segment, since the tests change that file
// in place.
std::string firstSegment(const std::string& db) { return db + "-points-00000000000000000001"; }

// A server process that answered its point writes and was killed before it applied them: the
// writes live in the points log only (the writer gathers records for a while before it applies them).
void crashAfterPointWrites(const std::string& db) {
  // The parent has no store open at any of the calls, so the fork copies no store connection or
  // half-finished store work into the child.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    {
      SqliteStore store(db);
      int64_t player = store.createUser("device-a", "Alice", {"alice", "alice"}, 1).user->id;
      store.createUser("device-b", "Bob", {"bob", "bob"}, 1);
      for (int i = 0; i < FREE_PLAY_GAMES; ++i) store.addFreePlayGame(player, DAY, WEEK, FREE_PLAY_POINTS, COUNTED, 100 + i);
      // The last write is answered later, by the log's flushing thread: killed once the answer comes.
      std::promise<bool> answered;
      store.addChallengePointsLater(player, DAY, WEEK, CHALLENGE_POINTS, 200,
                                    [&](const PointsOutcome& outcome, std::exception_ptr failure) {
                                      answered.set_value(outcome.added && !failure);
                                    });
      // Waiting here keeps the promise alive until the callback has run and puts the kill after
      // the last answer. Exit code 2 marks a challenge write that was refused or failed.
      if (!answered.get_future().get()) _exit(2);
      // SIGKILL cannot be caught, so the store's destructor at the end of this block does not run
      // and the store gets no clean stop.
      raise(SIGKILL);
    }
    // _exit skips the exit handlers and stream flushing that the child inherited from the test
    // runner.
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // An ordinary exit of the child, with code 1 or 2, fails here as well.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writing process failed: " << status;
}

// With the counter back at 0, the next start has to take every record in the log as not yet
// applied.
void rewindAppliedSeq(const std::string& db) { SqliteConnection(db, false).exec("UPDATE points_log SET applied_seq = 0"); }

void overwrite(const std::string& path, std::streamoff at, const std::string& bytes) {
  // Opening for reading and writing keeps the other bytes and needs an existing file; opening for
  // output alone would empty it.
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(at);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every answered write once: five games of which three counted, one challenge.
void expectTheAnsweredWrites(SqliteStore& store) {
  int64_t player = store.userByDeviceId("device-a")->id;
  EXPECT_EQ(store.freePlayCount(player, DAY), FREE_PLAY_GAMES);
  // 3 * 10 + 700 = 730: the fourth and fifth games are counted but bring no points.
  EXPECT_EQ(store.weeklyPoints(player, WEEK), COUNTED * FREE_PLAY_POINTS + CHALLENGE_POINTS);
  ASSERT_EQ(store.weeklyTop(WEEK, 10).size(), 1u);
  // 200 is the time of the challenge, the last write that raised the points.
  EXPECT_EQ(store.weeklyTop(WEEK, 10)[0].reachedAtMillis, 200);
  EXPECT_FALSE(store.addChallengePoints(player, DAY, WEEK, CHALLENGE_POINTS, 300).added);
  // This check writes: it stores a sixth game, counted without points. The helper therefore passes
  // once per file and leaves 6 games and 730 points behind.
  EXPECT_EQ(store.addFreePlayGame(player, DAY, WEEK, FREE_PLAY_POINTS, COUNTED, 300).freePlayCount, FREE_PLAY_GAMES + 1);
}

struct AfterCrash {
  const char* name;
  std::function<void(const std::string& db)> change;
};

}  // namespace

TEST(SqlitePointsLog, AfterAKillEveryAnsweredWriteIsThereOnce) {
  // In the last case the offset 6 * BYTES is the first byte after the six answered records, so the
  // 50 added bytes touch none of them.
  const AfterCrash cases[] = {
      {"as the process left it", [](const std::string&) {}},
      // The file already holds some or all of the records: applying them again changes nothing.
      {"replayed over a file that holds them", rewindAppliedSeq},
      {"a record cut off after the last answered one",
       [](const std::string& db) { overwrite(firstSegment(db), RECORDS * PointsRecord::BYTES, std::string(50, '\xab')); }},
  };
  for (const AfterCrash& row : cases) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    std::string db = (dir.path() / "peelora.db").string();
    crashAfterPointWrites(db);
    row.change(db);
    {
      SqliteStore store(db);
      expectTheAnsweredWrites(store);
    }
    // Started again after a clean stop: the same, once more.
    SqliteStore store(db);
    int64_t player = store.userByDeviceId("device-a")->id;
    // Six games, because expectTheAnsweredWrites added one before the clean stop.
    EXPECT_EQ(store.freePlayCount(player, DAY), FREE_PLAY_GAMES + 1);
    EXPECT_EQ(store.weeklyPoints(player, WEEK), COUNTED * FREE_PLAY_POINTS + CHALLENGE_POINTS);
  }
}

TEST(SqlitePointsLog, ADamagedRecordWithAnsweredWritesAfterItStopsTheStartAndLosesNothing) {
  TempDir dir;
  std::string db = (dir.path() / "peelora.db").string();
  crashAfterPointWrites(db);
  // Makes the start depend on the record damaged below, even if the killed process had already
  // applied it.
  rewindAppliedSeq(db);
  std::string segment = firstSegment(db);
  char original = 0;
  std::ifstream(segment, std::ios::binary).seekg(PointsRecord::BYTES + 20).get(original);
  // Flips one bit 20 bytes into the second record. Whole records follow it, so it cannot pass for
  // a write cut off at the end of the log.
  overwrite(segment, PointsRecord::BYTES + 20, std::string(1, static_cast<char>(original ^ 0x40)));
  try {
    SqliteStore store(db);
    FAIL() << "a damaged log was taken";
  } catch (const StoreError& error) {
    EXPECT_NE(std::string(error.what()).find(segment), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("record 3"), std::string::npos) << error.what();
  }
  ASSERT_TRUE(std::filesystem::exists(segment));
  // Only the one byte is put back, so the other records must have survived the refused start
  // unchanged.
  overwrite(segment, PointsRecord::BYTES + 20, std::string(1, original));
  SqliteStore store(db);
  expectTheAnsweredWrites(store);
}

TEST(SqlitePointsLog, ASecondStoreOnTheFileReadsButLeavesThePointsToTheFirst) {
  TempDir dir;
  std::string db = (dir.path() / "peelora.db").string();
  SqliteStore first(db);
  int64_t player = first.createUser("device-a", "Alice", {"alice", "alice"}, 1).user->id;
  first.addFreePlayGame(player, DAY, WEEK, FREE_PLAY_POINTS, COUNTED, 100);
  SqliteStore second(db);
  EXPECT_THROW(second.addFreePlayGame(player, DAY, WEEK, FREE_PLAY_POINTS, COUNTED, 101), StoreError);
  std::exception_ptr refused;
  // The result is read right after the call without waiting, so a refusal has to reach the
  // callback before addFreePlayGameLater returns.
  second.addFreePlayGameLater(player, DAY, WEEK, FREE_PLAY_POINTS, COUNTED, 101,
                              [&](const PointsOutcome&, std::exception_ptr failure) { refused = failure; });
  ASSERT_TRUE(refused) << "answered with the refusal, not thrown";
  EXPECT_THROW(std::rethrow_exception(refused), StoreError);
  EXPECT_EQ(second.userByDeviceId("device-a")->id, player);
  second.setConfigValue("key", "value", 5);
  EXPECT_EQ(first.configValues().at("key"), "value");
  // The first store's reads see its own point write at once, whether applied yet or not.
  EXPECT_EQ(first.freePlayCount(player, DAY), 1);
  // One game and 10 points: neither refused game of the second store left a trace.
  EXPECT_EQ(first.weeklyPoints(player, WEEK), FREE_PLAY_POINTS);
  EXPECT_EQ(first.weeklyHistory({player}).at(player).at(0).points, FREE_PLAY_POINTS);
}

TEST(PointsRecord, DecodesWhatItEncodedAndRefusesAnyChangedByte) {
  PointsRecord record;
  record.seq = 123456789012;
  record.kind = PointsRecord::Kind::CHALLENGE;
  record.added = true;
  record.userId = 42;
  record.day = -3;
  record.week = 2857;
  record.points = 700;
  record.atMillis = 1766570000000;
  record.freePlayCount = 4;
  record.weeklyPoints = 98765;
  PointsRecord::Bytes bytes = record.encode();
  std::optional<PointsRecord> back = PointsRecord::decode(bytes.data());
  ASSERT_TRUE(back);
  // Comparing the encoded bytes checks all encoded fields at once, among them a negative day and
  // numbers wider than 32 bits.
  EXPECT_EQ(back->encode(), bytes);
  for (size_t i = 0; i < bytes.size(); ++i) {
    PointsRecord::Bytes changed = bytes;
    // Each round starts from a fresh copy, so exactly one bit differs from the valid record.
    changed[i] ^= 0x01;
    EXPECT_FALSE(PointsRecord::decode(changed.data())) << "byte " << i;
  }
}

}  // namespace peelora::server::testing
