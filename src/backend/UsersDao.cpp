/*
 * Looks up and creates the player's account and fetches the current and previous rankings. Each
 * request goes through the guarded call: the reply becomes a shared, read-only record, and a
 * failed call, an unreadable reply or a throwing callback ends in the caller's error callback.
 */
#include "backend/UsersDao.hpp"

#include "core/RecordSerializer.hpp"

namespace peelora {

namespace {

// Conversion errors pass through to the guard around the result callback, so no caller needs its
// own handler.
template <class Record>
std::shared_ptr<const Record> readRecord(const nlohmann::json& result) {
  return std::make_shared<const Record>(RecordSerializer::fromTree<Record>(result));
}

// Puts the function name between the text and a colon, so the log tells which call failed; the
// guard appends the failure's description.
std::string errorLine(const char* text, const char* function) { return std::string(text) + function + ": "; }

}  // namespace

// The callback must accept a null user: an account that does not exist is a normal result here,
// not an error.
void UsersDao::getUserByDeviceId(const std::string& userId, std::function<void(UserPtr)> callback,
                                 ErrorCallback errorCallback) {
  BackendCall::guarded(
      getUserByDeviceIdFuction, nlohmann::json{{"userId", userId}}, errorLine(USER_ERROR, getUserByDeviceIdFuction),
      [callback = std::move(callback)](const nlohmann::json& result) {
        // No data: the device has no account.
        callback(result.is_null() ? nullptr : readRecord<UserDto>(result));
      },
      std::move(errorCallback));
}

// The device identifier travels as "deviceId" here, whereas the lookup sends its identifier as
// "userId".
void UsersDao::createUserWithUsername(const std::string& deviceId, const std::string& username,
                                      std::function<void(std::shared_ptr<const CreateUserResponse>)> callback,
                                      ErrorCallback errorCallback) {
  BackendCall::guarded(
      createUser, nlohmann::json{{"username", username}, {"deviceId", deviceId}}, errorLine(USER_ERROR, createUser),
      [callback = std::move(callback)](const nlohmann::json& result) {
        // The response is passed on without looking at its content, so the callback has to check
        // what it says.
        callback(readRecord<CreateUserResponse>(result));
      },
      std::move(errorCallback));
}

// Sends this device's own identifier, so the caller supplies none.
void UsersDao::getLeaderbord(std::function<void(std::shared_ptr<const LeaderboardDto>)> callback,
                             ErrorCallback errorCallback) {
  BackendCall::guarded(
      weeklyLeaderboardFunction, nlohmann::json{{"userId", userId()}},
      errorLine(USERS_ERROR, weeklyLeaderboardFunction),
      [callback = std::move(callback)](const nlohmann::json& result) { callback(readRecord<LeaderboardDto>(result)); },
      std::move(errorCallback));
}

// Takes no identifier, so the request carries no data.
void UsersDao::getPreviousTopUsers(std::function<void(std::shared_ptr<const PreviousTopUsersDto>)> callback,
                                   ErrorCallback errorCallback) {
  BackendCall::guarded(
      previousWeekTopUsers, std::nullopt, errorLine(USERS_ERROR, previousWeekTopUsers),
      [callback = std::move(callback)](const nlohmann::json& result) {
        callback(readRecord<PreviousTopUsersDto>(result));
      },
      std::move(errorCallback));
}

std::string UsersDao::userId() { return BackendCall::userId(); }

}  // namespace peelora
