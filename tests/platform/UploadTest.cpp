/*
 * Checks that analytics events and crash reports are batched, kept on disk while the backend
 * fails, and sent or dropped according to its answer. The fixture's server replies with whatever
 * status_ holds, and a test changes status_ to take the backend down or bring it back. Uploads run
 * in the background, so tests poll with waitFor() before they look at what arrived. Restarts are
 * played by ending the scope of one client or queue and opening another on the same file.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <algorithm>
#include <thread>

#include "TestHttpServer.hpp"
#include "WaitFor.hpp"
#include "platform/services/http/HttpAnalyticsClient.hpp"
#include "platform/services/http/HttpCrashReporter.hpp"
#include "platform/services/http/UploadQueue.hpp"

namespace peelora {
namespace {

using test::TestHttpServer;
using test::waitFor;
using namespace std::chrono_literals;

// A loopback backend whose answer the test switches between up, down (500) and refusing (400).
class UploadTest : public ::testing::Test {
 protected:
  // The process id in the directory name keeps test processes that run at the same time apart;
  // leftovers under a reused id are wiped below, since a stale queue file would add items to a
  // test.
  UploadTest()
      : dir_(std::filesystem::temp_directory_path() / ("peelora-upload-" + std::to_string(::getpid()))),
        server_([this](const TestHttpServer::Request&) {
          return TestHttpServer::Reply{status_.load(), status_ == 200 ? R"({"accepted":1})" : R"({"error":{}})"};
        }) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~UploadTest() override { std::filesystem::remove_all(dir_); }

  std::shared_ptr<BackendAddress> backend() const { return BackendAddress::fixed(server_.baseUrl()); }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }

  // Every item the backend has been sent under the key, over all requests.
  std::vector<nlohmann::json> received(const std::string& key) const {
    // Requests answered with 500 or 400 count too, because the server records before it replies.
    // Each recorded body must hold the key: operator[] on a const json does not add a missing one.
    std::vector<nlohmann::json> items;
    for (const auto& r : server_.requests()) {
      const nlohmann::json body = nlohmann::json::parse(r.body);
      for (const auto& item : body[key]) {
        items.push_back(item);
      }
    }
    return items;
  }

  std::filesystem::path dir_;
  std::atomic<int> status_{200};
  std::shared_ptr<HttpClient> http_ = std::make_shared<HttpClient>();
  // Declared last so that the server starts after status_ exists, which its handler reads, and is
  // stopped before status_ is destroyed.
  TestHttpServer server_;
};

TEST_F(UploadTest, AnalyticsEventsArriveBatchedWithTheirParametersAndIdentity) {
  // With an interval of one hour the timer stays out of the test, and the flush() below is what
  // sends. The user id and property are set before the events that must carry them.
  HttpAnalyticsClient client(http_, backend(), file("analytics.jsonl"), 1h);
  client.setUserId("device-1");
  client.setUserProperty("allowAdFeatures", "true");
  client.logLoginEvent();
  client.logEvent("guess", {{"correct", "True"}, {"picture_reveal", 0.35}, {"round", 3}});

  client.flush();

  ASSERT_TRUE(waitFor([&] { return client.waiting() == 0; }));
  // ASSERT rather than EXPECT, since requests()[0] on an empty list would be undefined behaviour.
  ASSERT_EQ(server_.requestCount(), 1u);
  EXPECT_EQ(server_.requests()[0].path, "/analytics");
  auto events = received("events");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["name"], "login");
  EXPECT_EQ(events[1]["name"], "guess");
  EXPECT_EQ(events[1]["parameters"]["correct"], "True");
  EXPECT_TRUE(events[1]["parameters"]["picture_reveal"].is_number_float());
  EXPECT_TRUE(events[1]["parameters"]["round"].is_number_integer());
  EXPECT_EQ(events[1]["userId"], "device-1");
  EXPECT_EQ(events[1]["userProperties"]["allowAdFeatures"], "true");
  EXPECT_TRUE(events[1]["time"].is_number_integer());
}

TEST_F(UploadTest, WithCollectionOffNothingIsRecordedOrSent) {
  HttpAnalyticsClient client(http_, backend(), file("analytics.jsonl"), 1h);
  client.logEvent("free_play_started");
  client.setAnalyticsCollectionEnabled(false);
  client.logEvent("daily_challange_started");
  client.flush();
  client.shutdown(1s);

  EXPECT_EQ(server_.requestCount(), 0u);
  // The one item left is free_play_started, logged before collection went off; it stays queued
  // through flush() and shutdown().
  EXPECT_EQ(client.waiting(), 1u);
}

TEST_F(UploadTest, EventsWaitOnDiskWhileTheBackendIsDownAndGoWhenItIsBack) {
  status_ = 500;
  {
    HttpAnalyticsClient client(http_, backend(), file("analytics.jsonl"), 1h);
    client.logEvent("game_finished", {{"points", 120}});
    client.flush();
    // The server counts a request before it answers, so this shows that an upload began, not that
    // the 500 has reached the client.
    ASSERT_TRUE(waitFor([&] { return server_.requestCount() == 1; }));
    client.shutdown(1s);
    EXPECT_EQ(client.waiting(), 1u);
  }
  status_ = 200;
  HttpAnalyticsClient restarted(http_, backend(), file("analytics.jsonl"), 1h);
  EXPECT_EQ(restarted.waiting(), 1u);
  restarted.flush();
  ASSERT_TRUE(waitFor([&] { return restarted.waiting() == 0; }));
  // The failed upload was recorded as well, so the event can appear twice; back() is the one from
  // the last request.
  EXPECT_EQ(received("events").back()["name"], "game_finished");
}

TEST_F(UploadTest, ABatchTheBackendRefusesAsMalformedIsDroppedNotRetried) {
  status_ = 400;
  HttpAnalyticsClient client(http_, backend(), file("analytics.jsonl"), 1h);
  client.logEvent("guess");
  client.flush();
  ASSERT_TRUE(waitFor([&] { return client.waiting() == 0; }));
  // A count of 1 with an empty queue means the 400 made the client drop the batch, where a 500
  // would have kept it.
  EXPECT_EQ(server_.requestCount(), 1u);
}

TEST_F(UploadTest, EventsTheBackendWouldRefuseAreNotRecorded) {
  HttpAnalyticsClient client(http_, backend(), "", 1h);
  client.logEvent("");
  client.logEvent(std::string(101, 'x'));
  client.logEvent("guess", {{"text", std::string(5000, 'y')}});
  // Read without any flush, so 0 means the events were turned away when logged, not that they were
  // sent. They have an empty name, a name of 101 characters and a parameter of 5000.
  EXPECT_EQ(client.waiting(), 0u);
}

TEST_F(UploadTest, TheQueueKeepsOnlyTheNewestItemsAcrossARestart) {
  status_ = 500;
  UploadQueue::Options options{backend(), "/analytics", "events", file("bounded.jsonl"), 3, 10, 1h};
  {
    auto queue = UploadQueue::create(http_, options);
    for (int i = 0; i < 5; ++i) {
      queue->add(nlohmann::json{{"name", "e" + std::to_string(i)}});
    }
    // Five items go into a queue limited to 3, so e0 and e1 are pushed out and e2 to e4 remain, in
    // that order.
    EXPECT_EQ(queue->size(), 3u);
  }
  status_ = 200;
  auto reopened = UploadQueue::create(http_, options);
  ASSERT_EQ(reopened->size(), 3u);
  reopened->flushNow(5s);
  auto events = received("events");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0]["name"], "e2");
  EXPECT_EQ(events[2]["name"], "e4");
}

TEST_F(UploadTest, ADamagedQueueLineIsSkippedAndTheRestIsKept) {
  {
    std::ofstream out(file("damaged.jsonl"));
    // The middle line ends inside a string and cannot be parsed; the lines on both sides of it
    // must survive, which gives 2.
    out << R"({"name":"first"})" << "\n" << R"({"name":"cut sh)" << "\n" << R"({"name":"last"})" << "\n";
  }
  auto queue = UploadQueue::create(http_, {backend(), "/analytics", "events", file("damaged.jsonl"), 10, 10, 1h});
  EXPECT_EQ(queue->size(), 2u);
}

TEST_F(UploadTest, AnItemAddedAfterALastLineCutBeforeItsEndIsKeptAcrossARestart) {
  {
    std::ofstream out(file("unended.jsonl"));
    // The last line has no newline. If "third" were written straight after it, both objects would
    // share one line that is not valid JSON, and the reopened queue would hold 1 item instead of
    // 3.
    out << R"({"name":"first"})" << "\n" << R"({"name":"second"})";
  }
  const UploadQueue::Options options{backend(), "/analytics", "events", file("unended.jsonl"), 10, 10, 1h};
  {
    auto queue = UploadQueue::create(http_, options);
    queue->add(nlohmann::json{{"name", "third"}});
  }
  auto reopened = UploadQueue::create(http_, options);
  EXPECT_EQ(reopened->size(), 3u);
}

TEST_F(UploadTest, AQueueDroppedWhileItsTimerIsFlushingLosesNothingAndSendsNothingTwice) {
  // The timer fires every millisecond, so some of these drops land while it is in the middle of
  // a flush. What a dropped queue did not get accepted must still be in its file for the next run.
  constexpr int QUEUES = 200;
  for (int i = 0; i < QUEUES; ++i) {
    const UploadQueue::Options options{backend(), "/analytics", "events", file("race-" + std::to_string(i)), 10, 10, 1ms};
    auto queue = UploadQueue::create(http_, options);
    queue->add(nlohmann::json{{"name", "e" + std::to_string(i)}});
    // The pause runs from 500 to 1490 microseconds in steps of 10, so the drops fall before,
    // around and after the first 1 ms tick.
    std::this_thread::sleep_for(std::chrono::microseconds(500 + 10 * (i % 100)));
  }
  http_->stop();  // the replies still on their way arrive, or fail, before the count

  std::map<std::string, int> sent;
  for (const auto& item : received("events")) ++sent[item.at("name").get<std::string>()];
  for (int i = 0; i < QUEUES; ++i) {
    const std::string name = "e" + std::to_string(i);
    EXPECT_LE(sent[name], 1) << name << " was sent twice";
    const UploadQueue::Options reopen{backend(), "/analytics", "events", file("race-" + std::to_string(i)), 10, 10, 1h};
    const size_t waiting = UploadQueue::create(http_, reopen)->size();
    // An item may be in both places, for instance when the server got it but the reply was lost;
    // being in neither is the loss this test looks for.
    EXPECT_TRUE(sent[name] == 1 || waiting == 1) << name << " neither reached the backend nor waits in its file";
  }
  // sent[name] above added a zero entry for names that never arrived, so the map's size says
  // nothing and the ones are counted.
  EXPECT_GT(std::count_if(sent.begin(), sent.end(), [](const auto& e) { return e.second == 1; }), 0)
      << "no flush ran at all";
}

TEST_F(UploadTest, ACrashReportCarriesTheLogLinesBeforeIt) {
  HttpCrashReporter reporter(http_, backend(), file("crash.jsonl"), "1.2.3", 1h);
  reporter.setUserId("device-1");
  reporter.log("Unrecognized response status during creating user: ");
  reporter.logException(std::runtime_error("lookup failed"));

  // No flush() is called: the reporter has to send on its own well before its hour is up.
  // waiting() at 0 alone would not show that a report went out.
  ASSERT_TRUE(waitFor([&] { return reporter.waiting() == 0 && server_.requestCount() == 1; }));
  EXPECT_EQ(server_.requests()[0].path, "/crash");
  auto reports = received("reports");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]["kind"], "exception");
  EXPECT_EQ(reports[0]["exceptionType"], "std::runtime_error");
  EXPECT_EQ(reports[0]["message"], "lookup failed");
  EXPECT_EQ(reports[0]["userId"], "device-1");
  EXPECT_EQ(reports[0]["appVersion"], "1.2.3");
  EXPECT_EQ(reports[0]["log"], nlohmann::json::array({"Unrecognized response status during creating user: "}));
}

TEST_F(UploadTest, CrashReportsWaitWhileOfflineAndStayWithinTheBackendsSize) {
  status_ = 500;
  {
    HttpCrashReporter reporter(http_, backend(), file("crash.jsonl"), "1.2.3", 1h);
    // 200 lines of 300 characters and a message of 20000 make 80000 characters, far above the
    // 16384 checked below, so the report has to be shortened.
    for (int i = 0; i < 200; ++i) {
      reporter.log(std::string(300, 'l'));
    }
    reporter.logNonFatal("Huge", std::string(20000, 'm'));
    ASSERT_TRUE(waitFor([&] { return server_.requestCount() >= 1 && reporter.waiting() == 1; }));
    reporter.shutdown(500ms);
  }
  status_ = 200;
  HttpCrashReporter restarted(http_, backend(), file("crash.jsonl"), "1.2.3", 1h);
  ASSERT_TRUE(waitFor([&] { return restarted.waiting() == 0; }));
  const std::string body = server_.requests().back().body;
  EXPECT_LT(body.size(), 16384u);
  // Parsing the body also shows that the shortening left valid JSON and kept the exception type.
  EXPECT_EQ(nlohmann::json::parse(body)["reports"][0]["exceptionType"], "Huge");
}

}  // namespace
}  // namespace peelora
