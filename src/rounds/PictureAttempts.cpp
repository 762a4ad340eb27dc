/*
 * Keeps one record for the latest picture and one time for the whole round. Both are file-level
 * state, so they outlast a reload of the scene, and reset clears them together.
 */
#include "rounds/PictureAttempts.hpp"

#include <optional>

namespace peelora {

namespace {

struct Record {
  std::string url;
  int failedLoads = 0;
  bool failedThisLoad = false;
  double firstLoad = 0.0;
};

bool following = false;
Record record;
// When the round's first picture was given up; the round's last tries run from then.
std::optional<double> lastTriesSince;

}  // namespace

void PictureAttempts::beginLoad(const std::string& url, double now) {
  // A new address starts a new record. The same address keeps its count and first load time, so
  // reloading does not restart the time limit.
  if (!following || record.url != url) {
    record = Record{url, 0, false, now};
    following = true;
    return;
  }
  record.failedThisLoad = false;
}

void PictureAttempts::failed(const std::string& url) {
  // Several failures within one load count once.
  if (!following || record.url != url || record.failedThisLoad) return;
  record.failedThisLoad = true;
  ++record.failedLoads;
}

bool PictureAttempts::givenUp(const std::string& url, double now) {
  if (!following || record.url != url) return false;
  if (lastTriesSince) return record.failedLoads > 0 || roundGivenUp(now);
  return record.failedLoads >= MAX_SCENE_LOADS || now - record.firstLoad >= MAX_SECONDS;
}

void PictureAttempts::gaveUp(const std::string& url, double now) {
  if (following && record.url == url) {
    following = false;
    record = Record{};
  }
  // Only the first time is kept: pictures given up at 40 and 45 seconds still end the round's
  // tries at 50.
  if (!lastTriesSince) lastTriesSince = now;
}

bool PictureAttempts::roundGivenUp(double now) {
  return lastTriesSince && now - *lastTriesSince >= LAST_TRIES_SECONDS;
}

void PictureAttempts::reset() {
  following = false;
  record = Record{};
  lastTriesSince.reset();
}

}  // namespace peelora
