#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/store/StoreRecords.hpp"

namespace peelora::server {

// The records behind the operator console's pages. Like the other store records they carry the
// store's own keys, and none of them a device id: what a console page may show is all there is.

// One page of a longer list, with the length of the whole list under the same filter.
template <class Item>
struct StorePage {
  int64_t total = 0;
  std::vector<Item> items;
};

// What happened on one day.
struct DayActivity {
  int64_t freePlayGames = 0;        // free-play games finished, counted or not
  int64_t challengesCompleted = 0;  // daily challenges finished (one per player at most)
  int64_t newPlayers = 0;           // accounts created
  bool operator==(const DayActivity&) const = default;
};

// A player's place in a week's ranking, from 1.
struct PlacedPlayer {
  int64_t place = 0;
  RankedPlayer player;
};

struct PlayerSummary {
  int64_t id = 0;  // the store's key of the account
  std::string username;
  bool isPremium = false;
  int64_t createdAtMillis = 0;
};

// One day on which a player finished a game.
struct PlayerDay {
  int64_t day = 0;
  int64_t freePlayGames = 0;
  bool challengeCompleted = false;
  bool operator==(const PlayerDay&) const = default;
};

// The kept "guess" events of one picture address.
struct GuessTotals {
  std::string pictureUrl;
  int64_t guesses = 0;
  int64_t correct = 0;       // "correct_answer_chosen" was "True"
  int64_t withReveal = 0;    // guesses with a "picture_reveal" from 0 to 1
  double revealSum = 0;      // the sum of those "picture_reveal" values
};

struct EventDayCount {
  std::string name;
  int64_t day = 0;  // by the time the server received the events
  int64_t count = 0;
};

// A kept analytics event as the console shows it: without the device's id.
struct KeptEvent {
  int64_t id = 0;
  std::string name;
  std::string parametersJson;
  std::string userPropertiesJson;
  int64_t clientTime = 0;
  int64_t receivedAtMillis = 0;
};

// Crash reports of one kind and message.
struct CrashGroup {
  std::string kind;
  std::string message;
  int64_t count = 0;
  int64_t firstSeenMillis = 0;
  int64_t lastSeenMillis = 0;
  int64_t latestId = 0;
};

}  // namespace peelora::server
