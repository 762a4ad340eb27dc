/*
 * Loads the CreateUser scene against the scripted backend and follows the start-up through
 * consent, dependency check and account lookup to the main menu or the name form. Replies are
 * scripted before the frames that need them, because runUntilScene() and settle() answer pending
 * calls as they step. The outcome is read from the store, the analytics, the captured log, the
 * crash reports and the visible objects. Tests that loop over a table rebuild the fixture for each
 * row, so that one row's store does not reach the next.
 */
#include <cstdint>
#include <optional>

#include "MenusFixture.hpp"
#include "menus/PrivacyConsent.hpp"

namespace peelora {
namespace {

using test::MenusFixture;

class StartUp : public MenusFixture {
 protected:
  // A device whose account the backend knows.
  void startWithAccount(const nlohmann::json& user) {
    functions->reply("getUserByDeviceId", user);
    load("CreateUser");
  }
  // A new device: the lookup finds nothing and the form shows.
  void startNewDevice() {
    // A null reply means that no account exists; settle() then lets the lookup be answered, so the
    // form is up on return.
    functions->reply("getUserByDeviceId", nullptr);
    load("CreateUser");
    settle();
  }
  // Tells a missing key from a stored number, which getInt() alone cannot do. The default -999
  // matches no row of the table below, so it would fail a comparison instead of hiding in it.
  std::optional<int64_t> stored(const std::string& key) {
    if (!store->hasKey(key)) return std::nullopt;
    return store->getInt(key, -999);
  }
};

TEST_F(StartUp, ADeviceWithAnAccountGoesToTheMainMenuWithoutTheForm) {
  startWithAccount(account("Kasia77"));
  // Checked before runUntilScene() starts answering the backend calls.
  EXPECT_TRUE(shown("LoadingScreen"));
  ASSERT_TRUE(runUntilScene("MainMenu"));
  EXPECT_EQ(functions->callCount("createUser"), 0u);
  EXPECT_EQ(store->getString("name"), "Kasia77");
  ASSERT_TRUE(SharedData::getCurrentUser());
  EXPECT_EQ(SharedData::getCurrentUser()->username, "Kasia77");
  EXPECT_EQ(countLines("Ok there is user for this device = Kasia77"), 1);
  EXPECT_EQ(countLines("DeviceID=" + device->deviceId()), 1);
  // Logged once when found and once when stored.
  EXPECT_EQ(analytics->events("login").size(), 2u);
  EXPECT_TRUE(ServicesUtils::app());
  // Both services know the player by the device id, not by the chosen name.
  EXPECT_EQ(crashes->userId(), device->deviceId());
  EXPECT_EQ(analytics->userId(), device->deviceId());
}

TEST_F(StartUp, ANewDeviceSeesTheFormWithTheLoadingScreenGone) {
  startNewDevice();
  EXPECT_EQ(SceneManager::activeSceneName(), "CreateUser");
  EXPECT_FALSE(shown("LoadingScreen"));
  EXPECT_EQ(countLines("There is no user for this deviceId"), 1);
  EXPECT_EQ(warningText(), "");
}

// The four stored values at the boundaries of the 32-bit cut and the signed comparison.
struct StoredCase {
  const char* what;
  std::optional<int64_t> storedVersion;
  std::optional<int64_t> storedPosition;
  std::optional<int64_t> storedShow;
  // May be wider than what is kept: 2^32 + 5 ends up as 5, and 0x80000000 as INT32_MIN.
  int64_t accountVersion;
  int64_t accountPosition;
  // Not optional, unlike the two below: the version is written in every row, even when it is lower
  // than the stored one.
  int64_t expectVersion;
  // Empty means that the key must still be absent.
  std::optional<int64_t> expectPosition;
  // Checked through the weekly dialog; an empty value and 0 both expect no dialog.
  std::optional<int64_t> expectShow;
};

TEST_F(StartUp, StoresTheWeeklyValuesAsTheTableFixesThem) {
  // Position and flag change only if the account's version, after the cut, is higher than the
  // stored one, with an absent version counting as -1. Stored 6 against 7 takes position 40 and
  // flag 1; stored 9 against 7 keeps 3 and 0, though the version still becomes 7. With nothing
  // stored, version 0 is higher than -1 and counts, while -1 is not.
  const StoredCase cases[] = {
      {"nothing stored, week 0", {}, {}, {}, 0, 12, 0, 12, 1},
      {"nothing stored, no finished week", {}, {}, {}, -1, -1, -1, {}, {}},
      {"stored equal", 7, 3, 0, 7, 40, 7, 3, 0},
      {"stored higher: the lower version is still written", 9, 3, 0, 7, 40, 7, 3, 0},
      {"stored lower", 6, 3, 0, 7, 40, 7, 40, 1},
      {"version above 32 bits keeps its low bits", 4, {}, {}, (int64_t{1} << 32) + 5, (int64_t{1} << 32) + 3, 5, 3, 1},
      {"low bits all set read as -1, not lower than absent", {}, {}, {}, 0xFFFFFFFFLL, 8, -1, {}, {}},
      {"negative after the cut is lower than anything stored", 0, 3, 0, 0x80000000LL, 8, INT32_MIN, 3, 0},
  };
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    if (c.storedVersion) store->setInt("lastWeeklyVersion", *c.storedVersion);
    if (c.storedPosition) store->setInt("lastWeeklyPosition", *c.storedPosition);
    if (c.storedShow) store->setInt("showLastPosition", *c.storedShow);
    startWithAccount(account("Weekly1", c.accountVersion, c.accountPosition));
    ASSERT_TRUE(runUntilScene("MainMenu"));
    // The scene can change in completePending(), after the last frame, so one more frame lets the
    // main menu run before its dialog is checked.
    step();
    EXPECT_EQ(stored("lastWeeklyVersion"), c.expectVersion);
    EXPECT_EQ(stored("lastWeeklyPosition"), c.expectPosition);
    // The main menu clears the flag once it has shown the position.
    EXPECT_EQ(shown("WeeklyDialog"), c.expectShow == 1);
  }
}

// What the create button does with what the player typed.
struct NameCase {
  const char* typed;
  bool sent;
  // Compared only in rows where the name is sent.
  const char* sentAs;
};

TEST_F(StartUp, SendsNamesOfSixUtf16UnitsWithTheirFirstLetterUpperCased) {
  // The emoji rows fix the unit of counting. "ab😀cd" is 2 + 2 + 2 = 6 units and passes, though it
  // has only 5 code points; "ab😀c" is 5 units and is refused, though it takes 7 bytes.
  const NameCase cases[] = {
      {"", false, ""},
      {"abcde", false, ""},
      {"abcdef", true, "Abcdef"},
      {"      ", true, "      "},          // spaces count and are not trimmed
      {"ab\xF0\x9F\x98\x80" "cd", true, "Ab\xF0\x9F\x98\x80" "cd"},  // the emoji counts two
      {"ab\xF0\x9F\x98\x80" "c", false, ""},
      {"\xC3\xA9mile1", true, "\xC3\x89mile1"},        // émile1 -> Émile1
      {"\xCF\x89mega12", true, "\xCE\xA9mega12"},      // ωmega12 -> Ωmega12
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.typed);
    TearDown();
    SetUp();
    startNewDevice();
    // A taken name leaves the form in place, so the scene does not change under the checks.
    functions->reply("createUser", {{"status", "USER_ALREADY_EXIST"}});
    submitName(c.typed);
    if (!c.sent) {
      // A short name is refused without asking the backend, with the same warning that an INVALID
      // reply gives.
      EXPECT_EQ(functions->callCount("createUser"), 0u);
      EXPECT_EQ(warningText(), "User name must have at least 6 characters");
      continue;
    }
    ASSERT_EQ(functions->callCount("createUser"), 1u);
    const auto data = functions->calls().back().data;
    ASSERT_TRUE(data);
    EXPECT_EQ((*data)["username"], c.sentAs);
    EXPECT_EQ((*data)["deviceId"], device->deviceId());
  }
}

