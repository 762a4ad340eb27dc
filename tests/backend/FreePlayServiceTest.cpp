/*
 * Checks the free play picture cache, which lives both in memory (picsCacheL1) and as JSON text in
 * the key-value store. loadPictures() first looks at memory, then at the stored list, and fetches
 * one bundle if both are too short. The fetched reply takes two steps: complete() delivers it, and
 * draining the dispatcher then stores it and runs the success callback. Taking a picture removes
 * it from memory and rewrites the store. The later tests cover stored text that cannot be read and
 * the list helper for JSON.
 */
#include <ostream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "BackendFixture.hpp"
#include "backend/FreePlayPrefsDao.hpp"
#include "backend/FreePlayService.hpp"
#include "backend/JsonHelper.hpp"

namespace peelora {
namespace {

using json = nlohmann::json;

class FreePlayServiceTest : public test::BackendFixture {
 protected:
  // The static cache outlives a test, so it is emptied after the base fixture has set itself up.
  void SetUp() override {
    BackendFixture::SetUp();
    FreePlayService::picsCacheL1.clear();
  }

  // The prefix lets a test tell by URL which list an entry came from, such as "memory0" against
  // "stored0".
  static PictureList pictures(int count, const std::string& prefix = "p") {
    PictureList list;
    for (int i = 0; i < count; ++i) {
      auto p = std::make_shared<PictureDto>();
      p->url = prefix + std::to_string(i);
      p->option1 = std::make_shared<OptionDto>("Fox", true);
      list.push_back(p);
    }
    return list;
  }

  static json bundle(int count) {
    json list = json::array();
    for (int i = 0; i < count; ++i) {
      // Numbering from 100 keeps fetched pictures apart from the ones a test puts in itself.
      list.push_back(picture(100 + i));
    }
    return {{"pictures", list}};
  }

  // Reads back through the DAO, so a stored value that cannot be parsed shows up as an empty list.
  std::vector<std::string> storedUrls() {
    std::vector<std::string> urls;
    for (const PicturePtr& p : FreePlayPrefsDao::getPictures()) {
      // A missing URL becomes "?", which keeps its place in the list so that positions and counts
      // still match.
      urls.push_back(p->url.value_or("?"));
    }
    return urls;
  }

