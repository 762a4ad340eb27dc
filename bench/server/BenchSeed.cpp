// peelora-bench-seed --db URL --players N [--week W] [--data uniform|tied]
// Fills an empty store with N players who all have points in one week (by default the running
// week of the system clock), through Store::seedPlayers in batches: far faster than making the
// accounts over HTTP. Player i has the device id "bench-device-i", which the load scripts use.
// "uniform" spreads the points over 1 .. 200,000; "tied" gives everyone 1,000 points, as in a
// week's first hours, when every write puts its player into the top list.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "server/SystemClock.hpp"
#include "server/domain/Calendar.hpp"
#include "server/store/StoreFactory.hpp"

namespace {

int usage() {
  std::cerr << "usage: peelora-bench-seed --db sqlite:PATH|postgresql://... --players N [--week W] [--data uniform|tied]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace peelora::server;
  std::string db;
  int64_t players = -1;
  SystemClock clock;
  int64_t week = Calendar::week(clock.nowSeconds());
  std::string data = "uniform";
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i];
    std::string value = argv[i + 1];
    try {
      if (key == "--db") db = value;
      else if (key == "--players") players = std::stoll(value);
      else if (key == "--week") week = std::stoll(value);
      else if (key == "--data") data = value;
      else return usage();
    } catch (const std::exception&) {
      return usage();
    }
  }
  if (db.empty() || players < 0 || argc % 2 == 0 || (data != "uniform" && data != "tied")) return usage();
  bool tied = data == "tied";

  try {
    auto started = std::chrono::steady_clock::now();
    std::unique_ptr<Store> store = openStore(db);
    if (store->userCount() != 0) {
      std::cerr << "peelora-bench-seed: the store already has players; seed an empty one\n";
      return 1;
    }
    // Points spread over a wide range with ties, reached at moments across the week, so the
    // ranking's tie-breaks are exercised as in a real week.
    std::mt19937_64 random(20240101);
    std::uniform_int_distribution<int64_t> points(1, 200000);
    int64_t weekStartMillis = Calendar::weekStart(week) * 1000;
    std::uniform_int_distribution<int64_t> reached(weekStartMillis, weekStartMillis + Calendar::WEEK_SECONDS * 1000 - 1);
    constexpr int64_t BATCH = 20000;
    for (int64_t first = 0; first < players; first += BATCH) {
      std::vector<SeedPlayer> batch;
      for (int64_t i = first; i < std::min(players, first + BATCH); ++i) {
        std::string name = "benchplayer" + std::to_string(i);
        int64_t weekly = tied ? 1000 : points(random);
        batch.push_back({"bench-device-" + std::to_string(i), name, name, week, weekly, reached(random)});
      }
      store->seedPlayers(batch);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "seeded " << players << " players (" << data << ") in week " << week << " in " << seconds << " s\n";
  } catch (const std::exception& failure) {
    std::cerr << "peelora-bench-seed: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
