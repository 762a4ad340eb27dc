/*
 * Builds the JSON object of one player from values the caller has already worked out, with the
 * keys in the order they are assigned.
 */
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/domain/FinishedWeeks.hpp"
#include "server/store/StoreRecords.hpp"

namespace peelora::server {

// The user object the game reads. It never carries the device id.
struct UserJson {
  static nlohmann::ordered_json object(const std::string& username, const std::vector<WeekPoints>& weeklyPoints,
                                       int64_t currentWeeklyPoints, FinishedWeeks::LastPlace lastPlace, bool isPremium) {
    // Made an array at once, so that a player without weeks gets [] and not null.
    nlohmann::ordered_json weeks = nlohmann::ordered_json::array();
    // A week 7 with 120 points becomes {"version":7,"points":120}.
    for (const WeekPoints& week : weeklyPoints) weeks.push_back({{"version", week.week}, {"points", week.points}});
    nlohmann::ordered_json json;
    json["username"] = username;
    json["weeklyPoints"] = std::move(weeks);
    json["currentWeeklyPoints"] = currentWeeklyPoints;
    json["lastWeeklyPosition"] = lastPlace.position;
    json["lastWeeklyVersion"] = lastPlace.version;
    json["isPremium"] = isPremium;
    return json;
  }
};

}  // namespace peelora::server
