#include "rounds/PictureAttempts.hpp"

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

}  // namespace

void PictureAttempts::beginLoad(const std::string& url, double now) {
  if (!following || record.url != url) {
    record = Record{url, 0, false, now};
    following = true;
    return;
  }
  record.failedThisLoad = false;
}

void PictureAttempts::failed(const std::string& url) {
  if (!following || record.url != url || record.failedThisLoad) return;
  record.failedThisLoad = true;
  ++record.failedLoads;
}

bool PictureAttempts::givenUp(const std::string& url, double now) {
  return following && record.url == url &&
         (record.failedLoads >= MAX_SCENE_LOADS || now - record.firstLoad >= MAX_SECONDS);
}

void PictureAttempts::forget(const std::string& url) {
  if (following && record.url == url) reset();
}

void PictureAttempts::reset() {
  following = false;
  record = Record{};
}

}  // namespace peelora
