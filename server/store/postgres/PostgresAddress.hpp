#pragma once

#include <cstddef>
#include <string>

namespace peelora::server {

// A --db value of the form postgresql://[user[:password]@]host[:port]/database[?key=value&...].
// The query may hold libpq's own connection keys and one of ours, "pool_size" (the most
// connections this process opens for its operations, default DEFAULT_POOL_SIZE; the lookups of
// players' points keep one more of their own), which is taken out before the address reaches libpq.
class PostgresAddress {
 public:
  // Three processes with the default (33 connections each) stay within PostgreSQL's default
  // max_connections of 100.
  static constexpr std::size_t DEFAULT_POOL_SIZE = 32;
  static constexpr std::size_t MAX_POOL_SIZE = 256;

  // Throws StoreError for an address that is not postgresql:// or postgres://, or a bad pool_size.
  explicit PostgresAddress(const std::string& url);

  // What libpq connects with.
  const std::string& connectionString() const { return connection_; }
  // The address with the password left out (of the user part and of a "password" key), for logs.
  const std::string& redacted() const { return redacted_; }
  std::size_t poolSize() const { return poolSize_; }

 private:
  std::string connection_;
  std::string redacted_;
  std::size_t poolSize_ = DEFAULT_POOL_SIZE;
};

}  // namespace peelora::server
