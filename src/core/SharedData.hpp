#pragma once

#include <cstdint>
#include <optional>

#include "core/ChallengeDto.hpp"
#include "core/PictureDto.hpp"
#include "core/UserDto.hpp"

namespace peelora {

// What several scenes share and what must outlive a scene change: the day's challenge, the
// player's account record and the previous week's winners. Never cleared during a run.
class SharedData {
 public:
  // The picture on the scratch card, width x height in pixels.
  static constexpr int32_t IMAGE_WIDTH = 550;
  static constexpr int32_t IMAGE_HEIGHT = 600;

  // Runs on the thread that completed the daily challenge call, before the caller queues the
  // scene change; everything else here runs on the main thread.
  static void setChallengeDetails(ChallengePtr dto);
  // Entry number - 1 of the challenge's pictures (number counts from 1). Throws std::out_of_range
  // when no challenge is stored or the number is outside 1..count: a programming error.
  static PicturePtr getChallengePicture(int32_t number);
  // Throws std::logic_error when no challenge is stored.
  static int64_t getChallengeVersion();

  static void setCurrentUser(UserPtr userDto);
  static UserPtr getCurrentUser();

  static void setPreviousTopUsers(int64_t lastWeeklyVersion, UserList previousTopUsers);
  // The stored list when the version matches the stored one, otherwise std::nullopt.
  static std::optional<UserList> getPreviousTopUsers(int64_t lastWeeklyVersion);

  // Forgets everything, as at the start of a run (for tests).
  static void reset();

 private:
  static inline ChallengePtr challengeDto;
  static inline int64_t lastWeeklyVersion = 0;
  static inline std::optional<UserList> previousTopUsers;
  static inline UserPtr currentUser;
};

}  // namespace peelora
