#pragma once

#include "server/functions/BackendContext.hpp"
#include "server/functions/FunctionRegistry.hpp"

namespace peelora::server {

// "addPointsToUser" and "getDbMetadata".
class PointsFunctions {
 public:
  static void registerIn(FunctionRegistry& registry, BackendContext& context);

  // The most a game of the source can give with the configuration in force ("FREE-PLAY" or "DAILY-CHALLENGE").
  static int64_t maximumPoints(const std::map<std::string, std::string>& config, bool freePlay);

 private:
  static void addPointsToUser(BackendContext& context, const Arguments& arguments, FunctionRegistry::Reply reply);
  static std::string getDbMetadata(BackendContext& context);
};

}  // namespace peelora::server
