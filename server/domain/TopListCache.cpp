#include "server/domain/TopListCache.hpp"

#include "server/Metrics.hpp"

namespace peelora::server {

std::shared_ptr<const std::string> TopListCache::fresh(int64_t week) {
  std::lock_guard lock(mutex_);
  if (entry_ && entry_->week == week && entry_->generation == generation_ &&
      std::chrono::steady_clock::now() - entry_->builtAt < timeToLive_) {
    return entry_->json;
  }
  return nullptr;
}

std::shared_ptr<const std::string> TopListCache::aged(int64_t week) {
  std::lock_guard lock(mutex_);
  if (entry_ && entry_->week == week && entry_->generation == generation_) return entry_->json;
  return nullptr;
}

std::shared_ptr<const std::string> TopListCache::get(int64_t week, const std::function<Built()>& build) {
  Metrics::topListLookup();
  if (auto json = fresh(week)) return json;
  std::unique_lock building(buildMutex_, std::try_to_lock);
  if (!building.owns_lock()) {
    // Another thread is rebuilding. A list that only aged past its time (no write changed it)
    // is served meanwhile, so readers do not queue behind the rebuild.
    if (auto json = aged(week)) return json;
    building.lock();
  }
  if (auto json = fresh(week)) return json;
  uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    // Taken before reading the store: a write noted while the list is built makes it stale.
    generation = generation_;
  }
  auto entry = std::make_shared<Entry>();
  entry->builtAt = std::chrono::steady_clock::now();
  Metrics::topListMiss();
  Built built = build();
  entry->week = week;
  entry->generation = generation;
  entry->json = std::make_shared<const std::string>(std::move(built.json));
  entry->users = std::move(built.users);
  std::lock_guard lock(mutex_);
  entry_ = entry;
  return entry->json;
}

void TopListCache::noteWrite(int64_t userId) {
  std::lock_guard lock(mutex_);
  // Without a list, a first one may be being built from data older than this write.
  if (!entry_ || entry_->users.count(userId) > 0) ++generation_;
}

}  // namespace peelora::server
