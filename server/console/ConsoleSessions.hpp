#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace peelora::server {

// The signed-in console sessions, in memory only: a restart ends them all. A session is known by
// a random id (the cookie) and carries a second random value, the CSRF token, that every write
// must repeat in a header; both come from the system's cryptographic random source.
class ConsoleSessions {
 public:
  static constexpr int64_t LIFETIME_SECONDS = 4 * 3600;
  // Beyond this many open sessions the one that ends first is dropped to make room.
  static constexpr size_t MOST_SESSIONS = 1000;

  struct Session {
    std::string id;
    std::string csrfToken;
    int64_t expiresAtMillis = 0;
    uint64_t secretGeneration = 0;  // of the secret it was granted under
  };

  Session open(int64_t nowMillis, uint64_t secretGeneration);
  // The session while it lasts; an expired one is forgotten.
  std::optional<Session> find(const std::string& id, int64_t nowMillis);
  void close(const std::string& id);

  // Whether a token repeats the session's, in time independent of where they differ.
  static bool tokenMatches(const Session& session, const std::string& token);
  // 32 random bytes in unpadded base64url, 43 characters.
  static std::string randomToken();

 private:
  void dropExpired(int64_t nowMillis);

  std::mutex mutex_;
  std::unordered_map<std::string, Session> sessions_;
};

}  // namespace peelora::server
