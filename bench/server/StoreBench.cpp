// The stores alone, without HTTP: the week's top 100 as the players grow, and durable free-play
// writes from several threads. PostgreSQL runs only when PEELORA_TEST_POSTGRES_URL is set
// (tools/with-postgres.sh); each size gets a schema of its own there, dropped at the end.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <pqxx/pqxx>

#include "server/store/postgres/PostgresStore.hpp"
#include "server/store/sqlite/SqliteStore.hpp"

namespace {

using namespace peelora::server;

constexpr int64_t WEEK = 100;
constexpr int64_t DAY = 700;

struct Seeded {
  std::unique_ptr<Store> store;
  std::filesystem::path file;
  std::string schema;
};

std::string postgresUrl() {
  const char* url = std::getenv("PEELORA_TEST_POSTGRES_URL");
  return url ? url : "";
}

std::map<std::pair<int, int64_t>, Seeded> seeded;

void dropAll() {
  for (auto& [key, s] : seeded) {
    s.store.reset();
    if (!s.file.empty()) std::filesystem::remove_all(s.file.parent_path());
    if (!s.schema.empty()) {
      pqxx::connection connection(postgresUrl());
      pqxx::nontransaction tx(connection);
      tx.exec("DROP SCHEMA " + tx.quote_name(s.schema) + " CASCADE");
    }
  }
  seeded.clear();
}

// One seeded store per (kind, size), made on first use and kept for the whole run.
Store* seededStore(int kind, int64_t players) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  auto key = std::make_pair(kind, players);
  auto it = seeded.find(key);
  if (it != seeded.end()) return it->second.store.get();

  Seeded s;
  std::random_device random;
  std::string tag = std::to_string(random()) + "_" + std::to_string(players);
  if (kind == 0) {
    auto dir = std::filesystem::temp_directory_path() / ("peelora-store-bench-" + tag);
    std::filesystem::create_directories(dir);
    s.file = dir / "bench.db";
    s.store = std::make_unique<SqliteStore>(s.file.string());
  } else {
    if (postgresUrl().empty()) return nullptr;
    s.schema = "peelora_store_bench_" + tag;
    {
      pqxx::connection connection(postgresUrl());
      pqxx::nontransaction tx(connection);
      tx.exec("CREATE SCHEMA " + tx.quote_name(s.schema));
    }
    std::string url = postgresUrl();
    url += (url.find('?') == std::string::npos ? "?" : "&") + std::string("options=-csearch_path%3D") + s.schema;
    s.store = std::make_unique<PostgresStore>(url);
  }
  std::mt19937_64 generator(42);
  std::uniform_int_distribution<int64_t> points(1, 200000);
  for (int64_t first = 0; first < players; first += 20000) {
    std::vector<SeedPlayer> batch;
    for (int64_t i = first; i < std::min(players, first + 20000); ++i) {
      std::string name = "benchplayer" + std::to_string(i);
      batch.push_back({"bench-device-" + std::to_string(i), name, name, WEEK, points(generator), 1000 + i});
    }
    s.store->seedPlayers(batch);
  }
  Store* store = s.store.get();
  seeded.emplace(key, std::move(s));
  // Exit handlers run last-registered first: registered after the first PostgreSQL connection,
  // the clean-up runs while OpenSSL (which libpq uses to log in) is still there.
  static bool registered = false, registeredAfterPostgres = false;
  if (!registered || (kind == 1 && !registeredAfterPostgres)) {
    std::atexit(dropAll);
    registered = true;
    registeredAfterPostgres = registeredAfterPostgres || kind == 1;
  }
  return store;
}

const char* kindName(int kind) { return kind == 0 ? "sqlite" : "postgresql"; }

void BM_WeeklyTop100(benchmark::State& state) {
  Store* store = seededStore(static_cast<int>(state.range(0)), state.range(1));
  if (!store) {
    state.SkipWithError("PEELORA_TEST_POSTGRES_URL is not set");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(store->weeklyTop(WEEK, 100));
  state.SetLabel(kindName(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_WeeklyTop100)
    ->ArgsProduct({{0, 1}, {10000, 100000, 1000000}})
    ->ArgNames({"store", "players"})
    ->Unit(benchmark::kMicrosecond);

// What weeklyTop100 asks of the store for the calling player besides the cached list: the account
// of a random device and its points in the week.
void BM_PlayerLookup(benchmark::State& state) {
  int64_t players = state.range(1);
  Store* store = seededStore(static_cast<int>(state.range(0)), players);
  if (!store) {
    state.SkipWithError("PEELORA_TEST_POSTGRES_URL is not set");
    return;
  }
  std::mt19937_64 generator(7);
  std::uniform_int_distribution<int64_t> player(0, players - 1);
  for (auto _ : state) {
    auto user = store->userByDeviceId("bench-device-" + std::to_string(player(generator)));
    benchmark::DoNotOptimize(store->weeklyPoints(user ? user->id : 0, WEEK));
  }
  state.SetLabel(kindName(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_PlayerLookup)
    ->ArgsProduct({{0, 1}, {10000, 100000, 1000000}})
    ->ArgNames({"store", "players"})
    ->Unit(benchmark::kMicrosecond);

// Each iteration is one durable free-play game of a random player.
void BM_AddFreePlayGame(benchmark::State& state) {
  Store* store = seededStore(static_cast<int>(state.range(0)), 100000);
  if (!store) {
    state.SkipWithError("PEELORA_TEST_POSTGRES_URL is not set");
    return;
  }
  // Account ids of seeded players are 1 .. 100000 in both stores.
  std::mt19937_64 generator(state.thread_index() + 1);
  std::uniform_int_distribution<int64_t> player(1, 100000);
  for (auto _ : state) benchmark::DoNotOptimize(store->addFreePlayGame(player(generator), DAY, WEEK, 50, 10, 5000));
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(kindName(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_AddFreePlayGame)
    ->ArgsProduct({{0, 1}})
    ->ArgNames({"store"})
    ->Threads(1)
    ->Threads(16)
    ->Threads(64)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