  static std::vector<std::string> urlsOf(const PictureList& list) {
    std::vector<std::string> urls;
    for (const PicturePtr& p : list) {
      urls.push_back(p->url.value_or("?"));
    }
    return urls;
  }
};

// The limit is four times the pictures of one game: with 5 per game, 19 is too few and 20 is
// enough. With 0 per game the limit is 0, so even an empty cache needs no loading.
TEST_F(FreePlayServiceTest, LoadingIsNeededBelowFourGamesWorthOfPictures) {
  FreePlayService::picsCacheL1 = pictures(19);
  EXPECT_TRUE(FreePlayService::isLoadingNeeded(5));
  FreePlayService::picsCacheL1 = pictures(20);
  EXPECT_FALSE(FreePlayService::isLoadingNeeded(5));
  FreePlayService::picsCacheL1.clear();
  EXPECT_FALSE(FreePlayService::isLoadingNeeded(0));
}

TEST_F(FreePlayServiceTest, EnoughStoredPicturesNeedNoBackendCall) {
  FreePlayPrefsDao::savePictures(pictures(20));
  int successes = 0;
  // With enough stored pictures the success callback runs inside loadPictures() itself, with no
  // complete() or drain in between.
  FreePlayService::loadPictures(5, [&] { ++successes; }, [](auto&) { FAIL(); });
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(FreePlayService::picsCacheL1.size(), 20u);
  EXPECT_TRUE(functions->calls().empty());
}

TEST_F(FreePlayServiceTest, EnoughPicturesInMemoryAreNotReplacedByTheStoredList) {
  FreePlayService::picsCacheL1 = pictures(20, "memory");
  FreePlayPrefsDao::savePictures(pictures(3, "stored"));
  int successes = 0;
  // Passing no error callback works here because memory already holds enough and nothing is
  // fetched.
  FreePlayService::loadPictures(5, [&] { ++successes; }, nullptr);
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(FreePlayService::picsCacheL1.front()->url, "memory0");
}

// Memory holds 2 of the 20 needed, so the 3 stored pictures replace it and the 4 fetched ones
// follow, which makes 7. The two "memory" entries are gone. Although 7 is still below 20, no
// second bundle is requested.
TEST_F(FreePlayServiceTest, ABundleIsAppendedAfterTheStoredListAndStoredOnTheMainThread) {
  FreePlayService::picsCacheL1 = pictures(2, "memory");
  FreePlayPrefsDao::savePictures(pictures(3, "stored"));
  functions->reply("freePlayPicturesBundle", bundle(4));
  int successes = 0;
  FreePlayService::loadPictures(5, [&] { ++successes; }, [](auto&) { FAIL(); });
  ASSERT_EQ(functions->callCount("freePlayPicturesBundle"), 1u);
  complete();
  EXPECT_EQ(successes, 0) << "the success callback waits for the main thread";
  // The reply was delivered by complete(), but storing it is a queued job that runs here.
  Dispatcher::instance().drain();
  EXPECT_EQ(successes, 1);
  std::vector<std::string> expected{"stored0", "stored1", "stored2",
                                    "http://127.0.0.1/pictures/100.png", "http://127.0.0.1/pictures/101.png",
                                    "http://127.0.0.1/pictures/102.png", "http://127.0.0.1/pictures/103.png"};
  EXPECT_EQ(urlsOf(FreePlayService::picsCacheL1), expected);
  EXPECT_EQ(storedUrls(), expected);
  EXPECT_EQ(functions->callCount("freePlayPicturesBundle"), 1u) << "one load fetches at most one bundle";
}

TEST_F(FreePlayServiceTest, AnEmptyBundleStillEndsInTheSuccessCallback) {
  functions->reply("freePlayPicturesBundle", bundle(0));
  int successes = 0;
  FreePlayService::loadPictures(5, [&] { ++successes; }, [](auto&) { FAIL(); });
  complete();
  Dispatcher::instance().drain();
  EXPECT_EQ(successes, 1);
  EXPECT_TRUE(FreePlayService::picsCacheL1.empty());
  // The store is written even when nothing came, so it holds an empty list and not a missing
  // value.
  EXPECT_EQ(store->getString(FreePlayPrefsDao::PREFS_KEY), R"({"pictures":[]})");
}

TEST_F(FreePlayServiceTest, AFailedFetchLeavesMemoryAndStoreAsTheyWere) {
  FreePlayPrefsDao::savePictures(pictures(3, "stored"));
  std::string before = store->getString(FreePlayPrefsDao::PREFS_KEY);
  functions->fail("freePlayPicturesBundle", unavailable());
  FunctionsFailure failure;
  FreePlayService::loadPictures(5, [] { FAIL(); }, [&](auto& f) { failure = f; });
  complete();
  Dispatcher::instance().drain();
  EXPECT_EQ(failure.status, "UNAVAILABLE");
  // Memory was empty at the start. It holds the three stored pictures because the stored list is
  // taken over before the fetch, and the failure does not undo that.
  EXPECT_EQ(urlsOf(FreePlayService::picsCacheL1), (std::vector<std::string>{"stored0", "stored1", "stored2"}));
  EXPECT_EQ(store->getString(FreePlayPrefsDao::PREFS_KEY), before);
  EXPECT_EQ(errorLines(), std::vector<std::string>{"Error while getting free play pictures: UNAVAILABLE: backend down"});
}

TEST_F(FreePlayServiceTest, AnUnreadableStoredCacheIsReplacedByTheNextBundle) {
  // The text breaks off in the middle of a value. It counts as an empty cache, so the load goes on
  // to fetch and the bundle overwrites it.
  store->setString(FreePlayPrefsDao::PREFS_KEY, R"({"pictures":[{"url":)");
  functions->reply("freePlayPicturesBundle", bundle(2));
  int successes = 0;
  FreePlayService::loadPictures(5, [&] { ++successes; }, [](auto&) { FAIL(); });
  complete();
  Dispatcher::instance().drain();
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(errorLines().size(), 1u) << "the unreadable value is reported once";
  EXPECT_EQ(storedUrls(), (std::vector<std::string>{"http://127.0.0.1/pictures/100.png",
                                                    "http://127.0.0.1/pictures/101.png"}));
}

TEST_F(FreePlayServiceTest, AFailureWhileStoringTheBundleGoesToTheErrorCallback) {
  functions->reply("freePlayPicturesBundle", bundle(2));
  int failures = 0;
  // The exception is thrown while the dispatcher drains, after the fetch itself has succeeded. It
  // must still end in the error callback and not escape into the frame loop.
  FreePlayService::loadPictures(5, [] { throw std::runtime_error("menu broke"); }, [&](auto&) { ++failures; });
  complete();
  Dispatcher::instance().drain();
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(errorLines(), std::vector<std::string>{"Error while getting free play pictures: INTERNAL: menu broke"});
}

TEST_F(FreePlayServiceTest, ARandomPictureLeavesTheCacheAndTheStoredValue) {
  FreePlayService::picsCacheL1 = pictures(5);
  for (int i = 0; i < 5; ++i) {
    PicturePtr taken = FreePlayService::getRandomFreePlayPicture();
    ASSERT_NE(taken, nullptr);
    // Compares pointers, since a picture's identity in the cache is its address and not its
    // content.
    for (const PicturePtr& left : FreePlayService::picsCacheL1) {
      EXPECT_NE(left, taken);
    }
    auto stored = storedUrls();
    EXPECT_EQ(std::count(stored.begin(), stored.end(), *taken->url), 0);
    // Five pictures less the one just taken leave 4 in the first round and 0 in the last.
    EXPECT_EQ(stored.size(), static_cast<size_t>(4 - i));
  }
  // The fifth round emptied the cache. Callers must load first, because an empty cache throws and
  // does not give nullptr.
  EXPECT_THROW(FreePlayService::getRandomFreePlayPicture(), std::out_of_range);
}

TEST_F(FreePlayServiceTest, MarkingAPictureNotInTheCacheStillRewritesTheStoredValue) {
  FreePlayService::picsCacheL1 = pictures(2);
  store->setString(FreePlayPrefsDao::PREFS_KEY, "old value");
  // The copy has the same content as the first entry but another address, so nothing is removed.
  // The store is rewritten all the same, which is why "old value" disappears.
  FreePlayService::markFreePlayPictureAsUsed(std::make_shared<PictureDto>(*FreePlayService::picsCacheL1[0]));
  EXPECT_EQ(FreePlayService::picsCacheL1.size(), 2u);
  EXPECT_EQ(storedUrls(), (std::vector<std::string>{"p0", "p1"}));
}

TEST_F(FreePlayServiceTest, PicturesWithEqualContentAreDistinctEntries) {
  auto twin = std::make_shared<PictureDto>(*pictures(1)[0]);
  auto other = std::make_shared<PictureDto>(*twin);
  FreePlayService::picsCacheL1 = {twin, other};
  // Removing by content could take out the first twin or both. Going by address takes exactly the
  // one that was passed.
  FreePlayService::markFreePlayPictureAsUsed(other);
  ASSERT_EQ(FreePlayService::picsCacheL1.size(), 1u);
  EXPECT_EQ(FreePlayService::picsCacheL1[0], twin);
}

// Compares the exact text, so a renamed or reordered key fails here. Options that were never set
// are written as objects with a null name, not left out.
TEST_F(FreePlayServiceTest, TheStoredValueIsThePictureListInItsFixedForm) {
  auto p = std::make_shared<PictureDto>();
  p->category = "Food";
  p->url = "u";
  p->option1 = std::make_shared<OptionDto>("Apple", true);
  FreePlayPrefsDao::savePictures({p});
  EXPECT_EQ(store->getString(FreePlayPrefsDao::PREFS_KEY),
            R"({"pictures":[{"category":"Food","url":"u","shouldBeScaled":false,"allowedFreePlay":false,)"
            R"("challengeVersion":-1,"option1":{"name":"Apple","correct":true},)"
            R"("option2":{"name":null,"correct":false},"option3":{"name":null,"correct":false},)"
            R"("option4":{"name":null,"correct":false}}]})");
}

struct StoredCase {
  const char* name;
  const char* stored;  // nullptr: nothing stored
  // Nothing stored and an empty string are ordinary starting states and log nothing. Text that is
  // present but unreadable logs one line.
  bool errorLine;
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class StoredCache : public test::BackendFixture, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredCache, ThatCannotBeReadCountsAsEmpty) {
  if (GetParam().stored) {
    store->setString(FreePlayPrefsDao::PREFS_KEY, GetParam().stored);
  }
  EXPECT_TRUE(FreePlayPrefsDao::getPictures().empty());
  EXPECT_EQ(errorLines().size(), GetParam().errorLine ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredCache,
                         ::testing::Values(StoredCase{"NothingStored", nullptr, false},
                                           StoredCase{"EmptyString", "", false},
                                           StoredCase{"CutShort", R"({"pictures":[{"url":"a")", true},
                                           StoredCase{"NotJson", "garbage", true},
                                           StoredCase{"WrongShape", R"({"pictures":{"url":"a"}})", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A bare list is wrapped in an object under "Items", and reading expects that object back. An
// object without the key gives an empty list, while a bare array at the top is refused with
// RecordFormatError.
TEST(JsonHelper, WrapsBareArraysUnderItems) {
  auto p = std::make_shared<PictureDto>();
  p->url = "a";
  std::string text = JsonHelper::ToJson(PictureList{p});
  EXPECT_EQ(text.rfind(R"({"Items":[{"category":null,"url":"a",)", 0), 0u) << text;
  PictureList back = JsonHelper::FromJson<PicturePtr>(text);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0]->url, "a");
  // The second argument asks for indented output, which the line breaks give away.
  EXPECT_NE(JsonHelper::ToJson(PictureList{p}, true).find("\n"), std::string::npos);
  EXPECT_TRUE(JsonHelper::FromJson<PicturePtr>("{}").empty());
  EXPECT_THROW(JsonHelper::FromJson<PicturePtr>("[]"), RecordFormatError);
}

}  // namespace
}  // namespace peelora
