#include "tests/server/ServerContractTest.hpp"

namespace peelora::server::testing {

using nlohmann::json;

namespace {

json picture(const std::string& url) {
  json p = {{"category", "Animals"}, {"url", url}, {"shouldBeScaled", true}, {"allowedFreePlay", false},
            {"challengeVersion", -1}};
  for (int i = 1; i <= 4; ++i) p["option" + std::to_string(i)] = {{"name", "Answer " + std::to_string(i)}, {"correct", i == 2}};
  return p;
}

}  // namespace

TEST_P(ServerContractTest, AdministrationNeedsTheSecret) {
  struct Case {
    const char* label;
    json arguments;
  };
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
      arguments["pictureDto"] = picture("http://admin.test/" + uniqueName() + ".png").dump();
      TestResponse response = client().call(function, arguments);
      EXPECT_EQ(response.status, 403) << function << " with a " << row.label << " secret";
      EXPECT_EQ(response.json()["error"]["status"], "PERMISSION_DENIED");
      EXPECT_EQ(response.body.find(SECRET), std::string::npos);
    }
  }
  EXPECT_EQ(client().call("getAllPictures", nullptr).status, 403);
}

TEST_P(ServerContractTest, WithoutAConfiguredSecretEveryAdministrationCallIsRefused) {
  startServer(nullptr);
  EXPECT_EQ(client().call("getAllPictures", {{"secret", SECRET}}).status, 403);
  EXPECT_EQ(client().call("getAllPictures", {{"secret", ""}}).status, 403);
}

TEST_P(ServerContractTest, TheCatalogueIsListedAndGrowsByAddedPictures) {
  json all = client().result("getAllPictures", {{"secret", SECRET}});
  ASSERT_TRUE(all.is_array());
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
  EXPECT_EQ(*found, picture(url));

  TestResponse again = client().call("addPicture", {{"pictureDto", picture(url).dump()}, {"secret", SECRET}});
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.json()["error"]["status"], "ALREADY_EXISTS");
  // The address the server hands out for a bundled picture is in the catalogue too.
  std::string bundled;
  for (const json& p : all) {
    if (p["url"].get<std::string>().rfind(baseUrl(), 0) == 0) bundled = p["url"];
  }
  ASSERT_FALSE(bundled.empty());
  EXPECT_EQ(client().call("addPicture", {{"pictureDto", picture(bundled).dump()}, {"secret", SECRET}}).status, 409);
  if (!sharedDatabase) {
    EXPECT_EQ(client().result("getAllPictures", {{"secret", SECRET}}).size(), all.size() + 1);
  }
}

TEST_P(ServerContractTest, APictureWithoutFourNamedOptionsOrACorrectOneIsRefused) {
  auto without = [&](const std::string& key) {
    json p = picture("http://admin.test/" + uniqueName() + ".png");
    p.erase(key);
    return p.dump();
  };
  json noCorrect = picture("http://admin.test/" + uniqueName() + ".png");
  noCorrect["option2"]["correct"] = false;
  json emptyName = picture("http://admin.test/" + uniqueName() + ".png");
  emptyName["option3"]["name"] = "";
  json nullName = picture("http://admin.test/" + uniqueName() + ".png");
  nullName["option1"]["name"] = nullptr;
  json badFlag = picture("http://admin.test/" + uniqueName() + ".png");
  badFlag["allowedFreePlay"] = "yes";
  struct Case {
    json pictureDto;
    std::string mentions;
  };
  const Case cases[] = {
      {without("option4"), "option4"}, {emptyName.dump(), "option3.name"}, {nullName.dump(), "option1.name"},
      {noCorrect.dump(), "correct"},   {without("url"), "url"},            {without("category"), "category"},
      {badFlag.dump(), "allowedFreePlay"}, {"{not json", "pictureDto"},    {picture("x").dump().substr(1), "pictureDto"},
      {json::object({{"category", "x"}}), "pictureDto"},
  };
  for (const Case& row : cases) {
    TestResponse response = client().call("addPicture", {{"pictureDto", row.pictureDto}, {"secret", SECRET}});
    EXPECT_EQ(response.status, 400) << row.pictureDto;
    EXPECT_NE(response.body.find(row.mentions), std::string::npos) << response.body;
  }
}

}  // namespace peelora::server::testing
