/*
 * Keeps the data that scenes pass to one another in static members, without a lock. The setters
 * move their argument in and replace the old value whole. A challenge has to be set before its
 * picture or version is asked for.
 */
#include "core/SharedData.hpp"

#include <stdexcept>
#include <string>

namespace peelora {

void SharedData::setChallengeDetails(ChallengePtr dto) { challengeDto = std::move(dto); }

PicturePtr SharedData::getChallengePicture(int32_t number) {
  if (!challengeDto) {
    throw std::out_of_range("No daily challenge is stored; cannot take picture " + std::to_string(number));
  }
  const PictureList& pictures = challengeDto->pictures;
  // The sign is tested before the cast, since a negative number would become a huge size_t. With
  // 10 pictures, 1 to 10 pass and give entries 0 to 9.
  if (number < 1 || static_cast<size_t>(number) > pictures.size()) {
    throw std::out_of_range("Challenge picture " + std::to_string(number) + " is outside 1.." +
                            std::to_string(pictures.size()));
  }
  return pictures[static_cast<size_t>(number) - 1];
}

int64_t SharedData::getChallengeVersion() {
  if (!challengeDto) {
    throw std::logic_error("No daily challenge is stored; it has no version");
  }
  return challengeDto->version;
}

void SharedData::setCurrentUser(UserPtr userDto) { currentUser = std::move(userDto); }

void SharedData::reset() {
  challengeDto.reset();
  lastWeeklyVersion = 0;
  previousTopUsers.reset();
  currentUser.reset();
}

UserPtr SharedData::getCurrentUser() { return currentUser; }

void SharedData::setPreviousTopUsers(int64_t version, UserList users) {
  lastWeeklyVersion = version;
  previousTopUsers = std::move(users);
}

std::optional<UserList> SharedData::getPreviousTopUsers(int64_t version) {
  // The first test keeps version 0 from matching the initial 0 before a list is stored.
  if (!previousTopUsers || version != lastWeeklyVersion) {
    return std::nullopt;
  }
  return previousTopUsers;
}

}  // namespace peelora
