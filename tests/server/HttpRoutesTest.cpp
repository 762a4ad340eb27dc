/*
 * Checks the server's HTTP behaviour from outside: status codes, headers, error bodies, size
 * limits and connection handling. The tests are parameterised, so each runs once for every
 * parameter the fixture is instantiated with. Ordinary requests go through the fixture's client,
 * while requests whose exact bytes matter are written by hand and sent raw. Where an effect must
 * be seen behind the HTTP layer, or a value put there first, the test uses the store directly.
 */
#include "tests/server/ServerContractTest.hpp"

#include "server/web/ConsolePages.hpp"

namespace peelora::server::testing {

using nlohmann::json;

TEST_P(ServerContractTest, HealthAndUnknownRoutes) {
  TestResponse health = client().request("GET", "/healthz");
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.json(), json({{"status", "ok"}}));
  EXPECT_EQ(client().request("GET", "/nothing/here").status, 404);
  // The region is part of the route: the same function under another prefix is unknown. The right
  // path with the wrong method gives 405 instead of 404.
  EXPECT_EQ(client().request("POST", "/eu-west1/getDbMetadata", R"({"data":null})").status, 404);
  TestResponse get = client().request("GET", "/us-east4/getDbMetadata");
  EXPECT_EQ(get.status, 405);
}

TEST_P(ServerContractTest, TheConsolesPagesAreServedUnderTheirStrictPolicy) {
  // The redirect adds the final slash because a browser resolves a relative link such as
  // "js/main.js" against the last slash; from "/console" it would ask for "/js/main.js".
  TestResponse moved = client().request("GET", "/console");
  EXPECT_EQ(moved.status, 301);
  EXPECT_EQ(moved.header("location"), "/console/");
  // The loop variable is a std::string, so the comparison with "/console/nothing.js" compares text
  // and not pointers. That missing page must carry the policy too.
  for (const std::string path : {"/console/", "/console/js/main.js", "/console/nothing.js"}) {
    TestResponse page = client().request("GET", path);
    EXPECT_EQ(page.status, path == "/console/nothing.js" ? 404 : 200) << path;
    EXPECT_EQ(page.header("content-security-policy"), ConsolePages::CONTENT_SECURITY_POLICY) << path;
  }
  EXPECT_EQ(client().request("GET", "/console/").header("content-type"), "text/html; charset=utf-8");
  EXPECT_EQ(client().request("POST", "/console/", "{}").status, 405);
}

