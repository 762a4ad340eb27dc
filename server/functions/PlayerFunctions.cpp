/*
 * Finds or creates a player's account by device id and answers with a JSON object of the player's
 * name, weekly history, current points, last place and premium flag. Both handlers read their
 * arguments, ask the store, pass the device id and user id to context.accounts and let userObject
 * build the object; a creation adds a status to it. An invalid or taken name is answered as a
 * status, while a device that already has an account under another name gets a thrown error.
 */
#include "server/functions/PlayerFunctions.hpp"

#include "server/domain/Calendar.hpp"
#include "server/domain/UserJson.hpp"
#include "server/domain/UserNames.hpp"
#include "server/functions/FunctionError.hpp"

namespace peelora::server {

void PlayerFunctions::registerIn(FunctionRegistry& registry, BackendContext& context) {
  registry.add("getUserByDeviceId", [&context](const Arguments& a) { return getUserByDeviceId(context, a); }, false);
  registry.add("createUser", [&context](const Arguments& a) { return createUser(context, a); }, true);
}

nlohmann::ordered_json PlayerFunctions::userObject(BackendContext& context, const UserRecord& user) {
  // Read once, so that the current week and the last place are worked out for the same moment.
  int64_t now = context.clock.nowSeconds();
  int64_t week = Calendar::week(now);
  std::vector<WeekPoints> history = context.store.weeklyHistory({user.id})[user.id];
  // Stays 0 for a player whose history has no entry for this week.
  int64_t current = 0;
  for (const WeekPoints& points : history) {
    if (points.week == week) current = points.points;
  }
  auto lastPlace = context.finishedWeeks.lastTop100(user.id, history, week, now);
  return UserJson::object(user.username, history, current, lastPlace, user.isPremium);
}

std::string PlayerFunctions::getUserByDeviceId(BackendContext& context, const Arguments& arguments) {
  std::string deviceId = arguments.deviceId("userId");
  auto user = context.store.userByDeviceId(deviceId);
  if (!user) return "null";
  context.accounts.remember(deviceId, user->id);
  return userObject(context, *user).dump();
}

std::string PlayerFunctions::createUser(BackendContext& context, const Arguments& arguments) {
  std::string username = arguments.string("username");
  std::string deviceId = arguments.deviceId("deviceId");
  auto key = UserNames::key(username);
  // A name without a key ends here, before the store is asked to write anything.
  if (!key) return R"({"status":"INVALID"})";
  UserNameKeys name{*key, UserNames::skeleton(username)};
  CreateUserResult result = context.store.createUser(deviceId, username, name, context.clock.nowMillis());
  switch (result.outcome) {
    case CreateUserOutcome::NAME_TAKEN:
      return R"({"status":"USER_ALREADY_EXIST"})";
    case CreateUserOutcome::DEVICE_HAS_ACCOUNT:
      // The same name again is a retry of a creation whose answer was lost: answer it once more.
      if (UserNames::key(result.user->username) != key) {
        throw FunctionError::alreadyExists("this device id already has an account");
      }
      break;
    case CreateUserOutcome::CREATED:
      break;
  }
  // Reached by a new account and by a retry alike, so both get the same reply.
  context.accounts.remember(deviceId, result.user->id);
  nlohmann::ordered_json reply = userObject(context, *result.user);
  reply["status"] = "CREATED";
  return reply.dump();
}

}  // namespace peelora::server
