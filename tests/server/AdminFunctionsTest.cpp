/*
 * Checks the administration calls getAllPictures and addPicture, first through a running server
 * for each store parameter, then directly on the functions that check a picture. Nearly all the
 * cases start from picture(), which builds an entry the server accepts as it stands, so that a
 * refusal can be traced to the one thing a case changed. The entry travels as JSON text inside the
 * call's own JSON arguments. The store may be shared with other test programs, so urls are made
 * unique and catalogue sizes are compared exactly for Sqlite only.
 */
#include "tests/server/ServerContractTest.hpp"
#include "server/functions/AdminFunctions.hpp"

#include <algorithm>
#include <functional>

namespace peelora::server::testing {

using nlohmann::json;

namespace {

// The result is also compared with what getAllPictures returns, so its keys and value types must
// stay exactly those of a catalogue entry.
json picture(const std::string& url) {
  json p = {{"category", "Animals"}, {"url", url}, {"shouldBeScaled", true}, {"allowedFreePlay", false},
            {"challengeVersion", -1}};
  // Only option 2 is correct. The cases below depend on it: clearing that one flag leaves no
  // correct option.
  for (int i = 1; i <= 4; ++i) p["option" + std::to_string(i)] = {{"name", "Answer " + std::to_string(i)}, {"correct", i == 2}};
  return p;
}

}  // namespace

TEST_P(ServerContractTest, AdministrationNeedsTheSecret) {
  struct Case {
    const char* label;
    json arguments;
  };
  // Two rows come close on purpose: one shares the secret's first 72 characters, the other is a
  // true prefix of 36. A comparison that stopped at the shorter length would accept the prefix.
  const Case cases[] = {
      {"missing", json::object()},
      {"wrong", {{"secret", std::string(SECRET).substr(0, 72) + "0"}}},
      {"shorter", {{"secret", std::string(SECRET).substr(0, 36)}}},
      {"not a string", {{"secret", 12}}},
      {"empty", {{"secret", ""}}},
  };
  for (const Case& row : cases) {
    for (const char* function : {"getAllPictures", "addPicture"}) {
      json arguments = row.arguments;
      // The picture itself is acceptable and its url new, so the secret is the only reason left
      // for a refusal.
      arguments["pictureDto"] = picture("http://admin.test/" + uniqueName() + ".png").dump();
      TestResponse response = client().call(function, arguments);
      EXPECT_EQ(response.status, 403) << function << " with a " << row.label << " secret";
      EXPECT_EQ(response.json()["error"]["status"], "PERMISSION_DENIED");
      // A refusal must not repeat the configured secret in its reply.
      EXPECT_EQ(response.body.find(SECRET), std::string::npos);
    }
  }
  // With no arguments object at all the answer is still 403, not a complaint about the request's
  // form.
  EXPECT_EQ(client().call("getAllPictures", nullptr).status, 403);
}

TEST_P(ServerContractTest, WithoutAConfiguredSecretEveryAdministrationCallIsRefused) {
  // Starts the server again with no secret. The empty string is tried too, since it must not count
  // as equal to a secret that isn't set.
  startServer(nullptr);
  EXPECT_EQ(client().call("getAllPictures", {{"secret", SECRET}}).status, 403);
  EXPECT_EQ(client().call("getAllPictures", {{"secret", ""}}).status, 403);
}

TEST_P(ServerContractTest, TheCatalogueIsListedAndGrowsByAddedPictures) {
  json all = client().result("getAllPictures", {{"secret", SECRET}});
  ASSERT_TRUE(all.is_array());
  // A lower bound, because a shared database may already hold pictures beyond the seeded ones.
  ASSERT_GE(all.size(), static_cast<size_t>(FREE_PLAY_PICTURES + CHALLENGE_PICTURES));
  json first = all[0];
  EXPECT_TRUE(first.contains("allowedFreePlay"));
  EXPECT_TRUE(first.contains("challengeVersion"));

  std::string url = "http://admin.test/" + uniqueName() + ".png";
  TestResponse added = client().call("addPicture", {{"pictureDto", picture(url).dump()}, {"secret", SECRET}});
  ASSERT_EQ(added.status, 200) << added.body;
  EXPECT_TRUE(added.json()["result"]["id"].is_number_integer());

  json after = client().result("getAllPictures", {{"secret", SECRET}});
  bool sharedDatabase = GetParam() != "Sqlite";  // other test programs may add pictures meanwhile
  if (!sharedDatabase) {
    EXPECT_EQ(after.size(), all.size() + 1);
  }
  auto found = std::find_if(after.begin(), after.end(), [&](const json& p) { return p["url"] == url; });
  ASSERT_NE(found, after.end());
  // Compares the whole object, so a missing, changed or additional key fails here. The id that
  // addPicture answers is therefore not part of a listed entry.
  EXPECT_EQ(*found, picture(url));

  TestResponse again = client().call("addPicture", {{"pictureDto", picture(url).dump()}, {"secret", SECRET}});
  EXPECT_EQ(again.status, 400);
  EXPECT_EQ(again.json()["error"]["status"], "INVALID_ARGUMENT");
  EXPECT_EQ(again.json()["error"]["message"], "The catalogue already holds a picture with this url");
  // Compared exactly, as the administration screen compares: another letter case is a new address.
  std::string otherCase = url;
  // Only the ending changes, from .png to .PNG, so the new url differs from the stored one in
  // letter case alone.
  otherCase.replace(otherCase.rfind(".png"), 4, ".PNG");
  EXPECT_EQ(client().call("addPicture", {{"pictureDto", picture(otherCase).dump()}, {"secret", SECRET}}).status, 200);
  // The address the server hands out for a bundled picture is in the catalogue too.
  std::string bundled;
  // rfind with position 0 tests for a prefix. The loop keeps the last url that starts with the
  // server's own address, and the assertion after it stops the test if there was none.
  for (const json& p : all) {
    if (p["url"].get<std::string>().rfind(baseUrl(), 0) == 0) bundled = p["url"];
  }
  ASSERT_FALSE(bundled.empty());
  EXPECT_EQ(client().call("addPicture", {{"pictureDto", picture(bundled).dump()}, {"secret", SECRET}}).status, 400);
  if (!sharedDatabase) {
    // Two more than at the start: the first url and its .PNG variant. The two refused calls added
    // nothing.
    EXPECT_EQ(client().result("getAllPictures", {{"secret", SECRET}}).size(), all.size() + 2);
  }
}

TEST_P(ServerContractTest, EachRefusedPictureGetsItsOwnPlainMessageAndNothingIsStored) {
  // Each row changes one thing of a good picture; the url of each is new.
  using Change = std::function<void(json&)>;
  struct Case {
    const char* label;
    Change change;
    std::string message;
  };
  // Option names are compared trimmed and without case, so " answer 2 " in option 4 clashes with
  // "Answer 2". Categories must match in case: "animals" is refused although "Animals" exists. A
  // message that ends in a blank is only the start of the expected text.
  const Case cases[] = {
      {"ftp address", [](json& p) { p["url"] = "ftp://admin.test/a.png"; },
       "The picture's url must be an http or https address"},
      {"no scheme", [](json& p) { p["url"] = "admin.test/a.png"; }, "The picture's url must be an http or https address"},
      {"no host", [](json& p) { p["url"] = "https:///a.png"; }, "The picture's url must be an http or https address"},
      {"a blank inside", [](json& p) { p["url"] = "https://admin.test/a b.png"; },
       "The picture's url must be an http or https address"},
      {"script address", [](json& p) { p["url"] = "javascript:alert(1)"; },
       "The picture's url must be an http or https address"},
      {"empty category", [](json& p) { p["category"] = "  "; }, "The picture's category is empty"},
      {"unknown category", [](json& p) { p["category"] = "Dinosaurs"; },
       "The category \"Dinosaurs\" is not one of the catalogue's categories: Animals, "},
      {"category in another case", [](json& p) { p["category"] = "animals"; },
       "The category \"animals\" is not one of the catalogue's categories: Animals, "},
      {"empty option name", [](json& p) { p["option3"]["name"] = ""; }, "Option 3 has no name"},
      {"blank option name", [](json& p) { p["option1"]["name"] = " \t"; }, "Option 1 has no name"},
      {"repeated option name", [](json& p) { p["option4"]["name"] = " answer 2 "; },
       "Options 2 and 4 have the same name"},
      {"no correct option", [](json& p) { p["option2"]["correct"] = false; }, "No option is marked correct"},
      {"missing key", [](json& p) { p.erase("shouldBeScaled"); }, "The picture has no \"shouldBeScaled\""},
      {"extra key", [](json& p) { p["width"] = 550; }, "The picture has an unknown key \"width\""},
      {"null url", [](json& p) { p["url"] = nullptr; }, "The picture's \"url\" must be text"},
      {"flag as text", [](json& p) { p["allowedFreePlay"] = "yes"; },
       "The picture's \"allowedFreePlay\" must be true or false"},
      {"version as float", [](json& p) { p["challengeVersion"] = 1.5; },
       "The picture's \"challengeVersion\" must be a whole number of 32 bits"},
      {"version beyond 32 bits", [](json& p) { p["challengeVersion"] = int64_t{1} << 40; },
       "The picture's \"challengeVersion\" must be a whole number of 32 bits"},
      {"option as text", [](json& p) { p["option2"] = "Answer 2"; },
       "The picture's \"option2\" must be an object with \"name\" and \"correct\""},
      {"option without correct", [](json& p) { p["option4"].erase("correct"); },
       "The picture's \"option4\" has no \"correct\""},
      {"option with extra key", [](json& p) { p["option1"]["image"] = "x"; },
       "The picture's \"option1\" has an unknown key \"image\""},
      {"a list", [](json& p) { p = json::array({p}); }, "The picture must be a JSON object"},
  };
  // Each row starts from a fresh picture, so no change carries over into the next row.
  for (const Case& row : cases) {
    const std::string url = "http://admin.test/" + uniqueName() + ".png";
    json p = picture(url);
    row.change(p);
    TestResponse response = client().call("addPicture", {{"pictureDto", p.dump()}, {"secret", SECRET}});
    EXPECT_EQ(response.status, 400) << row.label;
    EXPECT_EQ(response.json()["error"]["status"], "INVALID_ARGUMENT") << row.label;
    const std::string message = response.json()["error"]["message"];
    // The list of categories ends the message; over a shared database it may hold more.
    if (row.message.back() == ' ') {
      // The part up to the blank must match exactly; after it, "Places" must turn up somewhere in
      // the list of categories.
      EXPECT_EQ(message.substr(0, row.message.size()), row.message) << row.label;
      EXPECT_NE(message.find("Places"), std::string::npos) << row.label;
    } else {
      EXPECT_EQ(message, row.message) << row.label;
    }
    json all = client().result("getAllPictures", {{"secret", SECRET}});
    // Looks for the row's url instead of comparing sizes, since other programs may add pictures
    // between the two calls.
    EXPECT_TRUE(std::none_of(all.begin(), all.end(), [&](const json& stored) { return stored["url"] == url; }))
        << row.label << " was stored";
  }
  // The call's arguments are valid JSON here and only the text inside pictureDto is broken, so the
  // message speaks of the picture and not of the request.
  TestResponse notJson = client().call("addPicture", {{"pictureDto", "{not json"}, {"secret", SECRET}});
  EXPECT_EQ(notJson.json()["error"]["message"], "The picture is not JSON text");
}

// Needs no server. The scheme is accepted in either case and a port is allowed, while a missing
// scheme, a missing host or a tab inside the address is refused.
TEST(AddPictureChecks, WebAddressesAreHttpOrHttpsWithAHost) {
  const struct {
    const char* url;
    bool accepted;
  } table[] = {{"http://pictures.test/a.png", true},   {"HTTPS://pictures.test/a.png?size=2", true},
               {"https://127.0.0.1:8080/p.png", true}, {"ftp://pictures.test/a.png", false},
               {"file:///etc/passwd", false},          {"https://", false},
               {"//pictures.test/a.png", false},       {"https://pictures.test/a\tb.png", false},
               {"data:image/png;base64,AAAA", false}};
  for (const auto& row : table) EXPECT_EQ(AdminFunctions::isWebAddress(row.url), row.accepted) << row.url;
}

TEST(AddPictureChecks, SeveralCorrectOptionsAreAccepted) {
  json p = picture("https://pictures.test/a.png");
  p["option4"]["correct"] = true;
  // The second argument is the list of known categories, which must hold the picture's own. The
  // record's options count from 0, so option2 is options[1] and option4 is options[3].
  const PictureRecord read = AdminFunctions::readPicture(p.dump(), {"Animals"});
  EXPECT_TRUE(read.options[1].correct);
  EXPECT_TRUE(read.options[3].correct);
  EXPECT_EQ(read.url, "https://pictures.test/a.png");
}

}  // namespace peelora::server::testing
