/*
 * Checks the client that calls named backend functions over HTTP: what it puts on the wire, how it
 * reads replies, and how each kind of trouble becomes a failure with a status. A local test server
 * plays the backend and records the requests it got. Calls answer through one of two callbacks,
 * and a helper blocks until that happens so each test can read the outcome in a straight line. The
 * last tests cover the lookup of clients by region through a replaceable factory, which is global
 * and therefore carries over from test to test.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <future>
#include <ostream>

#include "TestHttpServer.hpp"
#include "platform/net/CurlFunctionsClient.hpp"
#include "platform/net/ScriptedFunctionsClient.hpp"

namespace peelora {
namespace {

using test::TestHttpServer;
using namespace std::chrono_literals;

// Holds whichever of the two answers came: the result on success, the failure otherwise.
struct Outcome {
  bool succeeded = false;
  nlohmann::json result;
  FunctionsFailure failure;
};

// Makes one call and waits (in real time, for the network) for its single callback.
Outcome callAndWait(FunctionsClient& client, const std::string& name, std::optional<nlohmann::json> data) {
  // The promise is shared because both callbacks hold it, and it accepts one value: a second
  // callback would throw instead of going unnoticed.
  auto promise = std::make_shared<std::promise<Outcome>>();
  auto future = promise->get_future();
  client.call(
      name, std::move(data),
      [promise](const nlohmann::json& result) { promise->set_value(Outcome{true, result, {}}); },
      [promise](const FunctionsFailure& failure) { promise->set_value(Outcome{false, nullptr, failure}); });
  EXPECT_EQ(future.wait_for(10s), std::future_status::ready);
  return future.get();
}

TEST(FunctionsClientTest, PostsTheArgumentsToRegionAndNameAndReturnsTheResult) {
  TestHttpServer server([](const TestHttpServer::Request&) {
    return TestHttpServer::Reply{200, R"({"result": {"username": "Foxglove", "points": 42}})"};
  });
  // The base URL gets an extra slash on purpose; the path checked below must still begin with a
  // single one.
  CurlFunctionsClient client(std::make_shared<HttpClient>(), server.baseUrl() + "/", "us-east4");

  Outcome outcome = callAndWait(client, "getUserByDeviceId", nlohmann::json{{"userId", "abc"}, {"limit", 5}});

  ASSERT_TRUE(outcome.succeeded) << outcome.failure.description;
  EXPECT_EQ(outcome.result["username"], "Foxglove");
  auto requests = server.requests();
  // One call makes one request.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/us-east4/getUserByDeviceId");
  // Comparing parsed JSON leaves key order and spacing free. The arguments must be wrapped in a
  // "data" field.
  EXPECT_EQ(nlohmann::json::parse(requests[0].body), (nlohmann::json{{"data", {{"userId", "abc"}, {"limit", 5}}}}));
}

TEST(FunctionsClientTest, NoDataTravelsAsNullAndANullResultIsASuccess) {
  TestHttpServer server([](const TestHttpServer::Request&) { return TestHttpServer::Reply{200, R"({"result": null})"}; });
  CurlFunctionsClient client(std::make_shared<HttpClient>(), server.baseUrl(), "us-east4");

  Outcome outcome = callAndWait(client, "getDbMetadata", std::nullopt);

  ASSERT_TRUE(outcome.succeeded);
  EXPECT_TRUE(outcome.result.is_null());
  // A call without arguments still sends the "data" field, as null. at() throws when no request
  // came in, where an index would read out of bounds.
  EXPECT_EQ(server.requests().at(0).body, R"({"data":null})");
}

TEST(FunctionsClientTest, WholeNumbersStayIntegersAndFloatsStayFloats) {
  TestHttpServer server([](const TestHttpServer::Request&) {
    // The big number is 2^53 + 1, which a double can't hold: passed through one, it would come
    // back as 9007199254740992. The 1.0 guards the other direction, since it must not collapse
    // into an integer.
    return TestHttpServer::Reply{200, R"({"result": {"big": 9007199254740993, "small": -3, "ratio": 0.35, "one": 1.0}})"};
  });
  CurlFunctionsClient client(std::make_shared<HttpClient>(), server.baseUrl(), "us-east4");

  Outcome outcome = callAndWait(client, "weeklyTop100", std::nullopt);

  ASSERT_TRUE(outcome.succeeded);
  EXPECT_TRUE(outcome.result["big"].is_number_integer());
  EXPECT_EQ(outcome.result["big"].get<int64_t>(), 9007199254740993LL);
  EXPECT_TRUE(outcome.result["small"].is_number_integer());
  EXPECT_TRUE(outcome.result["ratio"].is_number_float());
  EXPECT_TRUE(outcome.result["one"].is_number_float());
}

// One bad reply and the failure expected from it; the fields after the label are the HTTP code and
// body to send, then the status and message to find.
struct FailureCase {
  const char* what;
  int status;
  const char* body;
  const char* expectedStatus;
  const char* expectedMessage;
};

// Names the row in test listings rather than dumping its bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.what; }

class FunctionsClientFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FunctionsClientFailureTest, BadRepliesBecomeFailuresWithStatusAndMessage) {
  // The row is copied, and the handler copies it again, so the server's thread needs nothing from
  // the test's parameter.
  const FailureCase c = GetParam();
  TestHttpServer server([c](const TestHttpServer::Request&) { return TestHttpServer::Reply{c.status, c.body}; });
  CurlFunctionsClient client(std::make_shared<HttpClient>(), server.baseUrl(), "us-east4");

  Outcome outcome = callAndWait(client, "createUser", nlohmann::json{{"userId", "x"}});

  ASSERT_FALSE(outcome.succeeded) << c.what;
  EXPECT_EQ(outcome.failure.status, c.expectedStatus) << c.what;
  EXPECT_EQ(outcome.failure.message, c.expectedMessage) << c.what;
  // The description is the text that gets printed, so the status must appear in it too.
  EXPECT_NE(outcome.failure.description.find(c.expectedStatus), std::string::npos) << c.what;
}

// The rows follow the order of fallbacks. Status and message come from the error body if they are
// text, as with the 400 row. Otherwise the HTTP code decides: 500 gives INTERNAL and "HTTP 500",
// while 404 gives NOT_FOUND even though the body carries a number and a null. A reply with code
// 200 fails as well unless it is an object with a result.
INSTANTIATE_TEST_SUITE_P(
    Replies, FunctionsClientFailureTest,
    ::testing::Values(
        FailureCase{"error reply", 400, R"({"error": {"status": "INVALID_ARGUMENT", "message": "userId missing"}})",
                    "INVALID_ARGUMENT", "userId missing"},
        FailureCase{"error reply without body", 500, "oops", "INTERNAL", "HTTP 500"},
        FailureCase{"error reply with fields that are not text", 404, R"({"error": {"status": 5, "message": null}})",
                    "NOT_FOUND", "HTTP 404"},
        FailureCase{"malformed JSON", 200, R"({"result": )", "INTERNAL",
                    "Response is not valid JSON object with a result."},
        FailureCase{"object without result", 200, R"({"data": 1})", "INTERNAL",
                    "Response is not valid JSON object with a result."},
        FailureCase{"not an object", 200, R"([1, 2])", "INTERNAL", "Response is not valid JSON object with a result."}),
    [](const ::testing::TestParamInfo<FailureCase>& info) {
      // Test names may hold letters, digits and underscores only, so "malformed JSON" becomes
      // "malformed_JSON". Two labels that differ only in punctuation would clash.
      std::string name = info.param.what;
      for (char& ch : name) {
        // isalnum() is undefined for negative values, which a plain char can have, hence the cast.
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      }
      return name;
    });

TEST(FunctionsClientTest, RefusedConnectionIsAnUnavailableFailure) {
  // A port with no listener makes the connection fail at once, so no timeout is involved.
  const int port = TestHttpServer::unusedPort();
  CurlFunctionsClient client(std::make_shared<HttpClient>(), "http://127.0.0.1:" + std::to_string(port), "us-east4");

  Outcome outcome = callAndWait(client, "getDbMetadata", std::nullopt);

  ASSERT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.failure.status, "UNAVAILABLE");
  // The message text comes from the network layer and may vary, so the test asks only that there
  // is one.
  EXPECT_FALSE(outcome.failure.message.empty());
}

TEST(FunctionsClientTest, ASlowServerEndsInADeadlineFailure) {
  TestHttpServer server([](const TestHttpServer::Request&) {
    return TestHttpServer::Reply{200, R"({"result": 1})", "application/json", 5000ms};
  });
  CurlFunctionsClient::Options options;
  // The limit of 300 ms is far below the server's delay of 5000 ms, so the client has to give up
  // first.
  options.totalTimeoutMs = 300;
  CurlFunctionsClient client(std::make_shared<HttpClient>(), server.baseUrl(), "us-east4", options);

  Outcome outcome = callAndWait(client, "getDbMetadata", std::nullopt);

  ASSERT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.failure.status, "DEADLINE_EXCEEDED");
}

TEST(FunctionsClientTest, StoppingTheNetworkStillAnswersEveryCallOnce) {
  TestHttpServer server([](const TestHttpServer::Request&) {
    return TestHttpServer::Reply{200, R"({"result": 1})", "application/json", 5000ms};
  });
  auto http = std::make_shared<HttpClient>();
  CurlFunctionsClient client(http, server.baseUrl(), "us-east4");
  // Both callbacks write to the same promise, so an answer given twice would throw.
  auto promise = std::make_shared<std::promise<std::string>>();
  client.call("slow", std::nullopt, [promise](const nlohmann::json&) { promise->set_value("result"); },
              [promise](const FunctionsFailure& f) { promise->set_value(f.status); });

  // The server is still holding back its reply, so stopping has to end the call itself and report
  // it as a failure.
  http->stop();

  // A callback that ran inside stop() has already stored its value; the future still delivers it.
  auto future = promise->get_future();
  ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(future.get(), "UNAVAILABLE");
}

// Asking twice for a region must return the same object, and another region a different one. Three
// requests therefore run the factory twice, which the counter shows.
TEST(FunctionsClientTest, InstancesComeFromTheFactoryOncePerRegion) {
  int made = 0;
  FunctionsClient::setFactory([&made](const std::string&) {
    ++made;
    return std::make_shared<ScriptedFunctionsClient>();
  });

  auto a = FunctionsClient::getInstance("us-east4");
  auto b = FunctionsClient::getInstance("us-east4");
  auto c = FunctionsClient::getInstance("europe-west1");

  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(made, 2);
}

TEST(FunctionsClientTest, WithoutAFactoryCallsFailAsUnavailable) {
  FunctionsClient::setFactory(nullptr);
  // Even without a factory getInstance() has to return a usable client, as it is dereferenced
  // right away. The call is then answered through the failure callback like any other.
  Outcome outcome = callAndWait(*FunctionsClient::getInstance("us-east4"), "getDbMetadata", std::nullopt);
  ASSERT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.failure.status, "UNAVAILABLE");
}

}  // namespace
}  // namespace peelora