TEST_P(ServerContractTest, BadRequestsGetAClearErrorNamingWhatIsWrong) {
  struct Case {
    std::string function;
    std::string body;
    int status;
    std::string errorStatus;
    // A piece of text that must occur in the error message, so that the caller learns which
    // argument or part is wrong without the test fixing the whole wording.
    std::string mentions;
  };
  // The rows go from the outside in: unknown function, body that is not JSON, wrong shape of
  // "data", then single arguments. Null data counts as no arguments, so the error names the
  // missing userId. A whole number written as 1.0 is refused, and 9223372036854775808 is one more
  // than a signed 64-bit integer holds. The byte 0xff can never occur in UTF-8, so that body fails
  // as JSON, as does one with a second value after the object.
  const Case cases[] = {
      {"noSuchFunction", R"({"data":null})", 404, "NOT_FOUND", "noSuchFunction"},
      {"getUserByDeviceId", R"({"data":{"userId":)", 400, "INVALID_ARGUMENT", "JSON"},
      {"getUserByDeviceId", "", 400, "INVALID_ARGUMENT", "JSON"},
      {"getUserByDeviceId", R"([1,2])", 400, "INVALID_ARGUMENT", "data"},
      {"getUserByDeviceId", R"({"data":[1]})", 400, "INVALID_ARGUMENT", "data"},
      {"getUserByDeviceId", R"({"data":null})", 400, "INVALID_ARGUMENT", "userId"},
      {"getUserByDeviceId", R"({"data":{"userId":42}})", 400, "INVALID_ARGUMENT", "userId"},
      {"getUserByDeviceId", R"({"data":{"userId":""}})", 400, "INVALID_ARGUMENT", "userId"},
      {"getUserByDeviceId", R"({"data":{"userId":"abc\u0000def"}})", 400, "INVALID_ARGUMENT", "userId"},
      {"weeklyTop100", R"({"data":{"userId":"abc\ndef"}})", 400, "INVALID_ARGUMENT", "userId"},
      {"createUser", R"({"data":{"username":"Somebody"}})", 400, "INVALID_ARGUMENT", "deviceId"},
      {"createUser", R"({"data":{"username":true,"deviceId":"d"}})", 400, "INVALID_ARGUMENT", "username"},
      {"weeklyTop100", R"({"data":{"userId":["a"]}})", 400, "INVALID_ARGUMENT", "userId"},
      {"markChallengeDone", R"({"data":{"userId":"d","challengeVersion":1.0}})", 400, "INVALID_ARGUMENT",
       "challengeVersion"},
      {"addPointsToUser", R"({"data":{"userId":"d","pointsSource":"FREE-PLAY"}})", 400, "INVALID_ARGUMENT",
       "pointsToAdd"},
      {"addPicture", R"({"data":{"pictureDto":"{}"}})", 403, "PERMISSION_DENIED", "secret"},
      // Read as the whole object would be: a key given twice keeps its last value, and what lies
      // inside an argument is no argument of the call.
      {"getUserByDeviceId", R"({"data":{"userId":"d"},"data":[1]})", 400, "INVALID_ARGUMENT", "data"},
      {"getUserByDeviceId", R"({"data":{"userId":"d"},"data":null})", 400, "INVALID_ARGUMENT", "userId"},
      {"getUserByDeviceId", R"({"data":{"userId":"d","userId":7}})", 400, "INVALID_ARGUMENT", "userId"},
      {"getUserByDeviceId", R"({"data":{"other":{"userId":"d"}}})", 400, "INVALID_ARGUMENT", "userId"},
      {"getUserByDeviceId", R"({"other":{"data":{"userId":"d"}}})", 400, "INVALID_ARGUMENT", "userId"},
      {"addPointsToUser", R"({"data":{"userId":"d","pointsSource":"FREE-PLAY","pointsToAdd":9223372036854775808}})",
       400, "INVALID_ARGUMENT", "pointsToAdd"},
      {"getUserByDeviceId", "{\"data\":{\"userId\":\"\xff\"}}", 400, "INVALID_ARGUMENT", "JSON"},
      {"getUserByDeviceId", R"({"data":{"userId":"d"}} {})", 400, "INVALID_ARGUMENT", "JSON"},
  };
  for (const Case& row : cases) {
    TestResponse response = client().request("POST", "/us-east4/" + row.function, row.body);
    EXPECT_EQ(response.status, row.status) << row.function << " " << row.body;
    json error = response.json()["error"];
    EXPECT_EQ(error["status"], row.errorStatus) << row.body;
    EXPECT_NE(error["message"].get<std::string>().find(row.mentions), std::string::npos) << error["message"];
  }
}

TEST_P(ServerContractTest, ABodyAboveSixtyFourKibibytesIsRefusedWith413) {
  std::string device = uniqueDevice();
  // Spaces after a JSON value are allowed, so the body stays valid and its size is the only reason
  // to refuse it.
  std::string padding(70 * 1024, ' ');
  TestResponse response = client().request("POST", "/us-east4/getUserByDeviceId",
                                           R"({"data":{"userId":")" + device + R"("}})" + padding);
  EXPECT_EQ(response.status, 413);
  // Just under the limit is served.
  std::string body = R"({"data":{"userId":")" + device + R"("}})";
  // Fills the body to exactly 65536 bytes, so the limit itself is still accepted.
  body += std::string(64 * 1024 - body.size(), ' ');
  EXPECT_EQ(client().request("POST", "/us-east4/getUserByDeviceId", body).status, 200);
  // A chunked body that grows past the limit is refused too.
  std::string chunk(40 * 1024, ' ');
  std::string raw = "POST /us-east4/getUserByDeviceId HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
  char size[16];
  // Chunk sizes are written in hexadecimal: 40960 bytes become "a000".
  std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
  // Two chunks of 40 KiB are each below the limit but together make 80 KiB, so the server has to
  // count the running total. No Content-Length announces the size beforehand.
  raw += size + chunk + "\r\n" + size + chunk + "\r\n0\r\n\r\n";
  EXPECT_EQ(TestHttpClient::raw(port(), raw).status, 413);
}

TEST_P(ServerContractTest, MalformedHttpIsRefusedWith400) {
  // The first request has no valid request line; the second has one, but its Content-Length is not
  // a number.
  EXPECT_EQ(TestHttpClient::raw(port(), "HELLO THERE\r\n\r\n").status, 400);
  EXPECT_EQ(TestHttpClient::raw(port(), "POST /us-east4/getDbMetadata HTTP/1.1\r\nContent-Length: x\r\n\r\n").status,
            400);
}

TEST_P(ServerContractTest, AClientThatWaitsForContinueGetsItAndThenItsAnswer) {
  std::string body = R"({"data":null})";
  // The body is sent along with the headers, without waiting. Two answers are expected on the one
  // connection: the interim 100 and then the real one.
  auto answers = TestHttpClient::rawAnswers(
      port(),
      "POST /us-east4/getDbMetadata HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: " +
          std::to_string(body.size()) + "\r\n\r\n" + body,
      2);
  EXPECT_EQ(answers[0].status, 100);
  EXPECT_EQ(answers[1].status, 200);
  // The key is spelled this way in the answer, so the test must use the same spelling.
  EXPECT_TRUE(answers[1].json()["result"].contains("currentWeeklyChallange"));
}

