/*
 * Puts seven backend calls through two checks on callbacks that throw. Each table row names the
 * backend function, a reply, and a lambda that starts the call through its DAO. A test first
 * registers the reply or failure with the fixture's functions double, then starts the call, and
 * complete() lets the outcome arrive. The order matters, because the double has to know the
 * outcome before it is delivered.
 */
#include <functional>
#include <ostream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "BackendFixture.hpp"
#include "backend/DailyChallengeDao.hpp"
#include "backend/FreePlayBackendDao.hpp"
#include "backend/MetadataDao.hpp"
#include "backend/UsersDao.hpp"

namespace peelora {
namespace {

using json = nlohmann::json;

// A call whose success callback throws: the failure must come back through the error callback of
// the same call, with that operation's own error line.
struct GuardCase {
  const char* name;
  // Key under which the reply or failure is registered with the double. It can differ from the
  // row's name: createUserWithUsername calls createUser.
  const char* function;
  // Has to be a reply the operation accepts. One refused while being read would never reach the
  // success callback, and the count of 1 success would fail.
  json reply;
  // Brings calls with different record types to one shape: the row's lambda drops the record and
  // calls onSuccess without arguments.
  std::function<void(std::function<void()> onSuccess, ErrorCallback onError)> start;
  // Holds the text up to the status, including any trailing space, because the daily challenge
  // line has none after its colon.
  const char* errorLine;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the raw
// bytes of the struct.
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class CallGuard : public test::BackendFixture, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(CallGuard, AFailureInsideTheSuccessCallbackReachesTheErrorCallback) {
  const GuardCase& c = GetParam();
  functions->reply(c.function, c.reply);
  int successes = 0;
  std::vector<FunctionsFailure> failures;
  c.start([&] {
            ++successes;
            throw std::runtime_error("callback broke");
          },
          [&](const FunctionsFailure& f) { failures.push_back(f); });
  complete();
  EXPECT_EQ(successes, 1);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].status, "INTERNAL");
  EXPECT_EQ(failures[0].message, "callback broke");
  // Comparing the whole list also proves that the failure was logged once.
  EXPECT_EQ(errorLines(), std::vector<std::string>{std::string(c.errorLine) + "INTERNAL: callback broke"});
}

TEST_P(CallGuard, AFailingErrorCallbackDoesNotTakeTheCompletingThreadDown) {
  const GuardCase& c = GetParam();
  functions->fail(c.function, FunctionsFailure{"INTERNAL", "x", "INTERNAL: x"});
  c.start([] {}, [](const FunctionsFailure&) { throw std::runtime_error("error callback broke"); });
  // An exception that leaves a std::thread's function ends the process, so complete() must swallow
  // it. The line checked below shows that the failure was logged even though its callback threw.
  EXPECT_NO_THROW(complete());
  EXPECT_EQ(errorLines().at(0), std::string(c.errorLine) + "INTERNAL: x");
}

json challengeReply() {
  return {{"status", "OK"}, {"challengeVersion", 3}, {"lastStarted", 100}, {"currentTimestamp", 200},
          {"pictures", json::array()}};
}

INSTANTIATE_TEST_SUITE_P(
    Operations, CallGuard,
    ::testing::Values(
        GuardCase{"getUserByDeviceId", "getUserByDeviceId", json{{"username", "u"}},
                  [](auto ok, auto err) { UsersDao::getUserByDeviceId("d", [ok](UserPtr) { ok(); }, err); },
                  "Error while getting user from Nimbora function: getUserByDeviceId: "},
        GuardCase{"createUserWithUsername", "createUser", json{{"status", "CREATED"}},
                  [](auto ok, auto err) { UsersDao::createUserWithUsername("d", "n", [ok](auto) { ok(); }, err); },
                  "Error while getting user from Nimbora function: createUser: "},
        GuardCase{"getLeaderbord", "weeklyTop100", json::object(),
                  [](auto ok, auto err) { UsersDao::getLeaderbord([ok](auto) { ok(); }, err); },
                  "Error while getting users from Nimbora function: weeklyTop100: "},
        GuardCase{"getPreviousTopUsers", "previousWeekTopUsers", json::object(),
                  [](auto ok, auto err) { UsersDao::getPreviousTopUsers([ok](auto) { ok(); }, err); },
                  "Error while getting users from Nimbora function: previousWeekTopUsers: "},
        GuardCase{"getChallengeDetails", "dailyChallengePictures", challengeReply(),
                  [](auto ok, auto err) { DailyChallengeDao::getChallengeDetails([ok](auto) { ok(); }, err); },
                  "Error while getting pictures from Nimbora function dailyChallengePictures:"},
        GuardCase{"getNextPicuturesBundle", "freePlayPicturesBundle", json{{"pictures", json::array()}},
                  [](auto ok, auto err) { FreePlayBackendDao::getNextPicuturesBundle([ok](auto) { ok(); }, err); },
                  "Error while getting free play pictures: "},
        GuardCase{"getMetadata", "getDbMetadata", json::object(),
                  [](auto ok, auto err) { MetadataDao::getMetadata([ok](auto) { ok(); }, err); },
                  "Error while getting metadata from Nimbora function: getDbMetadata: "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace peelora
