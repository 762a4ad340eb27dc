#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace peelora::server {

// One value per player for one day or one week (its key), indexed by the player's id: account ids
// are handed out in order from 1, so a million players take 8 MB in chunks allocated as ids
// appear. A value is either set (from the player's row, or by their writes) or unknown; once the
// table is complete, every player without a value has no row, so their value is 0.
//
// A value is read and written under its player's own lock (SqlitePendingPoints' stripes): the
// table only guards the allocation of its chunks.
class SqlitePlayerStates {
 public:
  static constexpr int64_t UNKNOWN = -1;
  // Ids beyond this are never kept: their value is always UNKNOWN.
  static constexpr int64_t MAX_USER_ID = (int64_t{1} << 28) - 1;

  explicit SqlitePlayerStates(int64_t key) : key_(key) {}
  ~SqlitePlayerStates();
  SqlitePlayerStates(const SqlitePlayerStates&) = delete;
  SqlitePlayerStates& operator=(const SqlitePlayerStates&) = delete;

  int64_t key() const { return key_; }
  // The player's value: set, else 0 once complete, else UNKNOWN.
  int64_t value(int64_t userId) const;
  // value >= 0.
  void set(int64_t userId, int64_t value);
  // Sets a value the player's writes have not set yet.
  void setIfUnknown(int64_t userId, int64_t value);
  void markComplete() { complete_.store(true, std::memory_order_release); }
  bool complete() const { return complete_.load(std::memory_order_acquire); }

 private:
  static constexpr int CHUNK_BITS = 16;
  static constexpr int64_t CHUNK_SIZE = int64_t{1} << CHUNK_BITS;
  static constexpr size_t CHUNKS = static_cast<size_t>((MAX_USER_ID + 1) >> CHUNK_BITS);

  // The player's place, allocating its chunk; null beyond MAX_USER_ID.
  int64_t* place(int64_t userId);

  int64_t key_;
  std::atomic<bool> complete_{false};
  std::mutex allocation_;
  std::array<std::atomic<int64_t*>, CHUNKS> chunks_{};
};

}  // namespace peelora::server
