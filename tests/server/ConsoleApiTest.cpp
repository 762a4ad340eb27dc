// The operator console's JSON API over HTTP against a real server, on both stores.
#include "server/console/ConsoleJson.hpp"
#include "server/console/ConsolePictures.hpp"
#include "server/console/ConsoleSessions.hpp"
#include "server/console/SignInLimiter.hpp"
#include "server/domain/UserNames.hpp"
#include "tests/server/ServerContractTest.hpp"

namespace peelora::server::testing {

using nlohmann::json;

namespace {

// Every route of the console but the session's, with a method it takes.
const std::pair<const char*, const char*> ROUTES[] = {
    {"GET", "/console/api/overview"},
    {"GET", "/console/api/weeks"},
    {"GET", "/console/api/weeks/1/standings"},
    {"GET", "/console/api/players?search=a"},
    {"GET", "/console/api/player?name=abcdefg"},
    {"GET", "/console/api/pictures"},
    {"POST", "/console/api/pictures"},
    {"GET", "/console/api/config"},
    {"PUT", "/console/api/config/advertisements_on"},
    {"DELETE", "/console/api/config/advertisements_on"},
    {"GET", "/console/api/config/history"},
    {"GET", "/console/api/analytics/daily"},
    {"GET", "/console/api/analytics/events"},
    {"GET", "/console/api/crashes"},
    {"GET", "/console/api/crashes/1"},
    {"DELETE", "/console/api/session"},
};

}  // namespace

// Adds a signed-in operator to the server fixture. signIn() gives a session's cookie and CSRF
// token; get() and getJson() send the cookie alone, write() sends both. Players and points come
// either through the game's own calls (playedPlayer) or straight into the store (seedWeek).
class ConsoleApiTest : public ServerContractTest {
 protected:
  // What a browser keeps after signing in: the cookie comes from a reply header, the token from
  // the reply's body.
  struct Signed {
    std::string cookie;  // "peelora_console=..."
    std::string csrfToken;
  };

  // Checks nothing itself, so that tests can use it for refusals too. A cookie is sent only when
  // one is given, which lets a test sign in again as the same browser.
  TestResponse signInWith(const std::string& secret, const std::string& cookie = "") {
    std::vector<std::pair<std::string, std::string>> headers;
    if (!cookie.empty()) headers.emplace_back("Cookie", cookie);
    return client().request("POST", "/console/api/session", json{{"secret", secret}}.dump(), headers);
  }

  // Cuts the header at the first semicolon, so "peelora_console=abc; Path=..." becomes
  // "peelora_console=abc", the form a Cookie header needs. It uses EXPECT because gtest's ASSERT
  // macros can't be used in a function that returns a value.
  Signed signIn() {
    TestResponse response = signInWith(SECRET);
    EXPECT_EQ(response.status, 200) << response.body;
    const std::string setCookie = response.header("set-cookie");
    return Signed{setCookie.substr(0, setCookie.find(';')), response.json().value("csrfToken", "")};
  }

  TestResponse get(const std::string& target, const Signed& session) {
    return client().request("GET", target, "", {{"Cookie", session.cookie}});
  }

  // On any status but 200 it records a failure and returns null JSON, so an error reply is never
  // taken for data.
  json getJson(const std::string& target, const Signed& session) {
    TestResponse response = get(target, session);
    EXPECT_EQ(response.status, 200) << target << ": " << response.body;
    return response.status == 200 ? response.json() : json();
  }

  // For requests that change something: these need the session's token in X-CSRF-Token besides the
  // cookie. Tests of a missing or wrong token build their headers themselves.
  TestResponse write(const std::string& method, const std::string& target, const std::string& body,
                     const Signed& session) {
    return client().request(method, target, body, {{"Cookie", session.cookie}, {"X-CSRF-Token", session.csrfToken}});
  }

  // A player with a known name who has played; returns the device id.
  std::string playedPlayer(const std::string& name, int freePlayGames, bool challenge) {
    std::string device = newPlayer(name);
    // The games earn 10, 11, 12 and so on, so the total shows which were counted: two games and
    // the challenge make 10 + 11 + 100 = 121.
    for (int i = 0; i < freePlayGames; ++i) {
      client().result("addPointsToUser", {{"userId", device}, {"pointsToAdd", 10 + i}, {"pointsSource", "FREE-PLAY"}});
    }
    if (challenge) {
      client().result("addPointsToUser", {{"userId", device}, {"pointsToAdd", 100}, {"pointsSource", "DAILY-CHALLENGE"}});
    }
    return device;
  }

  // Seeds players with points in a week, in that order, all reaching them a second into the week
  // unless a time is given.
  void seedWeek(int64_t seedWeek, const std::vector<std::pair<std::string, int64_t>>& players,
                const std::vector<int64_t>& reachedAfterMillis = {}) {
    // Writes to the store directly, which allows past weeks and chosen times that the game's
    // calls, bound to the current clock, don't offer.
    std::vector<SeedPlayer> seeds;
    for (size_t i = 0; i < players.size(); ++i) {
      const auto& [name, points] = players[i];
      // The list of times may be shorter than the list of players; the rest fall back to 1000
      // milliseconds.
      int64_t after = i < reachedAfterMillis.size() ? reachedAfterMillis[i] : 1000;
      // weekStart() counts in seconds and the stored time in milliseconds, hence the factor 1000.
      // The name's key is dereferenced without a check, so a seeded name must be one that has a
      // key.
      seeds.push_back(SeedPlayer{uniqueDevice(), name, *UserNames::key(name), seedWeek, points,
                                 Calendar::weekStart(seedWeek) * 1000 + after});
    }
    store().seedPlayers(seeds);
  }

