/*
 * Declares the stateless handlers for player accounts, which work only on the context and
 * arguments passed in.
 */
#pragma once

#include <nlohmann/json.hpp>

#include "server/functions/BackendContext.hpp"
#include "server/functions/FunctionRegistry.hpp"

namespace peelora::server {

// "getUserByDeviceId" and "createUser".
class PlayerFunctions {
 public:
  // The registered handlers keep a reference to context, so it must outlive them.
  static void registerIn(FunctionRegistry& registry, BackendContext& context);

 private:
  static std::string getUserByDeviceId(BackendContext& context, const Arguments& arguments);
  static std::string createUser(BackendContext& context, const Arguments& arguments);
  static nlohmann::ordered_json userObject(BackendContext& context, const UserRecord& user);
};

}  // namespace peelora::server
