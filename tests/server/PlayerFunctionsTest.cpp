/*
 * Creates accounts and looks them up through the server's JSON calls, checking both the HTTP
 * status and the reply. A name the rules refuse still comes back as HTTP 200 with a status in the
 * result, while a second account for one device is an HTTP error. Tests that need the raw status
 * or body use call; the others take the unwrapped result.
 */
#include "tests/server/ServerContractTest.hpp"

namespace peelora::server::testing {

using nlohmann::json;

// A missing account is a normal answer, not an error. The body is compared as text, so even an
// added key would fail here.
TEST_P(ServerContractTest, ADeviceWithoutAccountGetsNoData) {
  TestResponse response = client().call("getUserByDeviceId", {{"userId", uniqueDevice()}});
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, R"({"result":null})");
}

// The status key belongs to the creation reply alone; a lookup of the same account must leave it
// out. A new account has no weeks yet, which the reply shows as an empty array and -1 for both
// last-week values.
TEST_P(ServerContractTest, CreatedAccountIsFoundByItsDeviceWithTheUserKeys) {
  std::string device = uniqueDevice();
  std::string name = uniqueName();
  TestResponse created = client().call("createUser", {{"username", name}, {"deviceId", device}});
  ASSERT_EQ(created.status, 200);
  json result = created.json()["result"];
  EXPECT_EQ(result["status"], "CREATED");
  EXPECT_EQ(result["username"], name);
  EXPECT_EQ(result["weeklyPoints"], json::array());
  EXPECT_EQ(result["currentWeeklyPoints"], 0);
  EXPECT_EQ(result["lastWeeklyPosition"], -1);
  EXPECT_EQ(result["lastWeeklyVersion"], -1);
  EXPECT_EQ(result["isPremium"], false);
  // Searching the raw body finds the id under whatever key it might appear.
  EXPECT_EQ(created.body.find(device), std::string::npos) << "a reply never carries a device id";

  json found = client().result("getUserByDeviceId", {{"userId", device}});
  EXPECT_EQ(found["username"], name);
  EXPECT_TRUE(found["lastWeeklyVersion"].is_number_integer());
  EXPECT_FALSE(found.contains("status"));
}

TEST_P(ServerContractTest, UserNamesFollowTheBackendsRules) {
  std::string taken = uniqueName(12);
  newPlayer(taken);
  std::string lowerTaken = taken;
  // The cast to unsigned char matters: tolower is undefined for a negative char.
  for (char& c : lowerTaken) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string suffix = uniqueName(9).substr(1);
  struct Case {
    std::string name;
    std::string status;
  };
  const Case cases[] = {
      {"Ab" + suffix.substr(0, 3), "INVALID"},                  // 5 characters
      {"Ab" + suffix.substr(0, 4), "CREATED"},                  // 6 characters
      {"", "INVALID"},
      {lowerTaken, "USER_ALREADY_EXIST"},                       // taken, in another letter case
      {" Lead" + suffix, "INVALID"},                            // leading blank
      {"Trail" + suffix + " ", "INVALID"},                      // trailing blank
      {"Tab\t" + suffix, "INVALID"},                            // control character
      {"Mid dle" + suffix.substr(0, 3), "CREATED"},             // a blank inside is fine
      {"Zo\xC3\xAB" + suffix.substr(0, 3), "CREATED"},          // 6 characters, 7 bytes
      {"\xC3\x84\xC3\x96\xC3\x9C" + suffix.substr(0, 2), "INVALID"},  // 5 characters, 8 bytes
      {std::string("X") + std::string(24, 'y'), "INVALID"},     // 25 characters
  };
  for (const Case& row : cases) {
    // Each row needs a device of its own. After an accepted row, a reused device would be refused
    // for already having an account, hiding the answer about the name.
    json result = client().result("createUser", {{"username", row.name}, {"deviceId", uniqueDevice()}});
    EXPECT_EQ(result["status"], row.status) << "name \"" << row.name << "\"";
  }
}

// Folding only ASCII letters would leave the bytes C3 84 and C3 A4 different and accept the second
// name.
TEST_P(ServerContractTest, NamesDifferingOnlyInCaseOutsideAsciiAreTaken) {
  std::string suffix = uniqueName(9).substr(1);
  newPlayer("\xC3\x84rger" + suffix);  // "Ärger..."
  json result = client().result("createUser", {{"username", "\xC3\xA4rger" + suffix}, {"deviceId", uniqueDevice()}});
  EXPECT_EQ(result["status"], "USER_ALREADY_EXIST");
}

// Name and device together decide: the same pair again gets the same answer, so a client that
// missed the first reply can repeat the call. Another name for the device gives 409 and leaves the
// first name in place.
TEST_P(ServerContractTest, RepeatingACreationAnswersTheSameAccountButADeviceGetsOnlyOne) {
  std::string device = uniqueDevice();
  std::string name = uniqueName();
  client().result("createUser", {{"username", name}, {"deviceId", device}});
  json again = client().result("createUser", {{"username", name}, {"deviceId", device}});
  EXPECT_EQ(again["status"], "CREATED");
  EXPECT_EQ(again["username"], name);

  TestResponse other = client().call("createUser", {{"username", uniqueName()}, {"deviceId", device}});
  EXPECT_EQ(other.status, 409);
  EXPECT_EQ(other.json()["error"]["status"], "ALREADY_EXISTS");
  EXPECT_EQ(client().result("getUserByDeviceId", {{"userId", device}})["username"], name);
}

}  // namespace peelora::server::testing

namespace peelora::server::testing {

TEST_P(ServerContractTest, NamesThatLookAlikeOrHideCharactersCannotImpersonate) {
  std::string suffix = uniqueName(9).substr(1);
  // The literal is split because a hex escape takes in every hex digit that follows, and the e
  // would become part of it.
  newPlayer("Stra\xC3\x9F" "e" + suffix);
  newPlayer("caf\xC3\xA9" + suffix);
  newPlayer("paypal" + suffix);
  struct Case {
    std::string name;
    std::string status;
  };
  // Lookalikes are refused as taken, because they match an account made above; names with
  // invisible characters are refused as invalid. The last row shows that the suffix itself is
  // acceptable.
  const Case cases[] = {
      {"STRASSE" + suffix, "USER_ALREADY_EXIST"},
      {"cafe\xCC\x81" + suffix, "USER_ALREADY_EXIST"},        // decomposed
      {"p\xD0\xB0ypal" + suffix, "USER_ALREADY_EXIST"},       // a Cyrillic a
      {"\xEF\xBD\x90" "aypal" + suffix, "USER_ALREADY_EXIST"}, // a fullwidth p
      {"pay\xE2\x80\x8Bpal" + suffix, "INVALID"},              // zero-width space
      {"paypal" + suffix + "\xE2\x80\xAE", "INVALID"},         // right-to-left override
      {"Fresh" + suffix, "CREATED"},
  };
  for (const Case& row : cases) {
    json result = client().result("createUser", {{"username", row.name}, {"deviceId", uniqueDevice()}});
    EXPECT_EQ(result["status"], row.status) << "name \"" << row.name << "\"";
  }
}

}  // namespace peelora::server::testing