struct StatusCase {
  const char* status;
  const char* warning;
  bool errorScreen;
  bool mainMenu;
};

TEST_F(StartUp, ActsOnEveryCreateStatus) {
  // The status is compared by exact case: "created" counts as unrecognized and brings the error
  // screen, where "CREATED" opens the main menu.
  const StatusCase cases[] = {
      {"CREATED", "", false, true},
      {"INVALID", "User name must have at least 6 characters", false, false},
      {"USER_ALREADY_EXIST", "User with that name already exist", false, false},
      {"", "", true, false},
      {"created", "", true, false},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.status);
    TearDown();
    SetUp();
    startNewDevice();
    // Every status comes with a complete account, so the refused rows also prove that its data is
    // ignored: no name is stored and no current user is set.
    nlohmann::json reply = account("Zoë1234");
    reply["status"] = c.status;
    functions->reply("createUser", reply);
    submitName("zoë1234");
    // Has to be checked before settle() answers the call, since the refused rows expect the
    // loading screen gone afterwards.
    EXPECT_TRUE(shown("LoadingScreen"));
    settle(3);
    EXPECT_EQ(SceneManager::activeSceneName() == "MainMenu", c.mainMenu);
    EXPECT_EQ(errorScreenVisible(), c.errorScreen);
    if (c.mainMenu) {
      EXPECT_EQ(store->getString("name"), "Zoë1234");
      continue;
    }
    EXPECT_EQ(warningText(), c.warning);
    EXPECT_FALSE(shown("LoadingScreen"));
    EXPECT_FALSE(store->hasKey("name"));
    EXPECT_FALSE(SharedData::getCurrentUser());
    if (c.errorScreen) {
      EXPECT_EQ(countLines(std::string("Unrecognized response status: ") + c.status), 1);
      const auto lines = crashes->logLines();
      // Stops the test here, because back() on an empty list is undefined.
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back(), std::string("Unrecognized response status during creating user: ") + c.status);
    }
  }
}

