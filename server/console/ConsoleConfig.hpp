#pragma once

#include <string>

#include "server/console/ConsoleContext.hpp"
#include "server/console/ConsoleJson.hpp"
#include "server/console/ConsoleQuery.hpp"

namespace peelora::server {

// The configuration page: the game's keys with their values (GET /console/api/config), a value
// set (PUT /console/api/config/{key}) or removed (DELETE) through the checks of `config set`,
// and the history of changes (GET /console/api/config/history).
class ConsoleConfig {
 public:
  explicit ConsoleConfig(ConsoleContext& context) : context_(context) {}

  ConsoleJson::Json list();
  ConsoleJson::Json set(const std::string& key, const std::string& body);
  ConsoleJson::Json unset(const std::string& key);
  ConsoleJson::Json history(const ConsoleQuery& query);

 private:
  ConsoleContext& context_;
};

}  // namespace peelora::server
