/*
 * Picks a bundle of free-play pictures for one account and records them as sent. The candidates
 * are split by the account's sending history into fresh and seen ones, each group is put in order,
 * and the bundle is filled from fresh first. The record written at the end steers the next call's
 * choice, which is why this function is registered as one that writes.
 */
#include "server/functions/FreePlayFunctions.hpp"

#include <algorithm>
#include <random>
#include <nlohmann/json.hpp>

#include "server/domain/ConfigKeys.hpp"
#include "server/domain/PictureJson.hpp"

namespace peelora::server {

namespace {
constexpr int64_t MAX_PICTURES_PER_GAME = 50;
}

void FreePlayFunctions::registerIn(FunctionRegistry& registry, BackendContext& context) {
  registry.add("freePlayPicturesBundle", [&context](const Arguments& a) { return freePlayPicturesBundle(context, a); },
               true);
}

std::string FreePlayFunctions::freePlayPicturesBundle(BackendContext& context, const Arguments& arguments) {
  std::string deviceId = arguments.deviceId("userId");
  int64_t userId = context.requireUser(deviceId);
  // The clamp keeps a configured 0 or a huge number from giving an empty or unbounded bundle: 0
  // becomes 1 and asks for 4 pictures, 5 asks for 20, and 200 becomes 50 and asks for 200.
  int64_t perGame = std::clamp<int64_t>(ConfigKeys::integer(*context.config.values(), "freePlay_nrOfPicsPerGame"),
                                        1, MAX_PICTURES_PER_GAME);
  auto wanted = static_cast<size_t>(perGame * BackendRules::FREE_PLAY_BUNDLE_GAMES);

  std::vector<int64_t> candidates = context.store.pictureIds(true);
  std::map<int64_t, int64_t> sent = context.store.sentPictures(userId);
  std::vector<int64_t> fresh;
  std::vector<std::pair<int64_t, int64_t>> seen;  // (sent at, id)
  for (int64_t id : candidates) {
    auto found = sent.find(id);
    if (found == sent.end()) {
      fresh.push_back(id);
    } else {
      seen.emplace_back(found->second, id);
    }
  }
  // One generator per thread, seeded on that thread's first use, so concurrent calls share no
  // generator state and need no lock.
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::shuffle(fresh.begin(), fresh.end(), random);
  // Shuffling before a stable sort on the time alone leaves equal times in random order. Pictures
  // of one bundle are recorded with the same time, so ties are usual: (100,7), (50,3), (100,2)
  // gives 3 first, then 7 and 2 in either order.
  std::shuffle(seen.begin(), seen.end(), random);
  std::stable_sort(seen.begin(), seen.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<int64_t> chosen;
  for (int64_t id : fresh) {
    if (chosen.size() < wanted) chosen.push_back(id);
  }
  for (auto& [sentAt, id] : seen) {
    if (chosen.size() < wanted) chosen.push_back(id);
  }

  std::vector<PictureRecord> pictures = context.store.picturesByIds(chosen);
  // Comes after the pictures are read, so a read that throws leaves nothing marked as sent.
  context.store.recordSentPictures(userId, chosen, context.clock.nowMillis());
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const PictureRecord& picture : pictures) list.push_back(PictureJson::object(picture, context.publicBaseUrl));
  nlohmann::ordered_json reply;
  reply["pictures"] = std::move(list);
  return reply.dump();
}

}  // namespace peelora::server