TEST_F(StartUp, AFailedCreateCallShowsTheErrorScreenWhoseRestartGivesTheFormAgain) {
  startNewDevice();
  functions->fail("createUser", {"UNAVAILABLE", "down", "down"});
  // Exactly six UTF-16 units, the shortest length accepted, although it takes seven bytes.
  submitName("Łukasz");
  settle(3);
  EXPECT_TRUE(errorScreenVisible());
  EXPECT_FALSE(shown("LoadingScreen"));
  // Scripted before the restart so that the second attempt succeeds. The lambda is called on the
  // spot, as the reply needs an account first and its status added afterwards.
  functions->reply("createUser", [] {
    nlohmann::json reply = account("Łukasz");
    reply["status"] = "CREATED";
    return reply;
  }());
  press(button("ErrorScreen/Panel/RestartButton"));
  settle();
  EXPECT_FALSE(errorScreenVisible());
  submitName("Łukasz");
  EXPECT_TRUE(runUntilScene("MainMenu"));
}

TEST_F(StartUp, EnterInTheFieldPressesTheCreateButton) {
  startNewDevice();
  pressAt(usernameField().transform().worldRect().centre());
  InputState typing;
  // Six characters of one UTF-16 unit each, so the minimum is just met; they have no case and
  // arrive unchanged.
  typing.typedText = "小明同学小明";
  // Text and Enter come in the same frame, so the field must take the text before it acts on
  // Enter.
  typing.submit = true;
  step(1, typing);
  ASSERT_EQ(functions->callCount("createUser"), 1u);
  EXPECT_EQ((*functions->calls().back().data)["username"], "小明同学小明");
}

TEST_F(StartUp, TheFieldTakesNoMoreThanTheBackendAccepts) {
  startNewDevice();
  usernameField().activate();
  InputState typing;
  typing.typedText = std::string(30, 'x');
  step(1, typing);
  // The first 24 characters stay and the other six are dropped; the input is not refused as a
  // whole.
  EXPECT_EQ(usernameField().text(), std::string(24, 'x'));
}

TEST_F(StartUp, NoNetworkShowsTheErrorScreenBeforeAnyCall) {
  device->setReachability(NetworkReachability::NotReachable);
  load("CreateUser");
  settle();
  EXPECT_TRUE(errorScreenVisible());
  // The loading screen stays up here, unlike after a failed create call.
  EXPECT_TRUE(shown("LoadingScreen"));
  EXPECT_EQ(countLines("Error. Check internet connection!"), 1);
  // Zero checks show that the network is tested before the dependencies are.
  EXPECT_EQ(dependencies->checks(), 0);
  EXPECT_EQ(functions->calls().size(), 0u);
}

TEST_F(StartUp, ADependencyCheckThatStaysDownStopsThereAndTheReloadFindsTheBackendBack) {
  // Not used by the first start, which must stop before the lookup; it serves the reload.
  functions->reply("getUserByDeviceId", account("Comeback1"));
  dependencies->setStatus(DependencyStatus::UnavailableBackend);
  // The status after the fix must be down as well, since the start-up tries one fix before it
  // gives up.
  dependencies->setStatusAfterFix(DependencyStatus::UnavailableBackend);
  load("CreateUser");
  settle();
  EXPECT_EQ(countLines("Could not resolve all Nimbora dependencies: UnavailableBackend"), 1);
  EXPECT_EQ(dependencies->fixes(), 1);
  EXPECT_EQ(functions->callCount("getUserByDeviceId"), 0u);
  EXPECT_FALSE(ServicesUtils::app());
  EXPECT_TRUE(shown("LoadingScreen"));
  // The backend comes back; the loading screen's time-out reloads the scene, which finds it.
  dependencies->setStatus(DependencyStatus::Available);
  // Slightly more than the 15 seconds of the time-out, so that it has surely passed.
  stepSeconds(15.1f);
  EXPECT_EQ(countLines("After 15 seconds"), 1);
  ASSERT_TRUE(runUntilScene("MainMenu"));
  EXPECT_EQ(store->getString("name"), "Comeback1");
}