  std::string gameUrlOfFirstFreePlayPicture() {
    json list = getJson("/console/api/pictures?use=freePlay&limit=1", signIn());
    return list["pictures"][0]["url"];
  }
};

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ConsoleApiTest);
// The last argument names each run after its store, so results end in /Sqlite or /Postgres instead
// of /0 or /1.
INSTANTIATE_TEST_SUITE_P(Stores, ConsoleApiTest, ::testing::Values("Sqlite", "Postgres"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST_P(ConsoleApiTest, EveryRouteNeedsALiveSession) {
  Signed session = signIn();
  // In the third case the session's value is right but stands under another cookie name, so the
  // server has to look at the name as well.
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> without = {
      {"no cookie", {}},
      {"a made-up session", {{"Cookie", "peelora_console=" + ConsoleSessions::randomToken()}}},
      {"another cookie's value", {{"Cookie", "other=" + session.cookie.substr(session.cookie.find('=') + 1)}}},
  };
  for (const auto& [label, headers] : without) {
    for (const auto& [method, target] : ROUTES) {
      auto withToken = headers;
      // The token is valid in each request, so the 401 can only be due to the missing session and
      // not to the CSRF check.
      withToken.emplace_back("X-CSRF-Token", session.csrfToken);
      TestResponse response = client().request(method, target, "{}", withToken);
      EXPECT_EQ(response.status, 401) << method << " " << target << " with " << label;
      EXPECT_EQ(response.json(), json({{"error", "Sign in first"}}));
    }
  }
  // The same session works, and ends at sign-out.
  EXPECT_EQ(get("/console/api/overview", session).status, 200);
  // Signing out is a write and needs the token. Afterwards the very same cookie is refused, so the
  // session has ended on the server and not just in the browser.
  EXPECT_EQ(write("DELETE", "/console/api/session", "", session).status, 200);
  EXPECT_EQ(get("/console/api/overview", session).status, 401);
  // The session's own route answers 200 without a session, which is how a page learns that it has
  // to sign in.
  EXPECT_EQ(getJson("/console/api/session", session), json({{"open", true}, {"signedIn", false}}));
}

TEST_P(ConsoleApiTest, SessionsEndAfterTheirLifetimeAndAtRestart) {
  Signed first = signIn();
  // One second before the end the session still works, and at exactly LIFETIME_SECONDS it is over.
  // The request made in between doesn't prolong it, so the lifetime counts from sign-in and not
  // from the last use.
  clock().advanceSeconds(ConsoleSessions::LIFETIME_SECONDS - 1);
  EXPECT_EQ(get("/console/api/weeks", first).status, 200);
  clock().advanceSeconds(1);
  EXPECT_EQ(get("/console/api/weeks", first).status, 401);

  Signed second = signIn();
  // Starts the server anew with the same secret. The session is young enough to be alive, so only
  // the restart can have ended it.
  startServer();
  EXPECT_EQ(get("/console/api/weeks", second).status, 401);
}

TEST_P(ConsoleApiTest, ReplacingTheSecretEndsTheSessionsGrantedUnderTheOldOne) {
  Signed session = signIn();
  // Setting an equal secret must keep the sessions, or reading an unchanged file again would sign
  // everybody out.
  server().replaceAdminSecret(AdminSecret(SECRET));  // the same file read again
  EXPECT_EQ(get("/console/api/weeks", session).status, 200);
  // The new secret shares the first 72 characters with the old one, so a change at the very end
  // has to be noticed too.
  const std::string fresh = std::string(SECRET).substr(0, 72) + "9";
  server().replaceAdminSecret(AdminSecret(fresh));
  // Three effects of the change: the old session is over, the old secret no longer signs in, and
  // the new one does at once.
  EXPECT_EQ(get("/console/api/weeks", session).status, 401);
  EXPECT_EQ(signInWith(SECRET).status, 401);
  EXPECT_EQ(signInWith(fresh).status, 200);
}

TEST_P(ConsoleApiTest, SignInAnswersAStrictCookieAndTheTokenAgain) {
  TestResponse response = signInWith(SECRET);
  ASSERT_EQ(response.status, 200);
  const std::string cookie = response.header("set-cookie");
  // Each attribute is looked for with its leading "; ", so it has to be a separate part of the
  // header. Max-Age is in seconds: 14400 is four hours.
  for (const char* attribute : {"; Path=/console/api", "; Max-Age=14400", "; HttpOnly", "; SameSite=Strict"}) {
    EXPECT_NE(cookie.find(attribute), std::string::npos) << cookie;
  }
  EXPECT_EQ(cookie.find("Secure"), std::string::npos) << "the server is reached over http here";
  EXPECT_EQ(response.header("cache-control"), "no-store");
  json body = response.json();
  EXPECT_EQ(body["signedIn"], true);
  EXPECT_EQ(body["csrfToken"].get<std::string>().size(), 43u);
  // An exact comparison works because the test's clock moves only when a test advances it. The
  // reply gives milliseconds and the lifetime is in seconds.
  EXPECT_EQ(body["expiresAt"], clock().nowMillis() + ConsoleSessions::LIFETIME_SECONDS * 1000);
  EXPECT_EQ(response.body.find(SECRET), std::string::npos);

  const std::string session = cookie.substr(0, cookie.find(';'));
  // Another cookie comes first in the header, so the server has to pick its own out of several.
  // The state answers the same token again, which lets a reloaded page go on writing without a new
  // sign-in.
  TestResponse state = client().request("GET", "/console/api/session", "", {{"Cookie", "a=b; " + session}});
  EXPECT_EQ(state.json()["csrfToken"], body["csrfToken"]);

  // Signing in again from the same browser ends its former session.
  TestResponse again = signInWith(SECRET, session);
  ASSERT_EQ(again.status, 200);
  EXPECT_NE(again.json()["csrfToken"], body["csrfToken"]);
  // The former cookie is refused although its lifetime isn't over: the second sign-in carried it
  // along, and that ended its session.
  EXPECT_EQ(client().request("GET", "/console/api/weeks", "", {{"Cookie", session}}).status, 401);
}

TEST_P(ConsoleApiTest, TheCookieIsSecureWhenThePublicAddressIsHttps) {
  // Starts the server with an https public address; with the default one, the test above expects
  // no Secure attribute.
  startServer(SECRET, "https://game.example");
  TestResponse response = signInWith(SECRET);
  ASSERT_EQ(response.status, 200);
  EXPECT_NE(response.header("set-cookie").find("; Secure"), std::string::npos);
}

TEST_P(ConsoleApiTest, MalformedSignInsAreRefused) {
  // In turn: no body, a list instead of an object, a secret that is a number, an object without
  // "secret", and broken JSON. They get 400, while a well-formed but wrong secret gets 401.
  for (const char* body : {"", "[]", R"({"secret":5})", R"({"password":"x"})", "{"}) {
    TestResponse response = client().request("POST", "/console/api/session", body);
    EXPECT_EQ(response.status, 400) << body;
    EXPECT_TRUE(response.json().contains("error"));
  }
  // The path exists but doesn't take PUT, so the answer is 405 and not 404.
  EXPECT_EQ(client().request("PUT", "/console/api/session", "{}").status, 405);
}

TEST_P(ConsoleApiTest, WritesNeedTheSessionsCsrfToken) {
  Signed session = signIn();
  // A sign-in without a cookie leaves earlier sessions alone, so both are alive here and the other
  // token is a real one that belongs to the wrong session.
  Signed other = signIn();
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> cases = {
      {"no token", {{"Cookie", session.cookie}}},
      {"another session's token", {{"Cookie", session.cookie}, {"X-CSRF-Token", other.csrfToken}}},
      {"a shortened token", {{"Cookie", session.cookie}, {"X-CSRF-Token", session.csrfToken.substr(1)}}},
  };
  for (const auto& [label, headers] : cases) {
    for (const auto& [method, target] : ROUTES) {
      // Reads need no token. What remains includes DELETE of the session: had a refused sign-out
      // taken effect, the cases after it would answer 401 instead of 403.
      if (std::string(method) == "GET") continue;
      TestResponse response = client().request(method, target, R"({"value":"true"})", headers);
      EXPECT_EQ(response.status, 403) << method << " " << target << " with " << label;
      EXPECT_EQ(response.json(), json({{"error", "Missing or wrong CSRF token"}}));
    }
  }
  // Asks the store itself, because a write could have happened even though the reply was a
  // refusal.
  EXPECT_EQ(store().configValues().count("advertisements_on"), 0u) << "nothing refused was written";
  // The same body with the right token passes, which shows that nothing but the token was in the
  // way.
  EXPECT_EQ(write("PUT", "/console/api/config/advertisements_on", R"({"value":"true"})", session).status, 200);
}

TEST_P(ConsoleApiTest, WrongSecretsAreRateLimited) {
  // Exactly MOST_PER_ADDRESS wrong secrets get the ordinary 401; the next attempt is the first to
  // be limited. The clock stands still, so they all fall in the same instant and expire together.
  for (int i = 0; i < SignInLimiter::MOST_PER_ADDRESS; ++i) {
    TestResponse wrong = signInWith(std::string(SECRET).substr(0, 72) + "0");
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(wrong.json(), json({{"error", "Wrong secret"}}));
  }
  TestResponse limited = signInWith(SECRET);
  EXPECT_EQ(limited.status, 429) << "the right secret waits too";
  EXPECT_EQ(limited.header("retry-after"), "60");
  EXPECT_EQ(limited.json()["error"], "Too many wrong secrets; try again in 60 seconds");
  clock().advanceMillis(SignInLimiter::WINDOW_MILLIS - 1);
  // One millisecond is left of the window, and the header gives it as a whole second, rounded up;
  // rounding down would tell the client to retry after 0 seconds.
  EXPECT_EQ(signInWith(SECRET).header("retry-after"), "1");
  clock().advanceMillis(1);
  // The two limited attempts in between didn't extend the wait: once the window has passed since
  // the wrong secrets, the right one works.
  EXPECT_EQ(signInWith(SECRET).status, 200);
}

TEST_P(ConsoleApiTest, WithoutASecretTheConsoleIsClosed) {
  startServer(nullptr);
  // The session's state stays readable on a closed console and reports it through "open"; the
  // other routes are refused.
  json state = client().request("GET", "/console/api/session").json();
  EXPECT_EQ(state["open"], false);
  EXPECT_EQ(state["signedIn"], false);
  const json closed = {{"error", "The console is closed: this server has no administration secret configured"},
                       {"closed", true}};
  // The empty secret must not match the one that isn't configured.
  TestResponse signInAttempt = signInWith("");
  EXPECT_EQ(signInAttempt.status, 403);
  EXPECT_EQ(signInAttempt.json(), closed);
  for (const auto& [method, target] : ROUTES) {
    // No session is sent, yet the answer is 403 and not the 401 "Sign in first": a closed console
    // is reported before the session is looked at. The "closed" field tells this 403 from the one
    // for a wrong CSRF token.
    TestResponse response = client().request(method, target, "{}");
    EXPECT_EQ(response.status, 403) << method << " " << target;
    EXPECT_EQ(response.json(), closed);
  }
}

TEST_P(ConsoleApiTest, UnknownRoutesAndMethods) {
  Signed session = signIn();
  // An empty remainder, an unknown name, a path that stops short of /standings, and one that goes
  // on too long. The session is valid, so the 404 is about the path alone.
  for (const char* target : {"/console/api/", "/console/api/nope", "/console/api/weeks/1", "/console/api/overview/x"}) {
    EXPECT_EQ(get(target, session).status, 404) << target;
  }
  // Sent with cookie and token, so neither check can hide the 405. The Allow header names the
  // method the route does take.
  TestResponse wrongMethod = write("POST", "/console/api/overview", "{}", session);
  EXPECT_EQ(wrongMethod.status, 405);
  EXPECT_EQ(wrongMethod.header("allow"), "GET");
}

TEST_P(ConsoleApiTest, OverviewCountsPlayersGamesAndTheLast30Days) {
  Signed session = signIn();
  playedPlayer(uniqueName(), 3, true);
  playedPlayer(uniqueName(), 1, false);
  newPlayer();  // has not played
  json today = getJson("/console/api/overview", session);
  // Exact totals need a store that starts without players. Three exist and all are new today, but
  // the third hasn't played, so two are active. The games are 3 + 1 = 4 free plays and one
  // challenge.
  EXPECT_EQ(today["players"], json({{"total", 3}, {"activeToday", 2}, {"activeThisWeek", 2}, {"newToday", 3}}));
  EXPECT_EQ(today["gamesToday"], json({{"freePlay", 4}, {"challenge", 1}}));
  EXPECT_EQ(today["week"], week());
  ASSERT_EQ(today["last30Days"].size(), 30u);
  // The days run from oldest to newest, so today is the last of the 30, at index 29. Days without
  // games are present with zeros, as the entry before it shows.
  EXPECT_EQ(today["last30Days"][29],
            json({{"date", today["today"]}, {"freePlayGames", 4}, {"challengesCompleted", 1}, {"newPlayers", 3}}));
  EXPECT_EQ(today["last30Days"][28]["freePlayGames"], 0);

  // The next day (a Wednesday: the same week) yesterday moves one place back in the chart.
  clock().advanceSeconds(Calendar::DAY_SECONDS);
  playedPlayer(uniqueName(), 2, false);
  // Signs in again because a day is longer than a session lasts.
  json tomorrow = getJson("/console/api/overview", signIn());
  // Only the fourth player has played today. The week counts players and not games: the two from
  // yesterday and the new one make 3.
  EXPECT_EQ(tomorrow["players"], json({{"total", 4}, {"activeToday", 1}, {"activeThisWeek", 3}, {"newToday", 1}}));
  // Yesterday's entry must be the same in every field, date included, with only its index moved
  // from 29 to 28.
  EXPECT_EQ(tomorrow["last30Days"][28], today["last30Days"][29]);
  EXPECT_EQ(tomorrow["last30Days"][29]["freePlayGames"], 2);
  EXPECT_EQ(ConsoleJson::date(day()), tomorrow["today"]);
}

TEST_P(ConsoleApiTest, WeeksHaveTheirStandingsInPagesAndLastWeeksWinner) {
  Signed session = signIn();
  // The winner is seeded second, so being first in the list can't be what makes it win.
  seedWeek(week() - 1, {{"Lastweek" + uniqueName(6), 70}, {"Winner" + uniqueName(6), 90}});
  const std::string alpha = "Alpha" + uniqueName(6), beta = "Beta" + uniqueName(6), gamma = "Gamma" + uniqueName(6),
                    alpine = "Alpine" + uniqueName(6);
  // Seeded out of order: by points the week ranks beta 90, gamma 60, alpha 40, alpine 10. Alpha
  // and Alpine share the letters "Alp" for the search below.
  seedWeek(week(), {{alpha, 40}, {beta, 90}, {gamma, 60}, {alpine, 10}});

  json weeks = getJson("/console/api/weeks", session);
  EXPECT_EQ(weeks["runningWeek"]["week"], week());
  // The reply gives milliseconds, weekStart() seconds. A week ends exactly where the next one
  // starts.
  EXPECT_EQ(weeks["runningWeek"]["start"], Calendar::weekStart(week()) * 1000);
  EXPECT_EQ(weeks["runningWeek"]["end"], Calendar::weekStart(week() + 1) * 1000);
  EXPECT_EQ(weeks["runningWeek"]["players"], 4);
  EXPECT_EQ(weeks["lastWeek"]["players"], 2);
  EXPECT_EQ(weeks["lastWeek"]["winner"]["points"], 90);
  // Only the start of the name is fixed; the rest is generated.
  EXPECT_EQ(weeks["lastWeek"]["winner"]["username"].get<std::string>().rfind("Winner", 0), 0u);
  EXPECT_EQ(weeks["firstWeek"], week() - 1);

  const std::string standings = "/console/api/weeks/" + std::to_string(week()) + "/standings";
  json all = getJson(standings, session);
  EXPECT_EQ(all["running"], true);
  EXPECT_EQ(all["total"], 4);
  std::vector<std::string> order;
  for (const json& player : all["players"]) order.push_back(player["username"]);
  EXPECT_EQ(order, (std::vector<std::string>{beta, gamma, alpha, alpine}));
  EXPECT_EQ(all["players"][0], json({{"place", 1},
                                     {"username", beta},
                                     {"points", 90},
                                     {"reachedAt", Calendar::weekStart(week()) * 1000 + 1000},
                                     {"isPremium", false}}));

  // Skips beta and takes gamma and alpha. "total" still counts the whole week, and the places go
  // on from 2 instead of starting again at 1.
  json page = getJson(standings + "?offset=1&limit=2", session);
  EXPECT_EQ(page["total"], 4);
  EXPECT_EQ(page["offset"], 1);
  EXPECT_EQ(page["limit"], 2);
  ASSERT_EQ(page["players"].size(), 2u);
  EXPECT_EQ(page["players"][0]["place"], 2);
  EXPECT_EQ(page["players"][1]["username"], alpha);
  // An offset beyond the end is no error: the reply is 200 with an empty list.
  EXPECT_TRUE(getJson(standings + "?offset=9", session)["players"].empty());

  // A search keeps each player's place in the whole week; names compare without case.
  json found = getJson(standings + "?search=ALP", session);
  // "total" now counts the matches and not the whole week. Alpha and alpine keep places 3 and 4.
  EXPECT_EQ(found["total"], 2);
  ASSERT_EQ(found["players"].size(), 2u);
  EXPECT_EQ(found["players"][0]["username"], alpha);
  EXPECT_EQ(found["players"][0]["place"], 3);
  EXPECT_EQ(found["players"][1]["place"], 4);
  // With a search the offset counts among the matches: skipping one leaves alpine, still with its
  // place 4 of the week.
  json second = getJson(standings + "?search=alp&offset=1", session);
  ASSERT_EQ(second["players"].size(), 1u);
  EXPECT_EQ(second["players"][0]["username"], alpine);
  EXPECT_EQ(second["players"][0]["place"], 4);
  EXPECT_EQ(getJson(standings + "?search=zzz", session)["total"], 0);

  // A finished week is read through the same route; only "running" tells it apart.
  json finished = getJson("/console/api/weeks/" + std::to_string(week() - 1) + "/standings", session);
  EXPECT_EQ(finished["running"], false);
  EXPECT_EQ(finished["players"][0]["points"], 90);
}

TEST_P(ConsoleApiTest, SearchedPlayersHaveTheirPlacesInTheWholeRankingAlsoAmongTies) {
  // Points with ties, some also tied on the time reached (then the older account is ahead); every
  // third player's name starts with "Find".
  const int64_t points[] = {90, 70, 70, 70, 70, 50, 50, 50, 30, 30, 30, 30, 10, 10, 10};
  // Seconds into the week, paired with the points above by index. Of the four players with 70
  // points, indices 2 and 3 reached them after 4 seconds and rank 2 and 3 in order of age; index 4
  // follows with 7 seconds and index 1 with 9.
  const int64_t reached[] = {5, 9, 4, 4, 7, 1, 1, 1, 8, 2, 2, 6, 3, 3, 3};
  std::vector<std::pair<std::string, int64_t>> players;
  std::vector<int64_t> times;
  for (size_t i = 0; i < std::size(points); ++i) {
    // Indices 1, 4, 7, 10 and 13 are named "Find", five of the fifteen, and they fall inside the
    // groups of equal points.
    players.emplace_back((i % 3 == 1 ? "Find" : "Skip") + uniqueName(7), points[i]);
    times.push_back(reached[i] * 1000);
  }
  seedWeek(week(), players, times);
  Signed session = signIn();
  const std::string standings = "/console/api/weeks/" + std::to_string(week()) + "/standings";
  std::map<std::string, int64_t> places;
  int64_t expected = 1;
  // The unsearched list is the reference for the pages below. It is kept in a variable because the
  // loop runs over a part of it, which has to outlive the call's temporary.
  const json all = getJson(standings, session);
  for (const json& player : all["players"]) {
    EXPECT_EQ(player["place"], expected++);
    places[player["username"]] = player["place"];
  }
  // Makes sure that one page held all fifteen players and that no name came twice; otherwise the
  // map would be an incomplete reference.
  ASSERT_EQ(places.size(), std::size(points));
  for (const char* page : {"?search=find", "?search=find&offset=2&limit=2"}) {
    json found = getJson(standings + page, session);
    EXPECT_EQ(found["total"], 5);
    ASSERT_FALSE(found["players"].empty());
    for (const json& player : found["players"]) {
      // A name missing from the map would read as 0, which is no valid place, so an unexpected
      // player fails here too.
      EXPECT_EQ(player["place"], places[player["username"]]) << player["username"] << " in " << page;
    }
  }
}

TEST_P(ConsoleApiTest, BadParametersAreRefusedWithTheReason) {
  Signed session = signIn();
  const std::string standings = "/console/api/weeks/" + std::to_string(week()) + "/standings";
  // The numbers sit just outside their ranges or have trailing characters. The two broken searches
  // fail at different steps: %zz is no escape at all, while %ff decodes to a byte that isn't valid
  // UTF-8. The week after the running one is the first that is too late.
  const std::pair<std::string, std::string> cases[] = {
      {standings + "?limit=0", "\"limit\" must be a whole number from 1 to 100"},
      {standings + "?limit=101", "\"limit\" must be a whole number from 1 to 100"},
      {standings + "?offset=-1", "\"offset\" must be a whole number from 0 to 2147483647"},
      {standings + "?offset=1x", "\"offset\" must be a whole number from 0 to 2147483647"},
      {standings + "?search=%zz", "The query has a broken %-escape"},
      {standings + "?search=%ff", "\"search\" is not UTF-8 text"},
      {"/console/api/weeks/" + std::to_string(week() + 1) + "/standings",
       "Week " + std::to_string(week() + 1) + " lies after the running week"},
      {"/console/api/weeks/next/standings", "The week must be a whole number"},
      {"/console/api/players", "Give \"search\", the start of a user name"},
      {"/console/api/pictures?use=both", "\"use\" is freePlay or challenge"},
      {"/console/api/pictures?sort=name", "\"sort\" is one of id, category, guesses, correctShare, revealedShare"},
      {"/console/api/pictures?order=up", "\"order\" is asc or desc"},
      {"/console/api/analytics/daily?days=91", "\"days\" must be a whole number from 1 to 90"},
  };
  for (const auto& [target, error] : cases) {
    TestResponse response = get(target, session);
    EXPECT_EQ(response.status, 400) << target;
    EXPECT_EQ(response.json(), json({{"error", error}})) << target;
  }
}

TEST_P(ConsoleApiTest, PlayersAreFoundByNameWithTheirWeeksAndDays) {
  Signed session = signIn();
  const std::string name = "Zoë" + uniqueName(8);
  // Taken before the clock moves, since it is later compared with both the first and the last time
  // this player was seen.
  const int64_t created = clock().nowMillis();
  playedPlayer(name, 2, true);
  clock().advanceSeconds(Calendar::DAY_SECONDS);
  playedPlayer("Zoeother" + uniqueName(6), 1, false);
  newPlayer();  // a third name, not found by the search
  // The day that passed has ended the first session.
  session = signIn();

  // Upper-case Ë finds ë, so folding goes beyond ASCII. The total of 1 shows that ë isn't treated
  // as e: "Zoeother" is not found.
  json list = getJson("/console/api/players?search=ZOË", session);
  ASSERT_EQ(list["total"], 1);
  EXPECT_EQ(list["players"][0], json({{"username", name}, {"isPremium", false}, {"firstSeen", created}}));
  // "zo" begins both names, and the limit cuts the page to one.
  EXPECT_EQ(getJson("/console/api/players?search=zo&limit=1", session)["players"].size(), 1u);

  std::string upper = name;
  upper.replace(0, 1, "z");  // the key folds case
  // The name is given with a small z and still finds the player; the reply shows it as it was
  // registered.
  json player = getJson("/console/api/player?name=" + upper, session);
  EXPECT_EQ(player["username"], name);
  EXPECT_EQ(player["firstSeen"], created);
  EXPECT_EQ(player["lastSeen"], created);
  // The week holds the two games and the challenge, 121 points. The clock moved by one day within
  // the same week, so it is still the running one.
  EXPECT_EQ(player["weeks"], json::array({{{"week", week()}, {"start", Calendar::weekStart(week()) * 1000},
                                           {"points", 10 + 11 + 100}}}));
  // Only the day with games is listed, and that is yesterday by now.
  EXPECT_EQ(player["days"], json::array({{{"date", ConsoleJson::date(day() - 1)},
                                          {"freePlayGames", 2},
                                          {"challengesCompleted", 1}}}));
  TestResponse missing = get("/console/api/player?name=nobodyatall", session);
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.json(), json({{"error", "No player with this name"}}));
  // Leaving the name out altogether also gives 404, not 400.
  EXPECT_EQ(get("/console/api/player", session).status, 404);
}

TEST_P(ConsoleApiTest, PicturesAreCountedAndRatedByTheirGuesses) {
  Signed session = signIn();
  // This first request also makes the server read the guess totals, which it then keeps for a
  // while; the check after the events below depends on that.
  json first = getJson("/console/api/pictures?limit=100", session);
  EXPECT_EQ(first["counts"]["total"], FREE_PLAY_PICTURES + CHALLENGE_PICTURES);
  EXPECT_EQ(first["counts"]["byUse"], json({{"freePlay", FREE_PLAY_PICTURES}, {"challenge", CHALLENGE_PICTURES}}));
  EXPECT_EQ(first["categories"], json::array({"Animals", "Places"}));
  EXPECT_EQ(first["counts"]["byCategory"][0],
            json({{"category", "Animals"}, {"total", FREE_PLAY_PICTURES}, {"freePlay", FREE_PLAY_PICTURES},
                  {"challenge", 0}}));
  const json& picture = first["pictures"][0];
  // The thumbnail is a path on the server and the url is the same path behind the public address,
  // so the page loads a bundled picture from where it came itself.
  const std::string path = picture["thumbnailUrl"];
  EXPECT_EQ(path.rfind("/pictures/", 0), 0u) << "a bundled picture is shown from the server itself";
  EXPECT_EQ(client().request("GET", path).status, 200);
  EXPECT_EQ(picture["url"], baseUrl() + path);
  EXPECT_EQ(picture["options"].size(), 4u);
  EXPECT_EQ(picture["guesses"], 0);
  // Without guesses there is no share to give. Null keeps such a picture apart from one that was
  // always guessed wrong, whose share would be 0.
  EXPECT_TRUE(picture["correctShare"].is_null());

  // Three guesses of one picture (one wrong, one reveal out of range), one of another.
  const std::string hard = first["pictures"][1]["url"], easy = first["pictures"][2]["url"];
  // Builds an event as the game would send it: whether the answer was correct travels as the text
  // "True" or "False". The reveal is left as JSON so that a case can send text in its place.
  auto guess = [](const std::string& url, const char* correct, json reveal) {
    return json{{"name", "guess"},
                {"parameters", {{"picture_url", url}, {"picture_reveal", reveal}, {"correct_answer_chosen", correct}}},
                {"userId", "device-guessing"}};
  };
  json events = {{"events",
                  {guess(hard, "False", 0.2), guess(hard, "True", 0.4), guess(hard, "False", 7), guess(easy, "True", 0.9),
                   guess(easy, "True", "lots")}}};
  ASSERT_EQ(client().request("POST", "/analytics", events.dump()).status, 200);
  // The events are already stored, but the totals still come from the first request.
  EXPECT_EQ(getJson("/console/api/pictures?sort=guesses&order=desc&limit=1", session)["pictures"][0]["guesses"], 0)
      << "the totals read a moment ago are kept a while";
  // Moves the clock by just the time the totals are kept, so the next request counts the guesses
  // anew.
  clock().advanceSeconds(ConsolePictures::GUESSES_TIME_TO_LIVE.count());

  json rated = getJson("/console/api/pictures?sort=correctShare&order=asc&limit=3", session);
  ASSERT_EQ(rated["total"], FREE_PLAY_PICTURES + CHALLENGE_PICTURES);
  EXPECT_EQ(rated["pictures"][0]["url"], hard);
  EXPECT_EQ(rated["pictures"][0]["guesses"], 3);
  // One of the three guesses was right. The one with the impossible reveal of 7 still counts as a
  // guess.
  EXPECT_DOUBLE_EQ(rated["pictures"][0]["correctShare"].get<double>(), 1.0 / 3);
  // The reveal of 7 is left out of the mean: (0.2 + 0.4) / 2 is 0.3, so the share is 0.7. In the
  // same way the text "lots" doesn't enter the other picture's mean, which stays at 0.9.
  EXPECT_DOUBLE_EQ(rated["pictures"][0]["revealedShare"].get<double>(), 1 - (0.2 + 0.4) / 2);
  EXPECT_EQ(rated["pictures"][1]["url"], easy);
  EXPECT_DOUBLE_EQ(rated["pictures"][1]["revealedShare"].get<double>(), 1 - 0.9);
  EXPECT_EQ(rated["pictures"][2]["guesses"], 0) << "pictures without guesses come last";
  // Descending puts 0.7 before 0.1. Pictures without guesses don't lead here either, so they come
  // last in both directions.
  json descending = getJson("/console/api/pictures?sort=revealedShare&order=desc&limit=1", session);
  EXPECT_EQ(descending["pictures"][0]["url"], hard);

  json challenge = getJson("/console/api/pictures?use=challenge&category=Places", session);
  EXPECT_EQ(challenge["total"], CHALLENGE_PICTURES);
  for (const json& listed : challenge["pictures"]) EXPECT_EQ(listed["use"], "challenge");
}

TEST_P(ConsoleApiTest, PicturesAreAddedThroughTheChecksOfAddPicture) {
  Signed session = signIn();
  // Here option 3 is the correct one, so clearing its flag below leaves none.
  auto picture = [](const std::string& url, const std::string& category) {
    json p = {{"category", category}, {"url", url}, {"shouldBeScaled", false}, {"allowedFreePlay", true},
              {"challengeVersion", -1}};
    for (int i = 1; i <= 4; ++i) p["option" + std::to_string(i)] = {{"name", "Answer " + std::to_string(i)}, {"correct", i == 3}};
    return p;
  };
  const std::string url = "https://cdn.example/" + uniqueName() + ".jpg";
  // The body is the picture object itself, not JSON text inside another object as addPicture takes
  // it.
  TestResponse added = write("POST", "/console/api/pictures", picture(url, "Animals").dump(), session);
  ASSERT_EQ(added.status, 201) << added.body;
  json reply = added.json();
  EXPECT_EQ(reply["status"], "ADDED");
  EXPECT_EQ(reply["picture"]["url"], url);
  // A picture from elsewhere has no path on this server, so its thumbnail is the full url.
  EXPECT_EQ(reply["picture"]["thumbnailUrl"], url);
  EXPECT_EQ(reply["picture"]["use"], "freePlay");
  // Sorting by id, highest first, puts the newest picture at the top.
  json list = getJson("/console/api/pictures?sort=id&order=desc&limit=1", session);
  EXPECT_EQ(list["pictures"][0]["url"], url);
  EXPECT_EQ(list["counts"]["total"], FREE_PLAY_PICTURES + CHALLENGE_PICTURES + 1);
  json catalogue = client().result("getAllPictures", {{"secret", SECRET}});
  // The game's list ends with the latest picture. Taking the last element works only as long as
  // nothing else adds pictures to this store.
  EXPECT_EQ(catalogue.back()["url"], url) << "the game's catalogue holds it too";

  json twoNames = picture("https://cdn.example/" + uniqueName() + ".jpg", "Animals");
  twoNames["option2"]["name"] = " answer 1 ";
  json noneCorrect = picture("https://cdn.example/" + uniqueName() + ".jpg", "Animals");
  noneCorrect["option3"]["correct"] = false;
  // The wording is that of addPicture, but the reply has the console's own form, a plain "error"
  // text. The first row repeats the url that was just stored.
  const std::pair<std::string, std::string> refused[] = {
      {picture(url, "Animals").dump(), "The catalogue already holds a picture with this url"},
      {picture("https://cdn.example/" + uniqueName() + ".jpg", "Birds").dump(),
       "The category \"Birds\" is not one of the catalogue's categories: Animals, Places"},
      {picture("ftp://cdn.example/x.jpg", "Animals").dump(), "The picture's url must be an http or https address"},
      {twoNames.dump(), "Options 1 and 2 have the same name"},
      {noneCorrect.dump(), "No option is marked correct"},
      {"[1]", "The body must be the picture as a JSON object"},
  };
  for (const auto& [body, error] : refused) {
    TestResponse response = write("POST", "/console/api/pictures", body, session);
    EXPECT_EQ(response.status, 400) << body;
    EXPECT_EQ(response.json(), json({{"error", error}})) << body;
  }
  // Still just the one addition: none of the refused bodies was stored.
  EXPECT_EQ(getJson("/console/api/pictures", session)["counts"]["total"], FREE_PLAY_PICTURES + CHALLENGE_PICTURES + 1);
}

TEST_P(ConsoleApiTest, ConfigurationIsListedAndEditedWithTheChecksOfConfigSet) {
  Signed session = signIn();
  json keys = getJson("/console/api/config", session)["keys"];
  // The checks below pick keys by position, so adding or reordering a configuration key means
  // adjusting the number and the indices here.
  ASSERT_EQ(keys.size(), 13u);
  // "value" is null as long as nothing is stored, while the default is given separately and as
  // text, even for a whole number.
  EXPECT_EQ(keys[4], json({{"key", "freePlay_nrOfPicsPerGame"},
                           {"type", "integer"},
                           {"default", "5"},
                           {"minimum", 1},
                           {"maximum", 50},
                           {"description", "a whole number from 1 to 50"},
                           {"value", nullptr}}));
  EXPECT_EQ(keys[11]["key"], "share_link");
  // A key may lack a default, given as null, and a key without a range leaves "minimum" out
  // instead of sending null.
  EXPECT_TRUE(keys[11]["default"].is_null());
  EXPECT_FALSE(keys[11].contains("minimum"));

  // The clock stands still during the call, so the stored time can be compared exactly.
  const int64_t changedAt = clock().nowMillis();
  TestResponse set = write("PUT", "/console/api/config/freePlay_nrOfPicsPerGame", R"({"value":"7"})", session);
  ASSERT_EQ(set.status, 200) << set.body;
  EXPECT_EQ(set.json(), json({{"key", "freePlay_nrOfPicsPerGame"}, {"value", "7"}, {"changedAt", changedAt}}));
  // The game's own configuration route shows the new value right away.
  EXPECT_EQ(client().request("GET", "/config").json()["values"]["freePlay_nrOfPicsPerGame"], "7");
  EXPECT_EQ(getJson("/console/api/config", session)["keys"][4]["value"], "7");

  // Two limits apply: 0 is outside the fixed range of 1 to 50, while 30 is inside it but more than
  // the 24 free-play pictures there are. The number 7 is refused although the text "7" is
  // accepted.
  const std::pair<std::string, std::string> refused[] = {
      {R"({"value":"0"})", "\"freePlay_nrOfPicsPerGame\" takes a whole number from 1 to 50, not \"0\""},
      {R"({"value":"30"})", "\"freePlay_nrOfPicsPerGame\" is at most the catalogue's 24 free-play pictures"},
      {R"({"value":7})", "The body must be {\"value\": \"...\"}, the value as text"},
      {"{}", "The body must be {\"value\": \"...\"}, the value as text"},
  };
  for (const auto& [body, error] : refused) {
    TestResponse response = write("PUT", "/console/api/config/freePlay_nrOfPicsPerGame", body, session);
    EXPECT_EQ(response.status, 400) << body;
    EXPECT_EQ(response.json(), json({{"error", error}})) << body;
  }
  // An unknown key gives 404 because it is part of the path; a bad value for a known key gives
  // 400.
  TestResponse unknown = write("PUT", "/console/api/config/freePlay_nrOfPics", R"({"value":"7"})", session);
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.json(), json({{"error", "Unknown configuration key \"freePlay_nrOfPics\""}}));
  EXPECT_EQ(store().configValues().at("freePlay_nrOfPicsPerGame"), "7") << "nothing refused was written";

  // Sets the two changes apart in time, so the history can show 5000 milliseconds between them.
  clock().advanceSeconds(5);
  TestResponse unset = write("DELETE", "/console/api/config/freePlay_nrOfPicsPerGame", "", session);
  EXPECT_EQ(unset.json(), json({{"key", "freePlay_nrOfPicsPerGame"}, {"value", nullptr}, {"removed", true}}));
  // Removing a value that isn't set is no error; the reply says "removed": false. It leaves no
  // trace in the history either, which has two entries below and not three.
  EXPECT_EQ(write("DELETE", "/console/api/config/freePlay_nrOfPicsPerGame", "", session).json()["removed"], false);

  json history = getJson("/console/api/config/history", session);
  EXPECT_EQ(history["total"], 2);
  // The newest change comes first: the removal, with null as the new value.
  EXPECT_EQ(history["changes"][0], json({{"key", "freePlay_nrOfPicsPerGame"},
                                         {"oldValue", "7"},
                                         {"newValue", nullptr},
                                         {"changedAt", changedAt + 5000}}));
  // Nothing was stored before the first change, so its old value is null and not the default.
  EXPECT_EQ(history["changes"][1]["oldValue"], nullptr);
  EXPECT_EQ(history["changes"][1]["newValue"], "7");
  json paged = getJson("/console/api/config/history?offset=1&limit=1", session);
  ASSERT_EQ(paged["changes"].size(), 1u);
  EXPECT_EQ(paged["changes"][0]["newValue"], "7");
}

