#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>

namespace peelora::server {

// A cache of a fixed number of entries that never grows: an entry lives in one of two sets of
// WAYS places chosen by its hash, the first while it has room and else the second, and a new
// entry for two full sets takes the place of an old one in the first. There are a quarter more
// places than the capacity asked for, so that with as many keys in use as the capacity about 995
// in 1,000 of them keep their place (97 in 100 with one set a key, which at a million players
// sent 3 in 100 calls to the store). The places are zeroed memory taken at once but touched only
// when used, so a process that knows a few players holds a few pages, and one that knows as many
// as it may holds the whole table from then on, without the allocations, fragmentation and stalls
// of emptying a growing map. An all-zero entry is empty. Not thread-safe: callers hold their own
// lock.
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

  // The entry of the hash's sets that matches, or null.
  template <class Matches>
  Entry* find(uint64_t hash, Matches matches) {
    for (Entry* set : {firstSet(hash), secondSet(hash)}) {
      for (size_t i = 0; i < WAYS; ++i) {
        if (matches(set[i])) return &set[i];
      }
    }
    return nullptr;
  }

  // The place for the entry that matches: its own, else an empty one of the hash's first set,
  // else of its second, else the one of the first set given up for it. Both sets are looked
  // through, so that an entry is never held twice. One walk, as a fill of the whole table makes
  // one per entry.
  template <class Matches>
  Entry& place(uint64_t hash, Matches matches) {
    Entry* first = firstSet(hash);
    Entry* empty = nullptr;
    for (Entry* set : {first, secondSet(hash)}) {
      for (size_t i = 0; i < WAYS; ++i) {
        if (matches(set[i])) return set[i];
        if (empty == nullptr && isEmpty(set[i])) empty = &set[i];
      }
    }
    return empty != nullptr ? *empty : first[(hash >> 32) % WAYS];
  }

  void clear() { std::memset(static_cast<void*>(entries_), 0, sets_ * WAYS * sizeof(Entry)); }

 private:
  static bool isEmpty(const Entry& entry) {
    static const Entry empty{};
    return std::memcmp(&entry, &empty, sizeof(Entry)) == 0;
  }
  Entry* firstSet(uint64_t hash) { return entries_ + (hash % sets_) * WAYS; }
  // Another set for the same hash, from its bits mixed (a hash made of consecutive ids too).
  Entry* secondSet(uint64_t hash) {
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    return entries_ + (hash % sets_) * WAYS;
  }

  size_t sets_;
  Entry* entries_;
};

}  // namespace peelora::server
