/*
 * Wraps SQLite's built-in page cache so that the lock byte's page number is swapped for 0 on its
 * way in. The built-in methods are saved in base, and each function here unwraps its Cache and
 * forwards to them; only fetch and rekey translate page numbers. install() sets this up once per
 * process, along with the optional block of page memory.
 */
#include "server/store/sqlite/SqlitePageCache.hpp"

#include <sqlite3.h>

#include <memory>
#include <mutex>

namespace peelora::server {

namespace {

// The lock byte's offset, which SQLite keeps free of data in every database file.
constexpr unsigned LOCK_BYTE_OFFSET = 0x40000000;
constexpr unsigned PARKING_PAGE = 0;

sqlite3_pcache_methods2 base;

// SQLite holds a pointer to this as its opaque sqlite3_pcache. Pages are not wrapped: they are the
// inner cache's own and go back to it as they came.
struct Cache {
  sqlite3_pcache* base;
  unsigned lockBytePage;  // where SQLite parks a page while it renumbers siblings
};

Cache* cast(sqlite3_pcache* cache) { return reinterpret_cast<Cache*>(cache); }

unsigned parked(const Cache* cache, unsigned key) { return key == cache->lockBytePage ? PARKING_PAGE : key; }

int init(void* arg) { return base.xInit != nullptr ? base.xInit(arg) : SQLITE_OK; }

void shutdown(void* arg) {
  if (base.xShutdown != nullptr) base.xShutdown(arg);
}

sqlite3_pcache* create(int pageSize, int extraSize, int purgeable) {
  sqlite3_pcache* inner = base.xCreate(pageSize, extraSize, purgeable);
  if (inner == nullptr) return nullptr;
  auto* cache = static_cast<Cache*>(sqlite3_malloc(sizeof(Cache)));
  if (cache == nullptr) {
    base.xDestroy(inner);
    return nullptr;
  }
  cache->base = inner;
  // Pages count from 1, hence the + 1: with 8 KiB pages, 1,073,741,824 / 8,192 + 1 = 131,073.
  cache->lockBytePage = LOCK_BYTE_OFFSET / static_cast<unsigned>(pageSize) + 1;
  return reinterpret_cast<sqlite3_pcache*>(cache);
}

void cacheSize(sqlite3_pcache* cache, int pages) { base.xCachesize(cast(cache)->base, pages); }

int pageCount(sqlite3_pcache* cache) { return base.xPagecount(cast(cache)->base); }

sqlite3_pcache_page* fetch(sqlite3_pcache* cache, unsigned key, int createFlag) {
  return base.xFetch(cast(cache)->base, parked(cast(cache), key), createFlag);
}

void unpin(sqlite3_pcache* cache, sqlite3_pcache_page* page, int discard) {
  base.xUnpin(cast(cache)->base, page, discard);
}

void rekey(sqlite3_pcache* cache, sqlite3_pcache_page* page, unsigned oldKey, unsigned newKey) {
  // Both keys are translated because a page is moved into the parking place and later out of it;
  // fetch must agree, or it would miss a parked page.
  base.xRekey(cast(cache)->base, page, parked(cast(cache), oldKey), parked(cast(cache), newKey));
}

void truncate(sqlite3_pcache* cache, unsigned limit) { base.xTruncate(cast(cache)->base, limit); }

void destroy(sqlite3_pcache* cache) {
  base.xDestroy(cast(cache)->base);
  sqlite3_free(cast(cache));
}

void shrink(sqlite3_pcache* cache) { base.xShrink(cast(cache)->base); }

// Gives SQLite the block its caches take their pages from, zeroed so that all of it is resident
// from here on rather than page by page as the caches fill.
void reserve(size_t pages) {
  // Static because SQLite goes on using the memory after this function returns.
  static std::unique_ptr<unsigned char[]> block;
  int header = 0;
  if (pages == 0 || sqlite3_config(SQLITE_CONFIG_PCACHE_HDRSZ, &header) != SQLITE_OK) return;
  // A slot holds a page and SQLite's header for it, rounded up to a multiple of 8: a header of 250
  // bytes would give 4,346, so 4,352.
  size_t slot = (SqlitePageCache::PAGE_BYTES + static_cast<size_t>(header) + 7) / 8 * 8;
  block = std::make_unique<unsigned char[]>(slot * pages);
  if (sqlite3_config(SQLITE_CONFIG_PAGECACHE, block.get(), static_cast<int>(slot), static_cast<int>(pages)) !=
      SQLITE_OK) {
    block.reset();
  }
}

}  // namespace

bool SqlitePageCache::install(size_t reservedPages) {
  static std::once_flag once;
  static bool installed = false;
  // Only the first call counts: a later one has its reservedPages ignored and gets the first one's
  // result. A caller that wants the block must therefore come before the first SqliteConnection,
  // which installs without one.
  std::call_once(once, [reservedPages] {
    sqlite3_pcache_methods2 own{};
    // Has to precede SQLITE_CONFIG_PCACHE2 below; read afterwards, base would hold this layer's
    // own functions and they would call themselves.
    if (sqlite3_config(SQLITE_CONFIG_GETPCACHE2, &base) != SQLITE_OK || base.iVersion < 1) return;
    reserve(reservedPages);
    own.iVersion = 1;
    own.pArg = base.pArg;
    own.xInit = init;
    own.xShutdown = shutdown;
    own.xCreate = create;
    own.xCachesize = cacheSize;
    own.xPagecount = pageCount;
    own.xFetch = fetch;
    own.xUnpin = unpin;
    own.xRekey = rekey;
    own.xTruncate = truncate;
    own.xDestroy = destroy;
    own.xShrink = shrink;
    installed = sqlite3_config(SQLITE_CONFIG_PCACHE2, &own) == SQLITE_OK;
  });
  return installed;
}

}  // namespace peelora::server