TEST_P(ConsoleApiTest, AnalyticsAreCountedPerDayAndListedNewestFirst) {
  Signed session = signIn();
  // Posts a batch with one event for each name. The lambda returns nothing, which ASSERT_EQ
  // requires.
  auto post = [this](const std::vector<std::string>& names) {
    json events = json::array();
    for (const std::string& name : names) {
      events.push_back({{"name", name},
                        {"parameters", {{"game_type", "FREE_PLAY"}, {"user_id", "device-in-parameters"}}},
                        {"userId", "device-analytics"},
                        {"userProperties", {{"allow_ad_features", "true"}}},
                        {"time", 1234}});
    }
    ASSERT_EQ(client().request("POST", "/analytics", json{{"events", events}}.dump()).status, 200);
  };
  post({"guess", "game_finished"});
  clock().advanceSeconds(Calendar::DAY_SECONDS);
  post({"guess", "guess", "free_play_started"});
  // The first session didn't outlast the day.
  session = signIn();

  json daily = getJson("/console/api/analytics/daily?days=7", session);
  ASSERT_EQ(daily["dates"].size(), 7u);
  // Dates run from oldest to newest, so today is at index 6 of the seven.
  EXPECT_EQ(daily["dates"][6], ConsoleJson::date(day()));
  ASSERT_EQ(daily["series"].size(), 3u);
  // The series are sorted by name, which puts "guess" third. Each has one count for each date,
  // zeros included: one guess yesterday and two today.
  EXPECT_EQ(daily["series"][2], json({{"name", "guess"}, {"counts", {0, 0, 0, 0, 0, 1, 2}}}));
  EXPECT_EQ(daily["names"], json::array({{{"name", "free_play_started"}, {"count", 1}},
                                         {{"name", "game_finished"}, {"count", 1}},
                                         {{"name", "guess"}, {"count", 3}}}));

  json events = getJson("/console/api/analytics/events?limit=2", session);
  EXPECT_EQ(events["total"], 5);
  ASSERT_EQ(events["events"].size(), 2u);
  // Newest first: the three events of the last batch arrived at the same time, so the later one in
  // the batch, with the higher id, leads.
  EXPECT_EQ(events["events"][0]["name"], "free_play_started");
  // The user_id that was sent along is gone, while the other parameter is kept.
  EXPECT_EQ(events["events"][0]["parameters"], json({{"game_type", "FREE_PLAY"}}));
  EXPECT_EQ(events["events"][0]["userProperties"], json({{"allow_ad_features", "true"}}));
  // Two separate times: 1234 is what the client claimed, receivedAt is the server's clock.
  EXPECT_EQ(events["events"][0]["clientTime"], 1234);
  EXPECT_EQ(events["events"][0]["receivedAt"], clock().nowMillis());
  EXPECT_GT(events["events"][0]["id"].get<int64_t>(), events["events"][1]["id"].get<int64_t>());
  // Both newer guesses are skipped, so the one left is from the first batch, received a day
  // earlier.
  json guesses = getJson("/console/api/analytics/events?name=guess&offset=2", session);
  EXPECT_EQ(guesses["total"], 3);
  ASSERT_EQ(guesses["events"].size(), 1u);
  EXPECT_EQ(guesses["events"][0]["receivedAt"], clock().nowMillis() - Calendar::DAY_SECONDS * 1000);
}

