#pragma once

#include <string>

namespace peelora::server {

// The name keys that start with a prefix, as a range of keys compared byte by byte (both stores
// keep name keys in byte order), so that an index finds them: from the prefix itself up to the
// prefix followed by the last code point, U+10FFFF. Only a key with that noncharacter right after
// the prefix and more behind it would fall outside.
struct NameKeyRange {
  explicit NameKeyRange(const std::string& prefix) : from(prefix), to(prefix + "\xF4\x8F\xBF\xBF") {}
  std::string from;
  std::string to;  // inclusive
};

}  // namespace peelora::server
