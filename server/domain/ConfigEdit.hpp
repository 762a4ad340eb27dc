#pragma once

#include <optional>
#include <string>

#include "server/store/Store.hpp"

namespace peelora::server {

// The checks an operator's configuration change passes, from the command line and the console
// alike: the key's type and range (ConfigKeys::check), and the rules that depend on the data.
class ConfigEdit {
 public:
  // A sentence saying why the value is refused; nullopt when it may be set.
  static std::optional<std::string> problem(Store& store, const std::string& key, const std::string& value);
};

}  // namespace peelora::server