TEST_P(ConsoleApiTest, CrashReportsAreGroupedAndTheirTextGoesOutAsJson) {
  Signed session = signIn();
  // Text a page must not take for markup or commands: it comes back as the same JSON string.
  const std::string nasty = "<script>alert(1)</script> \"quoted\" \x1b[31m \xe2\x80\xae";
  // Reports built with the same message are otherwise identical, so they fall into one group.
  auto report = [](const std::string& message) {
    return json{{"kind", "exception"}, {"message", message}, {"exceptionType", "std::out_of_range"},
                {"userId", "device-crashing"}, {"log", {"line one"}}};
  };
  ASSERT_EQ(client().request("POST", "/crash", json{{"reports", {report(nasty), report("other")}}}.dump()).status, 200);
  // Lets the two posts arrive 10 seconds apart, so the group's first and last time differ.
  clock().advanceSeconds(10);
  ASSERT_EQ(client().request("POST", "/crash", json{{"reports", {report(nasty)}}}.dump()).status, 200);

  json groups = getJson("/console/api/crashes", session);
  // Three reports make two groups, because the first message was sent twice.
  EXPECT_EQ(groups["total"], 2);
  ASSERT_EQ(groups["groups"].size(), 2u);
  const json& group = groups["groups"][0];
  // The group seen last comes first. Its message must come back unchanged, markup and control
  // characters included: the reply carries it as a JSON string and nothing is stripped.
  EXPECT_EQ(group["message"], nasty);
  EXPECT_EQ(group["kind"], "exception");
  EXPECT_EQ(group["count"], 2);
  EXPECT_EQ(group["lastSeen"].get<int64_t>() - group["firstSeen"].get<int64_t>(), 10000);
  EXPECT_EQ(getJson("/console/api/crashes?offset=1", session)["groups"][0]["message"], "other");

  // latestId leads from a group to its newest single report, which is why receivedAt equals the
  // group's lastSeen.
  json latest = getJson("/console/api/crashes/" + std::to_string(group["latestId"].get<int64_t>()), session);
  EXPECT_EQ(latest["message"], nasty);
  EXPECT_EQ(latest["receivedAt"], group["lastSeen"]);
  EXPECT_EQ(latest["report"]["exceptionType"], "std::out_of_range");
  EXPECT_EQ(latest["report"]["log"], json::array({"line one"}));
  // The report keeps what was sent, apart from the device's id.
  EXPECT_FALSE(latest["report"].contains("userId"));
  EXPECT_EQ(get("/console/api/crashes/999999999", session).status, 404);
}

