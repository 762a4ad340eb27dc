/*
 * Declares the asynchronous calls that look up or create a player and fetch the running and
 * previous weekly lists. Every call takes one callback for its typed result and an ErrorCallback
 * for failure, so callers carry on from there and not from a return value. All operations are
 * static, so no object has to be made or kept.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "backend/BackendCall.hpp"
#include "core/CreateUserResponse.hpp"
#include "core/LeaderboardDto.hpp"
#include "core/PreviousTopUsersDto.hpp"
#include "core/UserDto.hpp"

namespace peelora {

// Players and weekly lists on the backend. Callbacks run on the thread that completes the call.
class UsersDao {
 public:
  static constexpr const char* weeklyLeaderboardFunction = "weeklyTop100";
  static constexpr const char* previousWeekTopUsers = "previousWeekTopUsers";
  static constexpr const char* getUserByDeviceIdFuction = "getUserByDeviceId";
  static constexpr const char* createUser = "createUser";

  // The callback receives nullptr when the device has no account.
  static void getUserByDeviceId(const std::string& userId, std::function<void(UserPtr)> callback,
                                ErrorCallback errorCallback);
  // Reaching callback does not by itself mean an account was made: the reply's status tells, for
  // example "CREATED" as against "USER_ALREADY_EXIST".
  static void createUserWithUsername(const std::string& deviceId, const std::string& username,
                                     std::function<void(std::shared_ptr<const CreateUserResponse>)> callback,
                                     ErrorCallback errorCallback);
  static void getLeaderbord(std::function<void(std::shared_ptr<const LeaderboardDto>)> callback,
                            ErrorCallback errorCallback);
  static void getPreviousTopUsers(std::function<void(std::shared_ptr<const PreviousTopUsersDto>)> callback,
                                  ErrorCallback errorCallback);
  static std::string userId();

 private:
  static constexpr const char* USERS_ERROR = "Error while getting users from Nimbora function: ";
  static constexpr const char* USER_ERROR = "Error while getting user from Nimbora function: ";
};

}  // namespace peelora
