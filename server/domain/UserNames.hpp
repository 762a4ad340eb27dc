#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace peelora::server {

// The backend's rules for user names. Lengths count Unicode characters.
class UserNames {
 public:
  static constexpr int MIN_LENGTH = 6;
  static constexpr int MAX_LENGTH = 24;

  // The case-folded form under which names are unique, or nullopt for a name the backend refuses:
  // not UTF-8, shorter than MIN_LENGTH, longer than MAX_LENGTH, with a control character, or with
  // a blank at either end.
  static std::optional<std::string> key(std::string_view name);
};

}  // namespace peelora::server
