#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace peelora::server {

// The records a Store takes and gives. Plain data; no record ever reaches a client as it is
// (the functions build their replies), so the store's own keys and device ids stay inside.

struct UserRecord {
  int64_t id = 0;  // the store's key of the account
  std::string deviceId;
  std::string username;
  bool isPremium = false;
  int64_t createdAtMillis = 0;
};

// An account as the caches of a starting server are filled with: its device, and its points in
// one week (0 without).
struct KnownPlayer {
  int64_t id = 0;
  std::string deviceId;
  int64_t weeklyPoints = 0;
};

// What a new name is compared by: its key (see UserNames::key), unique among the names created
// since it was introduced, and its confusable skeleton, which no new name may share with any
// account's.
struct UserNameKeys {
  std::string key;
  std::string skeleton;
};

enum class CreateUserOutcome { CREATED, NAME_TAKEN, DEVICE_HAS_ACCOUNT };

struct CreateUserResult {
  CreateUserOutcome outcome = CreateUserOutcome::CREATED;
  // CREATED: the new account; DEVICE_HAS_ACCOUNT: the device's existing account; NAME_TAKEN: empty.
  std::optional<UserRecord> user;
};

struct SeedPlayer {
  std::string deviceId;
  std::string username;
  std::string usernameKey;
  int64_t week = 0;
  int64_t points = 0;
  int64_t reachedAtMillis = 0;
};

struct RankedPlayer {
  int64_t userId = 0;
  std::string username;
  bool isPremium = false;
  int64_t points = 0;
  int64_t reachedAtMillis = 0;
};

struct WeekPoints {
  int64_t week = 0;
  int64_t points = 0;
  bool operator==(const WeekPoints&) const = default;
};

struct PointsOutcome {
  bool added = false;
  int64_t freePlayCount = 0;  // the day's free-play games, the current one included when it was free play
  int64_t weeklyPoints = 0;   // the player's points in the week after the operation
};

struct OptionRecord {
  std::string name;
  bool correct = false;
  bool operator==(const OptionRecord&) const = default;
};

struct PictureRecord {
  int64_t id = 0;
  std::string category;
  // Address given by the administration tool; empty for bundled pictures.
  std::string url;
  // Bundled pictures: path relative to the catalogue folder (served under /pictures/); empty otherwise.
  std::string imagePath;
  bool shouldBeScaled = false;
  bool allowedFreePlay = false;
  int64_t challengeVersion = -1;
  std::array<OptionRecord, 4> options;
  int width = 0;
  int height = 0;
  bool operator==(const PictureRecord&) const = default;
};

enum class ImportOutcome { ADDED, UPDATED, UNCHANGED };

struct AnalyticsEventRecord {
  std::string name;
  std::string parametersJson;      // JSON object text
  int64_t clientTime = 0;          // as the client sent it
  std::string userId;
  std::string userPropertiesJson;  // JSON object text
  int64_t receivedAtMillis = 0;
};

// One change an operator made to the configuration: a value set (over an old one or none) or
// removed.
struct ConfigChange {
  std::string key;
  std::optional<std::string> oldValue;  // none: the key was not set before
  std::optional<std::string> newValue;  // none: the key was unset
  int64_t changedAtMillis = 0;
};

struct CrashReportRecord {
  int64_t id = 0;
  std::string userId;
  std::string kind;         // "exception" or "log"
  std::string message;
  std::string detailsJson;  // the whole report as the client sent it, JSON object text
  int64_t clientTime = 0;
  int64_t receivedAtMillis = 0;
};

}  // namespace peelora::server
