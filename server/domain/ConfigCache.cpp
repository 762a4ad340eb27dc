#include "server/domain/ConfigCache.hpp"

namespace peelora::server {

void ConfigCache::refresh() {
  auto now = std::chrono::steady_clock::now();
  if (values_ && now - readAt_ < timeToLive_) return;
  // The history read reaches a time-to-live further back, so it still covers the hour at the
  // end of the time it is served.
  int64_t since = clock_.nowMillis() - (JUDGED_HISTORY + timeToLive_).count();
  changes_ = std::make_shared<const std::vector<ConfigChange>>(store_.configChangesSince(since));
  values_ = std::make_shared<const Values>(store_.configValues());
  readAt_ = now;
}

std::shared_ptr<const ConfigCache::Values> ConfigCache::values() {
  std::lock_guard lock(mutex_);
  refresh();
  return values_;
}

std::shared_ptr<const std::vector<ConfigCache::Values>> ConfigCache::recentConfigurations() {
  std::lock_guard lock(mutex_);
  refresh();
  int64_t since = clock_.nowMillis() - JUDGED_HISTORY.count();
  auto judged = changes_->rbegin();
  while (judged != changes_->rend() && judged->changedAtMillis >= since) ++judged;
  size_t changes = static_cast<size_t>(judged - changes_->rbegin());
  if (recent_ && recentFrom_ == values_ && recentChanges_ == changes) return recent_;
  std::vector<Values> configurations{*values_};
  // Undoing the changes newest first gives each configuration that was in force before.
  for (auto change = changes_->rbegin(); change != judged; ++change) {
    Values before = configurations.back();
    if (change->oldValue) {
      before[change->key] = *change->oldValue;
    } else {
      before.erase(change->key);
    }
    configurations.push_back(std::move(before));
  }
  recent_ = std::make_shared<const std::vector<Values>>(std::move(configurations));
  recentFrom_ = values_;
  recentChanges_ = changes;
  return recent_;
}

}  // namespace peelora::server
