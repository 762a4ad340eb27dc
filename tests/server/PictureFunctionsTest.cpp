/*
 * Checks what players get to see of the picture catalogue: the daily challenge, the free-play
 * bundles and the image files themselves. The first two are read through function calls, with
 * expectPictureDictionary() checking each picture, and the files are requested by path. The
 * fixture's clock decides which challenge is current, so day() is asked again after each step of
 * the clock. The last test changes files in the catalogue folder while the server runs.
 */
#include <filesystem>
#include <fstream>
#include <set>

#include "tests/server/ServerContractTest.hpp"

namespace peelora::server::testing {

using nlohmann::json;

namespace {

// Pictures added by administration tests of a shared database carry outside addresses, so the
// address is only checked for bundled pictures.
void expectPictureDictionary(const json& picture, const std::string& baseUrl) {
  // The whole set of keys is compared, so a field too many fails just like a missing one.
  std::set<std::string> keys;
  for (auto& [key, value] : picture.items()) keys.insert(key);
  EXPECT_EQ(keys, (std::set<std::string>{"category", "url", "shouldBeScaled", "allowedFreePlay", "challengeVersion",
                                         "option1", "option2", "option3", "option4"}));
  std::string url = picture["url"];
  // Searching backwards from position 0 can match only at the start, so this is a test for a
  // prefix.
  if (url.rfind("http://admin.test/", 0) != 0) {
    EXPECT_EQ(url.rfind(baseUrl + "/pictures/images/", 0), 0u) << url;
  }
  // Counts over all four options, because a question with no correct answer or with two of them
  // would be equally broken.
  int correct = 0;
  for (int i = 1; i <= 4; ++i) {
    json option = picture["option" + std::to_string(i)];
    EXPECT_TRUE(option["name"].is_string());
    correct += option["correct"].get<bool>() ? 1 : 0;
  }
  EXPECT_EQ(correct, 1);
}

// Keeps the order of the pictures, so two equal results mean the same pictures in the same places.
std::vector<std::string> urls(const json& pictures) {
  std::vector<std::string> result;
  for (const json& picture : pictures) result.push_back(picture["url"]);
  return result;
}

}  // namespace

// Uses two players throughout: both must get the same pictures, but marking the challenge done may
// close it only for the one who did so.
TEST_P(ServerContractTest, TheDailyChallengeIsTheSameForEveryoneAndClosesOnceMarkedDone) {
  std::string player = newPlayer(), other = newPlayer();
  json before = client().result("dailyChallengePictures", {{"userId", player}});
  EXPECT_EQ(before["challengeVersion"], day());
  EXPECT_EQ(before["lastStarted"], Calendar::dayStart(day()));
  EXPECT_EQ(before["currentTimestamp"], clock().nowSeconds());
  // The status of an open challenge is not fixed here; it only has to be a string other than the
  // completed one.
  EXPECT_NE(before["status"], "CHALLENGE-ALREADY-COMPLETED");
  EXPECT_TRUE(before["status"].is_string());
  ASSERT_EQ(before["pictures"].size(), 5u);
  for (const json& picture : before["pictures"]) {
    expectPictureDictionary(picture, baseUrl());
    EXPECT_FALSE(picture["allowedFreePlay"].get<bool>()) << "the catalogue has enough challenge pictures";
  }
  EXPECT_EQ(urls(client().result("dailyChallengePictures", {{"userId", other}})["pictures"]), urls(before["pictures"]));

  json marked = client().result("markChallengeDone", {{"userId", player}, {"challengeVersion", day()}});
  EXPECT_TRUE(marked.is_object());
  EXPECT_EQ(client().result("dailyChallengePictures", {{"userId", player}})["status"], "CHALLENGE-ALREADY-COMPLETED");
  EXPECT_NE(client().result("dailyChallengePictures", {{"userId", other}})["status"], "CHALLENGE-ALREADY-COMPLETED");

  // day() follows the clock, so the checks below compare with the new day's number, and the mark
  // from the day before must no longer count.
  clock().advanceSeconds(Calendar::DAY_SECONDS);
  json tomorrow = client().result("dailyChallengePictures", {{"userId", player}});
  EXPECT_NE(tomorrow["status"], "CHALLENGE-ALREADY-COMPLETED");
  EXPECT_EQ(tomorrow["challengeVersion"], day());
  EXPECT_EQ(tomorrow["lastStarted"], Calendar::dayStart(day()));
}

TEST_P(ServerContractTest, MarkingAChallengeNeedsTheCurrentVersionAndAnAccount) {
  std::string player = newPlayer();
  struct Case {
    json arguments;
    int status;
  };
  // Today's and yesterday's versions count as current, so day() + 1 and day() - 2 lie just outside
  // on either side. A version sent as a string is refused even if its number is right. An unknown
  // device gives 404, not 400, because its arguments are well-formed.
  const Case cases[] = {
      {{{"userId", player}, {"challengeVersion", day() + 1}}, 400},
      {{{"userId", player}, {"challengeVersion", day() - 2}}, 400},
      {{{"userId", player}, {"challengeVersion", std::to_string(day())}}, 400},
      {{{"userId", player}}, 400},
      {{{"userId", uniqueDevice()}, {"challengeVersion", day()}}, 404},
      {{{"userId", player}, {"challengeVersion", day() - 1}}, 200},  // a challenge started before midnight
  };
  for (const Case& row : cases) {
    TestResponse response = client().call("markChallengeDone", row.arguments);
    EXPECT_EQ(response.status, row.status) << row.arguments << ": " << response.body;
  }
  // A refused future version did not close tomorrow's challenge.
  clock().advanceSeconds(Calendar::DAY_SECONDS);
  // The clock now stands on the day whose version the first row sent too early. Had that row been
  // stored despite its 400, the challenge would show as completed here.
  EXPECT_NE(client().result("dailyChallengePictures", {{"userId", player}})["status"], "CHALLENGE-ALREADY-COMPLETED");
}

TEST_P(ServerContractTest, AFreePlayBundleHoldsFourGamesOfPicturesNotSentBefore) {
  std::string player = newPlayer();
  json first = client().result("freePlayPicturesBundle", {{"userId", player}});
  ASSERT_EQ(first["pictures"].size(), 20u);  // 4 games x 5 pictures
  // A set drops duplicates, so its size of 20 below proves that no picture comes twice in the
  // bundle.
  std::set<std::string> firstUrls;
  for (const json& picture : first["pictures"]) {
    expectPictureDictionary(picture, baseUrl());
    EXPECT_TRUE(picture["allowedFreePlay"].get<bool>());
    firstUrls.insert(picture["url"]);
  }
  EXPECT_EQ(firstUrls.size(), 20u);

  json second = client().result("freePlayPicturesBundle", {{"userId", player}});
  ASSERT_EQ(second["pictures"].size(), 20u);
  std::vector<std::string> secondUrls = urls(second["pictures"]);
  // The catalogue's free-play pictures not sent yet come first, then the ones sent longest ago.
  int unsentFirst = 0;
  // The first bundle used up 20 free-play pictures, so at least FREE_PLAY_PICTURES - 20 are still
  // unsent and must fill the first places. With 30 pictures, for example, places 0 to 9 have to be
  // new and the other ten may repeat. The subtraction is unsigned and needs a catalogue of at
  // least 20.
  for (size_t i = 0; i < secondUrls.size(); ++i) {
    bool unsent = firstUrls.count(secondUrls[i]) == 0;
    if (i < static_cast<size_t>(FREE_PLAY_PICTURES) - 20) {
      EXPECT_TRUE(unsent) << secondUrls[i];
    }
    unsentFirst += unsent ? 1 : 0;
  }
  // At least, not exactly: a shared database can hold more pictures than the bundled ones.
  EXPECT_GE(unsentFirst, FREE_PLAY_PICTURES - 20);
  EXPECT_EQ(std::set<std::string>(secondUrls.begin(), secondUrls.end()).size(), 20u);

  EXPECT_EQ(client().call("freePlayPicturesBundle", {{"userId", uniqueDevice()}}).status, 404);
}

TEST_P(ServerContractTest, BundledPicturesAreServedWithCachingHeaders) {
  json bundle = client().result("freePlayPicturesBundle", {{"userId", newPlayer()}});
  std::string url;
  // Skips pictures with outside addresses, which this server does not serve, and ends with the
  // last bundled one.
  for (const json& picture : bundle["pictures"]) {
    if (picture["url"].get<std::string>().rfind(baseUrl(), 0) == 0) url = picture["url"];
  }
  ASSERT_FALSE(url.empty());
  // Cuts off the base address, leaving the path that starts with /pictures/.
  std::string path = url.substr(baseUrl().size());
  TestResponse image = client().request("GET", path);
  ASSERT_EQ(image.status, 200);
  EXPECT_EQ(image.header("content-type"), "image/png");
  // These eight bytes are the signature that starts a PNG file, so the body is the image itself
  // and not a text about it.
  EXPECT_EQ(image.body.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_FALSE(image.header("etag").empty());
  EXPECT_NE(image.header("cache-control").find("max-age"), std::string::npos);

  // Sending the ETag back asks whether the copy is still current; the answer is then 304 without
  // the image.
  TestResponse again = client().request("GET", path, "", {{"If-None-Match", image.header("etag")}});
  EXPECT_EQ(again.status, 304);
  EXPECT_TRUE(again.body.empty());
  TestResponse head = client().request("HEAD", path);
  EXPECT_EQ(head.status, 200);
  // HEAD must declare the length that GET really delivered.
  EXPECT_EQ(head.header("content-length"), std::to_string(image.body.size()));

  // None of these names a picture under images: a file beside that folder, dot segments written
  // plainly and as %2e, a picture that does not exist, an absolute path after a double slash, and
  // the bare folder. The same 404 for all of them does not tell which files exist.
  const char* outside[] = {"/pictures/catalogue.json", "/pictures/../catalogue.json",
                           "/pictures/images/../catalogue.json", "/pictures/%2e%2e/catalogue.json",
                           "/pictures/images/free/missing.png", "/pictures//etc/passwd", "/pictures/"};
  for (const char* target : outside) {
    EXPECT_EQ(client().request("GET", target).status, 404) << target;
  }
}

}  // namespace peelora::server::testing

namespace peelora::server::testing {

// The catalogue folder can change under a running server: what counts is where the file lies
// when it is served.
TEST_P(ServerContractTest, APictureOrFolderSwappedForALinkOutOfTheCatalogueIsRefused) {
  namespace fs = std::filesystem;
  // The files out here are valid PNG images, so a refusal can only be due to where they lie and
  // not to what they contain.
  TempDir outside;
  fs::create_directories(outside.path() / "challenge");
  std::ofstream(outside.path() / "secret.png") << FixtureCatalogue::png(2, 2, 1, 2, 3);
  std::ofstream(outside.path() / "challenge" / "picture0.png") << FixtureCatalogue::png(2, 2, 1, 2, 3);
  const fs::path images = catalogueFolder() / "images";
  // Shows that the path works before the swap. Otherwise the 404 below could simply come from a
  // wrong path.
  ASSERT_EQ(client().request("GET", "/pictures/images/free/picture1.png").status, 200);

  // A link cannot be created over an existing file, so the picture has to go first.
  fs::remove(images / "free" / "picture1.png");
  fs::create_symlink(outside.path() / "secret.png", images / "free" / "picture1.png");
  EXPECT_EQ(client().request("GET", "/pictures/images/free/picture1.png").status, 404);

  fs::remove_all(images / "challenge");
  // Here the picture is an ordinary file and the folder above it is the link, so looking at the
  // last part of the path alone would not notice the swap.
  fs::create_directory_symlink(outside.path() / "challenge", images / "challenge");
  EXPECT_EQ(client().request("GET", "/pictures/images/challenge/picture0.png").status, 404);
  // HEAD must refuse as well, since its headers would already tell that the file exists and how
  // long it is.
  EXPECT_EQ(client().request("HEAD", "/pictures/images/challenge/picture0.png").status, 404);

  // A link that stays inside the folder is still served.
  fs::remove(images / "free" / "picture2.png");
  // A relative target is resolved from the folder of the link, so this one leads to
  // images/free/picture3.png.
  fs::create_symlink("picture3.png", images / "free" / "picture2.png");
  EXPECT_EQ(client().request("GET", "/pictures/images/free/picture2.png").status, 200);
}

}  // namespace peelora::server::testing
