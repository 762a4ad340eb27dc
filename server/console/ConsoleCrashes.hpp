#pragma once

#include <string>

#include "server/console/ConsoleContext.hpp"
#include "server/console/ConsoleJson.hpp"
#include "server/console/ConsoleQuery.hpp"

namespace peelora::server {

// The crash reports page: groups by kind and message (GET /console/api/crashes) and one report
// (GET /console/api/crashes/{id}), without the device's id.
class ConsoleCrashes {
 public:
  explicit ConsoleCrashes(ConsoleContext& context) : context_(context) {}

  ConsoleJson::Json groups(const ConsoleQuery& query);
  ConsoleJson::Json report(const std::string& idText);

 private:
  ConsoleContext& context_;
};

}  // namespace peelora::server
