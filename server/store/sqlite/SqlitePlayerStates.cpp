/*
 * Stores one number per player id in chunks that place() allocates when an id in their range is
 * first written. value() reads without allocating, and set() and setIfUnknown() go through
 * place(). Ids out of range are ignored on writing and UNKNOWN on reading.
 */
#include "server/store/sqlite/SqlitePlayerStates.hpp"

#include <algorithm>

namespace peelora::server {

SqlitePlayerStates::~SqlitePlayerStates() {
  for (auto& chunk : chunks_) delete[] chunk.load(std::memory_order_relaxed);
}

int64_t SqlitePlayerStates::value(int64_t userId) const {
  if (userId < 0 || userId > MAX_USER_ID) return UNKNOWN;
  const int64_t* chunk = chunks_[static_cast<size_t>(userId >> CHUNK_BITS)].load(std::memory_order_acquire);
  // The id's high bits pick the chunk and the low 16 the slot: 70000 is chunk 1, slot 4464.
  int64_t value = chunk == nullptr ? UNKNOWN : chunk[userId & (CHUNK_SIZE - 1)];
  if (value == UNKNOWN && complete()) return 0;
  return value;
}

void SqlitePlayerStates::set(int64_t userId, int64_t value) {
  if (int64_t* slot = place(userId)) *slot = value;
}

void SqlitePlayerStates::setIfUnknown(int64_t userId, int64_t value) {
  int64_t* slot = place(userId);
  if (slot != nullptr && *slot == UNKNOWN) *slot = value;
}

int64_t* SqlitePlayerStates::place(int64_t userId) {
  if (userId < 0 || userId > MAX_USER_ID) return nullptr;
  std::atomic<int64_t*>& entry = chunks_[static_cast<size_t>(userId >> CHUNK_BITS)];
  int64_t* chunk = entry.load(std::memory_order_acquire);
  if (chunk == nullptr) {
    std::lock_guard lock(allocation_);
    // Looked up again, as another player's write may have allocated the chunk meanwhile.
    chunk = entry.load(std::memory_order_relaxed);
    if (chunk == nullptr) {
      chunk = new int64_t[CHUNK_SIZE];
      // Filled before the release store publishes it, so readers find UNKNOWN, not garbage.
      std::fill(chunk, chunk + CHUNK_SIZE, UNKNOWN);
      entry.store(chunk, std::memory_order_release);
    }
  }
  return &chunk[userId & (CHUNK_SIZE - 1)];
}

}  // namespace peelora::server