TEST_P(ConsoleApiTest, NoReplyCarriesADeviceId) {
  Signed session = signIn();
  const std::string name = "Devicefree" + uniqueName(6);
  // The same device id now enters by every way the test has: played games, a picture request, an
  // analytics event and a crash report, under the keys userId, deviceId and device_id.
  const std::string device = playedPlayer(name, 2, true);
  client().result("freePlayPicturesBundle", {{"userId", device}});
  json event = {{"name", "guess"}, {"parameters", {{"deviceId", device}, {"picture_url", "x"}}}, {"userId", device},
                {"userProperties", {{"device_id", device}}}};
  ASSERT_EQ(client().request("POST", "/analytics", json{{"events", {event}}}.dump()).status, 200);
  json crash = {{"message", "boom"}, {"userId", device}, {"deviceId", device}};
  ASSERT_EQ(client().request("POST", "/crash", json{{"reports", {crash}}}.dump()).status, 200);
  // This is the only crash report in the store, so the first group is the one with the device id.
  const int64_t crashId = getJson("/console/api/crashes", session)["groups"][0]["latestId"];

  const std::vector<std::string> targets = {
      "/console/api/session",
      "/console/api/overview",
      "/console/api/weeks",
      "/console/api/weeks/" + std::to_string(week()) + "/standings",
      "/console/api/weeks/" + std::to_string(week()) + "/standings?search=devicefree",
      "/console/api/players?search=devicefree",
      "/console/api/player?name=" + name,
      "/console/api/pictures",
      "/console/api/config",
      "/console/api/config/history",
      "/console/api/analytics/daily",
      "/console/api/analytics/events",
      "/console/api/crashes",
      "/console/api/crashes/" + std::to_string(crashId),
  };
  for (const std::string& target : targets) {
    TestResponse response = get(target, session);
    // The status matters as much as the search below it: an error reply wouldn't contain the id
    // either and would prove nothing.
    EXPECT_EQ(response.status, 200) << target;
    // Searches the raw text of the reply, so the id is found under whatever key or depth it might
    // appear. A new console route that reads data belongs in the list above.
    EXPECT_EQ(response.body.find(device), std::string::npos) << target << ": " << response.body;
  }
}

}  // namespace peelora::server::testing