TEST_F(StartUp, AFailedLookupShowsTheErrorScreenAndReportsIt) {
  functions->fail("getUserByDeviceId", {"INTERNAL", "boom", "boom"});
  load("CreateUser");
  settle();
  EXPECT_TRUE(errorScreenVisible());
  ASSERT_EQ(crashes->reports().size(), 1u);
  // The first field of the scripted failure, its code, becomes the type of the report.
  EXPECT_EQ(crashes->reports()[0].type, "INTERNAL");
}

// Consent and start-up: in the EEA nothing of the services start comes before the dialog.
TEST_F(StartUp, FirstStartInTheEeaWaitsForTheConsentDialog) {
  mobile->setEEARegion(1);
  functions->reply("getUserByDeviceId", account("Europa1"));
  load("CreateUser");
  settle();
  ConsentDialog& dialog = mobile->defaultConsentDialog();
  ASSERT_TRUE(dialog.isShowing());
  EXPECT_FALSE(dialog.isDismissible());
  EXPECT_TRUE(object("ConsentDialog")->getComponent<Canvas>()->enabled());
  // These zeros fix the order: the dialog must be answered before the dependency check and the
  // lookup begin.
  EXPECT_EQ(dependencies->checks(), 0);
  EXPECT_EQ(functions->calls().size(), 0u);
  EXPECT_EQ(countLines("DeviceID=" + device->deviceId()), 0);
  EXPECT_EQ(mobile->initializeCalls(), 0);
  // The player allows analytics only, through the drawn dialog.
  pressAt(object("Toggle_TG_AN")->transform().worldRect().centre());
  press(button("AcceptButton"));
  EXPECT_FALSE(dialog.isShowing());
  // The untouched advertising toggle is stored as 2, an explicit refusal, and not left out.
  EXPECT_EQ(store->getString(PrivacyConsent::storageKey), R"({"advertisingConsent":2,"analyticsConsent":1})");
  ASSERT_TRUE(runUntilScene("MainMenu"));
  EXPECT_EQ(analytics->userProperty("allowAdFeatures"), "false");
  EXPECT_TRUE(analytics->isAnalyticsCollectionEnabled());
}

struct RegionCase {
  // A stored decision has an effect only in the rows with region 1; with 0 or 2 everything stays
  // allowed.
  int region;
  const char* storedConsent;
  const char* allowAdFeatures;
  bool collection;
};

TEST_F(StartUp, OutsideTheEeaOrWithAStoredDecisionNoDialogShows) {
  const RegionCase cases[] = {
      {2, "", "true", true},
      {0, "", "true", true},
      {2, R"({"advertisingConsent":2,"analyticsConsent":2})", "true", true},  // not even read
      {1, R"({"advertisingConsent":1,"analyticsConsent":2})", "true", false},
      {1, R"({"advertisingConsent":0,"analyticsConsent":1})", "false", true},
  };
  for (const RegionCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.region) + " " + c.storedConsent);
    TearDown();
    SetUp();
    mobile->setEEARegion(c.region);
    // Looks at the first character, so a row without text leaves the key absent.
    if (*c.storedConsent) store->setString(PrivacyConsent::storageKey, c.storedConsent);
    startWithAccount(account("Region1"));
    ASSERT_TRUE(runUntilScene("MainMenu"));
    EXPECT_FALSE(mobile->defaultConsentDialog().isShowing());
    EXPECT_EQ(analytics->userProperty("allowAdFeatures"), c.allowAdFeatures);
    EXPECT_EQ(analytics->isAnalyticsCollectionEnabled(), c.collection);
    // Outside region 1 ad features are allowed without any grant, so the status stays Unknown even
    // where a refusal is stored.
    if (c.region != 1) EXPECT_EQ(mobile->adsConsentStatus(MobileServices::GAME_AD_NETWORK), ConsentStatus::Unknown);
  }
}

TEST_F(StartUp, AStoredDecisionThatCannotBeReadAsksAgain) {
  mobile->setEEARegion(1);
  store->setString(PrivacyConsent::storageKey, "{not json");
  load("CreateUser");
  settle();
  // Unreadable text counts as no decision, neither as consent nor as refusal.
  EXPECT_TRUE(mobile->defaultConsentDialog().isShowing());
}

TEST_F(StartUp, TheBackKeyLeavesTheGame) {
  startNewDevice();
  pressBackKey();
  // The sum accepts either quitting or going to the background, but just one request in total.
  EXPECT_EQ(device->quitRequests() + device->backgroundRequests(), 1);
}

}  // namespace
}  // namespace peelora
