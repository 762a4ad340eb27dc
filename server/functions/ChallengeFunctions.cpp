/*
 * Serves the daily challenge and records who has finished it. A request turns the clock into a day
 * number, dayPictures gets or makes that day's choice through the store, and the reply carries the
 * day as challengeVersion. The client sends that number back to mark the challenge done, and the
 * completion stored under it decides the status of later replies.
 */
#include "server/functions/ChallengeFunctions.hpp"

#include <random>
#include <nlohmann/json.hpp>

#include "server/domain/Calendar.hpp"
#include "server/domain/PictureJson.hpp"
#include "server/functions/FunctionError.hpp"

namespace peelora::server {

namespace {

const char* const ALREADY_COMPLETED = "CHALLENGE-ALREADY-COMPLETED";
const char* const AVAILABLE = "CHALLENGE-AVAILABLE";

// A shuffle that gives the same order for the same seed on every build and every process
// (std::shuffle's algorithm is the library's own choice).
void shuffle(std::vector<int64_t>& ids, std::mt19937_64& random) {
  // Walks from the end, swapping each place with one at or before it: for three ids, i = 3 settles
  // ids[2], then i = 2 settles ids[1]. Lists of zero or one id draw no random number. The result
  // also depends on the order in which the ids come in.
  for (size_t i = ids.size(); i > 1; --i) std::swap(ids[i - 1], ids[random() % i]);
}

}  // namespace

void ChallengeFunctions::registerIn(FunctionRegistry& registry, BackendContext& context) {
  // The first call of a day stores the day's choice, so it runs where writes run.
  registry.add("dailyChallengePictures", [&context](const Arguments& a) { return dailyChallengePictures(context, a); },
               true);
  registry.add("markChallengeDone", [&context](const Arguments& a) { return markChallengeDone(context, a); }, true);
}

std::vector<int64_t> ChallengeFunctions::dayPictures(BackendContext& context, int64_t day) {
  // An empty list serves as a question here: a non-empty answer is the choice already kept for the
  // day.
  std::vector<int64_t> chosen = context.store.fixDailyChallenge(day, {});
  if (!chosen.empty()) return chosen;
  // The seed comes from the day alone, with unsigned arithmetic that wraps on overflow. Changing
  // it, or the order of the two shuffles that share this generator, changes which pictures a day
  // gets.
  std::mt19937_64 random(static_cast<uint64_t>(day) * 0x9E3779B97F4A7C15ull + 1);
  std::vector<int64_t> challengeOnly = context.store.pictureIds(false);
  shuffle(challengeOnly, random);
  if (challengeOnly.size() > BackendRules::DAILY_CHALLENGE_PICTURES) {
    challengeOnly.resize(BackendRules::DAILY_CHALLENGE_PICTURES);
  }
  // With 3 challenge-only pictures, 2 free-play ones are added. If both lists together hold fewer
  // than 5, the day gets a shorter list.
  if (challengeOnly.size() < BackendRules::DAILY_CHALLENGE_PICTURES) {
    std::vector<int64_t> freePlay = context.store.pictureIds(true);
    shuffle(freePlay, random);
    for (int64_t id : freePlay) {
      if (challengeOnly.size() >= BackendRules::DAILY_CHALLENGE_PICTURES) break;
      challengeOnly.push_back(id);
    }
  }
  // The store's answer is returned rather than the local list, so callers use what the store holds
  // for the day.
  return context.store.fixDailyChallenge(day, challengeOnly);
}

std::string ChallengeFunctions::dailyChallengePictures(BackendContext& context, const Arguments& arguments) {
  std::string deviceId = arguments.deviceId("userId");
  int64_t now = context.clock.nowSeconds();
  int64_t day = Calendar::day(now);
  std::vector<PictureRecord> pictures = context.store.picturesByIds(dayPictures(context, day));
  if (pictures.empty()) throw FunctionError::unavailable("the catalogue has no pictures for a daily challenge");
  // A device without an account still gets the pictures, with the challenge shown as available;
  // only marking it done requires an account.
  auto userId = context.accounts.userId(deviceId);
  bool done = userId && context.store.isChallengeDone(*userId, day);
  nlohmann::ordered_json reply;
  reply["status"] = done ? ALREADY_COMPLETED : AVAILABLE;
  reply["challengeVersion"] = day;
  reply["lastStarted"] = Calendar::dayStart(day);
  reply["currentTimestamp"] = now;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const PictureRecord& picture : pictures) list.push_back(PictureJson::object(picture, context.publicBaseUrl));
  reply["pictures"] = std::move(list);
  return reply.dump();
}

std::string ChallengeFunctions::markChallengeDone(BackendContext& context, const Arguments& arguments) {
  std::string deviceId = arguments.deviceId("userId");
  int64_t version = arguments.integer("challengeVersion");
  int64_t day = Calendar::day(context.clock.nowSeconds());
  // Yesterday's counts too: a challenge started just before midnight reports its rounds after it.
  if (version != day && version != day - 1) {
    throw FunctionError::invalidArgument("argument \"challengeVersion\" is not the current daily challenge");
  }
  int64_t userId = context.requireUser(deviceId);
  // Stored under the reported version, not today's day: on day 20000 a report for 19999 completes
  // 19999 and leaves 20000 open.
  context.store.markChallengeDone(userId, version, context.clock.nowMillis());
  nlohmann::ordered_json reply;
  reply["status"] = "CHALLENGE-MARKED-DONE";
  reply["challengeVersion"] = version;
  return reply.dump();
}

}  // namespace peelora::server
