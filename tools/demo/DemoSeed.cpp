// peelora-demo-seed DATA_DIR
// Prepares a game data folder for the demo of a returning player: the embedded backend's database
// (DATA_DIR/backend.sqlite) with a handful of players who played last week and this week, and the
// device id of one of them, who finished last week 4th. `peelora --data-dir DATA_DIR --autoplay N`
// then starts as that player: no name form, and the main menu shows the place in last week's top
// 100 once, as it does for any such player. The folder must not hold a database yet.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "server/SystemClock.hpp"
#include "server/domain/Calendar.hpp"
#include "server/domain/UserNames.hpp"
#include "server/store/StoreFactory.hpp"

namespace {

using namespace peelora::server;

struct Player {
  const char* name;
  int64_t lastWeek;  // points; 0 for none
  int64_t thisWeek;
};

// The returning player is the fourth of last week; the others give the leaderboard its rows, its
// winner and its medals.
constexpr const char* RETURNING_PLAYER = "Demo_Returning";
constexpr Player PLAYERS[] = {
    {"Marta_K", 1840, 620},   {"Zoë Ramírez", 1655, 0},  {"Quokka77", 1502, 410}, {RETURNING_PLAYER, 1390, 0},
    {"Sven.Berg", 1210, 880}, {"LunaLovesCats", 980, 150}, {"Pixel_Pete", 870, 0},  {"Akiko_T", 640, 330},
    {"Rafa2009", 410, 95},    {"Noémie_B", 0, 240},
};

std::string newDeviceId() {
  std::random_device device;
  std::mt19937_64 random(static_cast<uint64_t>(device()) << 32 | device());
  const char* hex = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
    int digit = static_cast<int>(random() % 16);
    if (i == 12) digit = 4;                   // version 4
    if (i == 16) digit = 8 + digit % 4;       // RFC 4122 variant
    id += hex[digit];
  }
  return id;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: peelora-demo-seed DATA_DIR\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const std::filesystem::path database = folder / "backend.sqlite";
  if (std::filesystem::exists(database)) {
    std::cerr << "peelora-demo-seed: " << database.string() << " exists already; give a new folder\n";
    return 1;
  }
  try {
    std::filesystem::create_directories(folder);
    std::unique_ptr<Store> store = openStore("sqlite:" + database.string());
    SystemClock clock;
    const int64_t now = clock.nowSeconds();
    const int64_t week = Calendar::week(now);
    // Last week's points count on its Wednesday; this week's today, so none lie in the future.
    const int64_t lastWeekDay = Calendar::day(Calendar::weekStart(week - 1)) + 2;
    const int64_t today = Calendar::day(now);
    std::string returningDevice;
    int64_t reached = (now - Calendar::WEEK_SECONDS) * 1000;
    for (const Player& player : PLAYERS) {
      const std::string device = newDeviceId();
      const auto key = UserNames::key(player.name);
      if (!key) throw std::runtime_error(std::string("the name is refused: ") + player.name);
      const CreateUserResult made =
          store->createUser(device, player.name, {*key, UserNames::skeleton(player.name)}, reached);
      if (made.outcome != CreateUserOutcome::CREATED || !made.user) throw std::runtime_error("could not create a player");
      if (player.lastWeek > 0) store->addChallengePoints(made.user->id, lastWeekDay, week - 1, player.lastWeek, ++reached);
      if (player.thisWeek > 0) store->addChallengePoints(made.user->id, today, week, player.thisWeek, ++reached);
      if (std::string(player.name) == RETURNING_PLAYER) returningDevice = device;
    }
    std::ofstream(folder / "device-id") << returningDevice << "\n";
    std::cout << "seeded " << std::size(PLAYERS) << " players in " << database.string() << "; this device is "
              << RETURNING_PLAYER << ", 4th last week\n";
  } catch (const std::exception& failure) {
    std::cerr << "peelora-demo-seed: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
