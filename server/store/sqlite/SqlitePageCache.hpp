#pragma once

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
class SqlitePageCache {
 public:
  // Installs the layer for every connection of the process; must run before SQLite starts (before
  // the first connection opens). Returns false, changing nothing, when SQLite already runs.
  static bool install();
};

}  // namespace peelora::server