TEST_P(ServerContractTest, HeadAnswersHeadersWithoutABody) {
  // An answer to HEAD ends after its headers. If the server sent a body as well, its bytes would
  // be left on the connection and be read as the start of the next answer, which the GET below
  // would show.
  TestResponse head = client().request("HEAD", "/healthz");
  EXPECT_EQ(head.status, 200);
  EXPECT_TRUE(head.body.empty());
  EXPECT_EQ(client().request("GET", "/healthz").status, 200);  // the connection is still in step
}

TEST_P(ServerContractTest, OneConnectionServesManyRequests) {
  for (int i = 0; i < 20; ++i) ASSERT_EQ(client().request("GET", "/healthz").status, 200);
  // All twenty answers must have come over the first connection, so the server may not close it
  // between requests.
  EXPECT_EQ(client().connectionsOpened(), 1);
}

TEST_P(ServerContractTest, ConfigurationShowsTheValuesTheOperatorSet) {
  // Expects no values at first, so this test needs a store in which no game setting has been made.
  EXPECT_EQ(client().request("GET", "/config").json(), json({{"values", json::object()}}));
  // The values are written straight into the store, and the next request must already show them.
  // The unknown key is stored too but must be left out of the answer.
  store().setConfigValue("advertisements_on", "true", clock().nowMillis());
  store().setConfigValue("finalScore_midhig", "Super!", clock().nowMillis());
  store().setConfigValue("not_a_game_key", "hidden", clock().nowMillis());
  EXPECT_EQ(client().request("GET", "/config").json(),
            json({{"values", {{"advertisements_on", "true"}, {"finalScore_midhig", "Super!"}}}}));
}

TEST_P(ServerContractTest, AnalyticsAndCrashReportsAreStoredOrRefusedWhole) {
  std::string user = uniqueDevice();
  // The unique name keeps the count free of events that other tests may have stored.
  std::string eventName = "test_event_" + uniqueName(8);
  json events = {{"events",
                  {{{"name", eventName}, {"parameters", {{"gameType", "FREE_PLAY"}}}, {"time", 1}, {"userId", user}},
                   {{"name", eventName}, {"time", 2}, {"userId", user}, {"userProperties", {{"allowAdFeatures", "True"}}}}}}};
  TestResponse accepted = client().request("POST", "/analytics", events.dump());
  ASSERT_EQ(accepted.status, 200) << accepted.body;
  EXPECT_EQ(accepted.json()["accepted"], 2);
  // Gives how many events are stored under this test's name, or 0 if the name is absent. The zero
  // is written as int64_t because both returns of the lambda must have the same type.
  auto count = [&] {
    for (auto& [name, n] : store().analyticsEventCounts()) {
      if (name == eventName) return n;
    }
    return int64_t{0};
  };
  EXPECT_EQ(count(), 2);

  json tooMany = {{"events", json::array()}};
  // 501 events are one batch too large. They carry eventName, so if even some of them were stored
  // before the refusal, the count checked after the loop would rise above 2.
  for (int i = 0; i < 501; ++i) tooMany["events"].push_back({{"name", eventName}});
  const std::string refused[] = {R"({"events":{}})", R"({"events":[{"time":1}]})", "not json",
                                 R"({"events":[{"name":"x","parameters":[1]}]})", tooMany.dump()};
  for (const std::string& body : refused) {
    TestResponse response = client().request("POST", "/analytics", body);
    EXPECT_EQ(response.status, 400) << body.substr(0, 60);
  }
  EXPECT_EQ(count(), 2);

  std::string message = "NullReferenceException " + uniqueName();
  json reports = {{"reports", {{{"userId", user}, {"kind", "exception"}, {"message", message}, {"time", 3}}}}};
  ASSERT_EQ(client().request("POST", "/crash", reports.dump()).status, 200);
  // The report is found by its unique message among the recent ones, as other tests may have added
  // their own. The assertion before the next check keeps the end iterator from being dereferenced.
  auto recent = store().recentCrashReports(50);
  auto found = std::find_if(recent.begin(), recent.end(), [&](auto& r) { return r.message == message; });
  ASSERT_NE(found, recent.end());
  EXPECT_EQ(found->userId, user);
  EXPECT_EQ(client().request("POST", "/crash", R"({"reports":[{"message":5}]})").status, 400);
  EXPECT_EQ(client().request("GET", "/analytics").status, 405);
}

}  // namespace peelora::server::testing
