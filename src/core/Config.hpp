#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/RemoteConfigValue.hpp"

namespace peelora {

class RemoteConfigClient;

// The thirteen remote configuration keys with their defaults and typed getters. Every getter
// reads the remote config client at the moment of the call; nothing is copied here. The defaults
// are handed to the installed client before the first use (and again if another client is
// installed later, as tests and the app's wiring do).
class Config {
 public:
  static int32_t challenge_points_goodAnswer();
  static int32_t challenge_points_scratching();
  static int32_t freePlay_points_goodAnswer();
  static int32_t freePlay_points_scratching();
  static int32_t freePlay_nrOfPicsPerGame();
  static std::string finalScore_low();
  static std::string finalScore_lowmid();
  static std::string finalScore_mid();
  static std::string finalScore_midhigh();
  static std::string finalScore_high();
  static std::string finalScore_max();
  static std::string share_link();
  static bool advertisements_on();

  // Fetches with a 30-minute cache expiration and returns at once; the completion (on the
  // fetching thread) activates what came, whether the fetch worked or not.
  static void refreshRemoveValues();

  // The defaults in the order they are handed over.
  static const std::vector<std::pair<std::string, RemoteConfigValue>>& defaults();

 private:
  static inline const std::string propName_challenge_points_goodAnswer = "challenge_points_goodAnswer";
  static inline const std::string propName_challenge_points_scratching = "challenge_points_scratching";
  static inline const std::string propName_freePlay_points_goodAnswer = "freePlay_points_goodAnswer";
  static inline const std::string propName_freePlay_points_scratching = "freePlay_points_scratching";
  static inline const std::string propName_freePlay_nrOfPicsPerGame = "freePlay_nrOfPicsPerGame";
  static inline const std::string propName_finalScore_low = "finalScore_low";
  static inline const std::string propName_finalScore_lowmid = "finalScore_lowmid";
  static inline const std::string propName_finalScore_mid = "finalScore_mid";
  // One letter short of the field's name; the service carries the key in exactly this form.
  static inline const std::string propName_finalScore_midhigh = "finalScore_midhig";
  static inline const std::string propName_finalScore_high = "finalScore_high";
  static inline const std::string propName_finalScore_max = "finalScore_max";
  static inline const std::string propName_share_link = "share_link";
  static inline const std::string propName_advertisements_on = "advertisements_on";

  static RemoteConfigClient& client();
  // The low 32 bits of the value read as a 64-bit integer.
  static int32_t fetchInt(const std::string& propName);
  static std::string fetchString(const std::string& propName);
  static bool fetchBool(const std::string& propName);
  static void checkAndLogFailures();
};

}  // namespace peelora
