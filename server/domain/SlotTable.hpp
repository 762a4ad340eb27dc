#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace peelora::server {

// A cache of a fixed number of entries that never grows: an entry lives in one set of WAYS
// places chosen by its hash, and a new entry for a full set takes the place of an old one. There
// are a quarter more places than the capacity asked for, so that with as many keys in use as the
// capacity about 97 in 100 of them keep their place (at one place a key, 90 in 100). The places are zeroed memory taken at once but touched only when used, so a process
// that knows a few players holds a few pages, and one that knows as many as it may holds the whole
// table from then on, without the allocations, fragmentation and stalls of emptying a growing map.
// An all-zero entry is empty. Not thread-safe: callers hold their own lock.
template <class Entry>
class SlotTable {
  static_assert(std::is_trivially_copyable_v<Entry>);

 public:
  static constexpr size_t WAYS = 16;

  explicit SlotTable(size_t capacity)
      : sets_((capacity + capacity / 4) / WAYS + 1), entries_(static_cast<Entry*>(std::calloc(sets_ * WAYS, sizeof(Entry)))) {
    if (entries_ == nullptr) throw std::bad_alloc();
  }
  ~SlotTable() { std::free(entries_); }
  SlotTable(const SlotTable&) = delete;
  SlotTable& operator=(const SlotTable&) = delete;

  // The entry of the hash's set that matches, or null.
  template <class Matches>
  Entry* find(uint64_t hash, Matches matches) {
    Entry* set = setOf(hash);
    for (size_t i = 0; i < WAYS; ++i) {
      if (matches(set[i])) return &set[i];
    }
    return nullptr;
  }

  // The place for the entry that matches: its own, else an empty one of the hash's set, else the
  // one given up for it. One walk over the set, as a fill of the whole table makes one per entry.
  template <class Matches>
  Entry& place(uint64_t hash, Matches matches) {
    Entry* set = setOf(hash);
    Entry* empty = nullptr;
    for (size_t i = 0; i < WAYS; ++i) {
      if (matches(set[i])) return set[i];
      if (empty == nullptr && isEmpty(set[i])) empty = &set[i];
    }
    return empty != nullptr ? *empty : set[(hash >> 32) % WAYS];
  }

  void clear() { std::memset(static_cast<void*>(entries_), 0, sets_ * WAYS * sizeof(Entry)); }

 private:
  static bool isEmpty(const Entry& entry) {
    static const Entry empty{};
    return std::memcmp(&entry, &empty, sizeof(Entry)) == 0;
  }
  Entry* setOf(uint64_t hash) { return entries_ + (hash % sets_) * WAYS; }

  size_t sets_;
  Entry* entries_;
};

}  // namespace peelora::server
