/*
 * Runs one set of key-value tests against both the SQLite store and the in-memory store, then
 * tests what only a store with a file can show. The shared tests go through the KeyValueStore
 * interface, so a difference between the two stores fails under the name of the store that caused
 * it. The SQLite tests build their own stores, because they must control the file before the store
 * opens it and look at it after the store is gone. They cover a killed process, a path that cannot
 * be opened and a file that is not a database.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/services/desktop/SqliteKeyValueStore.hpp"
#include "platform/services/memory/MemoryKeyValueStore.hpp"

namespace peelora {
namespace {

std::filesystem::path freshFolder(const std::string& name) {
  // The process id keeps test programs running at the same time apart, while removing the folder
  // first clears what an earlier test in this process left under the same name.
  auto dir = std::filesystem::temp_directory_path() / ("peelora-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// The same behaviour for the real store and the double.
class KeyValueStoreBehaviour : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    dir_ = freshFolder("kv");
    if (GetParam()) {
      store_ = std::make_unique<SqliteKeyValueStore>((dir_ / "prefs.sqlite").string());
    } else {
      store_ = std::make_unique<MemoryKeyValueStore>();
    }
  }
  void TearDown() override {
    // The store goes first so that it no longer holds its file when the folder is deleted.
    store_.reset();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::unique_ptr<KeyValueStore> store_;
};

TEST_P(KeyValueStoreBehaviour, ReadsGiveTheDefaultUntilAValueIsStored) {
  EXPECT_EQ(store_->getString("name", "-"), "-");
  EXPECT_EQ(store_->getInt("lastWeeklyVersion", -1), -1);
  EXPECT_FALSE(store_->hasKey("name"));

  store_->setString("name", "Foxglove");
  // Five billion does not fit in 32 bits, so a store that narrowed its integers would fail here.
  store_->setInt("lastWeeklyVersion", 5'000'000'000LL);

  EXPECT_EQ(store_->getString("name", "-"), "Foxglove");
  EXPECT_EQ(store_->getInt("lastWeeklyVersion", -1), 5'000'000'000LL);
  EXPECT_TRUE(store_->hasKey("name"));
}

TEST_P(KeyValueStoreBehaviour, AKeyHoldsOneKindOfValue) {
  store_->setString("showLastPosition", "1");
  // The text "1" is not converted: reading it as an integer gives the default 0. Setting an
  // integer then replaces the text, so the string read falls back to "none".
  EXPECT_EQ(store_->getInt("showLastPosition", 0), 0);
  store_->setInt("showLastPosition", 1);
  EXPECT_EQ(store_->getInt("showLastPosition", 0), 1);
  EXPECT_EQ(store_->getString("showLastPosition", "none"), "none");
}

TEST_P(KeyValueStoreBehaviour, DeletedKeysAreGoneAndEmptyTextIsAValue) {
  store_->setString("Peelora_PrivacyConsent", "");
  EXPECT_TRUE(store_->hasKey("Peelora_PrivacyConsent"));
  EXPECT_EQ(store_->getString("Peelora_PrivacyConsent", "x"), "");
  store_->deleteKey("Peelora_PrivacyConsent");
  EXPECT_FALSE(store_->hasKey("Peelora_PrivacyConsent"));
  EXPECT_EQ(store_->getString("Peelora_PrivacyConsent", "x"), "x");
}

TEST_P(KeyValueStoreBehaviour, KeysAndValuesAreTakenLiterally) {
  const std::string key = "k'); DROP TABLE prefs; --";
  // The length is given because the text holds a zero byte, where a plain C string would end after
  // 11 characters. The 16 bytes plus the 4 of the emoji make 20, and all must come back.
  const std::string value = std::string("line1\nline2\0tail", 16) + "\xF0\x9F\x98\x80";
  store_->setString(key, value);
  EXPECT_EQ(store_->getString(key), value);
  store_->setString("other", "still here");
  EXPECT_EQ(store_->getString("other"), "still here");
}

INSTANTIATE_TEST_SUITE_P(Stores, KeyValueStoreBehaviour, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Sqlite" : "Memory"; });

TEST(SqliteKeyValueStoreTest, AWriteSurvivesTheProcessBeingKilledRightAfterIt) {
  const auto dir = freshFolder("kv-kill");
  const std::string path = (dir / "prefs.sqlite").string();

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // SIGKILL runs no destructors, so the child's store gets no chance to save on closing. What
    // the parent finds must have been written by the set calls themselves.
    SqliteKeyValueStore store(path);
    store.setString("FREE_PLAY_PICTURES_CACHE", R"([{"url":"images/fox.png"}])");
    store.setInt("lastWeeklyPosition", 7);
    ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Proves that the child died by the signal and did not leave through a normal exit.
  ASSERT_TRUE(WIFSIGNALED(status));

  SqliteKeyValueStore reopened(path);
  EXPECT_EQ(reopened.getString("FREE_PLAY_PICTURES_CACHE"), R"([{"url":"images/fox.png"}])");
  EXPECT_EQ(reopened.getInt("lastWeeklyPosition", 0), 7);
  std::filesystem::remove_all(dir);
}

TEST(SqliteKeyValueStoreTest, AnUnopenableFileStillAnswersFromMemory) {
  SqliteKeyValueStore store("/proc/peelora-cannot-be-here/prefs.sqlite");
  EXPECT_FALSE(store.isOpen());
  store.setString("name", "Foxglove");
  EXPECT_EQ(store.getString("name", "-"), "Foxglove");
}

TEST(SqliteKeyValueStoreTest, ADamagedFileIsLeftAsItIsAndTheRunGoesOnFromMemory) {
  const auto dir = freshFolder("kv-damaged");
  const std::string path = (dir / "prefs.sqlite").string();
  const std::string garbage(4096, '\x5A');
  {
    std::ofstream out(path, std::ios::binary);
    out << garbage;
  }
  {
    // The inner scope destroys the store before the file is read back, so a write made on closing
    // would also show up in the comparison.
    SqliteKeyValueStore store(path);
    EXPECT_FALSE(store.isOpen());
    store.setInt("lastWeeklyPosition", 7);
    EXPECT_EQ(store.getInt("lastWeeklyPosition", 0), 7);
  }
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), garbage);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace peelora
