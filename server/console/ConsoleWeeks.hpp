#pragma once

#include <string>

#include "server/console/ConsoleContext.hpp"
#include "server/console/ConsoleJson.hpp"
#include "server/console/ConsoleQuery.hpp"

namespace peelora::server {

// The weeks page: GET /console/api/weeks (the running and the last week, the oldest week) and
// GET /console/api/weeks/{week}/standings (a week's ranking, searchable by name, in pages).
class ConsoleWeeks {
 public:
  explicit ConsoleWeeks(ConsoleContext& context) : context_(context) {}

  ConsoleJson::Json summary();
  ConsoleJson::Json standings(const std::string& weekText, const ConsoleQuery& query);

 private:
  ConsoleContext& context_;
};

}  // namespace peelora::server
