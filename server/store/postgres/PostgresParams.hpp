#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace peelora::server {

// Values handed to PostgreSQL as statement parameters, never spliced into SQL. libpq ends a text
// parameter at its first zero byte, which would store a shortened value without a word, so such
// text is refused here. Lists travel as one array parameter in PostgreSQL's array text form
// (used with unnest or = ANY), so a whole batch is one statement.
class PostgresParams {
 public:
  // Returns the text unchanged; throws StoreError when it holds a zero byte.
  static const std::string& text(const std::string& value);
  // "{1,2,3}" for a bigint[] parameter.
  static std::string bigintArray(const std::vector<int64_t>& values);
  // "{t,f}" for a boolean[] parameter.
  static std::string booleanArray(const std::vector<bool>& values);
  // {"a","b \"c\""} for a text[] parameter: every element quoted, quotes and backslashes escaped.
  static std::string textArray(const std::vector<std::string>& values);
};

}  // namespace peelora::server
