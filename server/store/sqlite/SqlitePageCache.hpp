#pragma once

#include <cstddef>

namespace peelora::server {

// SQLite's own page cache behind a thin layer that keeps one of its habits from costing a
// writer milliseconds a commit. When a B-tree page splits, SQLite renumbers the new sibling pages
// by moving one of them for a moment to the page number of the lock byte (1 GiB into the file,
// page 262,145 at 4 KiB pages). The cache remembers the largest page number it ever held, and at
// the end of the transaction it drops pages beyond the end of the file by walking every slot of
// its hash table when that largest number lies far beyond the end. With a writer's cache of 16,000
// pages that walk took 1-2 ms after every transaction that split a page, a quarter of the
// writer's time at a million players. Here the parked page goes to page number 0, which SQLite
// never uses (pages count from 1) and which never raises that largest number; a page only stays
// there between the three moves of one renumbering, so no truncation ever sees it.
//
// The pages themselves can come from one block reserved at start for the caches of all
// connections (SQLite's page-cache buffer) rather than from malloc one at a time. A writer's cache
// fills for many minutes as a day's rows grow (a process's memory then climbed by tens of MB
// after its first minute), and its pages, freed and taken again in the writer thread's malloc
// arena between the writer's other allocations, left that arena larger each time. From the block
// the memory is there from the start and stays the same. The block must hold every cache at its
// fullest: once it is nearly used up, SQLite makes each cache reuse its own pages rather than grow
// (a writer in a long transaction then writes pages out early), and only a cache with none to
// reuse takes more from malloc. A page larger than a slot (a file with bigger pages) comes from
// malloc as before.
class SqlitePageCache {
 public:
  // The database page size the block's slots are made for (SQLite's default).
  static constexpr size_t PAGE_BYTES = 4096;

  // Installs the layer for every connection of the process, with a block of reservedPages pages
  // when not 0; must run before SQLite starts (before the first connection opens). Returns false,
  // changing nothing, when SQLite already runs.
  static bool install(size_t reservedPages = 0);
  // Pages a cache of cacheKib KiB (PRAGMA cache_size=-cacheKib) holds at most.
  static constexpr size_t pagesOf(size_t cacheKib) { return cacheKib * 1024 / PAGE_BYTES; }
};

}  // namespace peelora::server
