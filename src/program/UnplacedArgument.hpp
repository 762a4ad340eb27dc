#pragma once

#include <optional>
#include <string>
#include <vector>

namespace peelora::program {

// The first argument that CLI11 could not place (App::remaining() with extras allowed), so that
// both programs name it the same way. After "--" everything is an argument, dash or not.
struct UnplacedArgument {
  std::string text;
  bool option = false;

  static std::optional<UnplacedArgument> first(const std::vector<std::string>& remaining) {
    bool afterMark = false;
    for (const std::string& argument : remaining) {
      if (argument == "--" && !afterMark) {
        afterMark = true;
        continue;
      }
      return UnplacedArgument{argument, !afterMark && argument.size() > 1 && argument[0] == '-'};
    }
    return std::nullopt;
  }

  std::string message() const { return (option ? "unknown option '" : "unexpected argument '") + text + "'"; }
};

}  // namespace peelora::program
