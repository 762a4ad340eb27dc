/*
 * Keeps the sessions in a map by id, with one mutex around every use of it. open adds a session
 * with two fresh random tokens, find hands out a copy while the session lasts, and close removes
 * it. The time comes from the caller, so open and find must be given the same clock. The secret's
 * generation is only stored here; comparing it is left to the caller.
 */
#include "server/console/ConsoleSessions.hpp"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace peelora::server {

ConsoleSessions::Session ConsoleSessions::open(int64_t nowMillis, uint64_t secretGeneration) {
  Session session{randomToken(), randomToken(), nowMillis + LIFETIME_SECONDS * 1000, secretGeneration};
  std::lock_guard lock(mutex_);
  // Expired sessions go first, so a live one is evicted only when the map is still full.
  dropExpired(nowMillis);
  if (sessions_.size() >= MOST_SESSIONS) {
    auto first = std::min_element(sessions_.begin(), sessions_.end(), [](const auto& a, const auto& b) {
      return a.second.expiresAtMillis < b.second.expiresAtMillis;
    });
    sessions_.erase(first);
  }
  sessions_[session.id] = session;
  return session;
}

std::optional<ConsoleSessions::Session> ConsoleSessions::find(const std::string& id, int64_t nowMillis) {
  std::lock_guard lock(mutex_);
  auto found = sessions_.find(id);
  if (found == sessions_.end()) return std::nullopt;
  if (found->second.expiresAtMillis <= nowMillis) {
    sessions_.erase(found);
    return std::nullopt;
  }
  return found->second;
}

void ConsoleSessions::close(const std::string& id) {
  std::lock_guard lock(mutex_);
  sessions_.erase(id);
}

// Takes no lock: the caller must already hold mutex_, which cannot be locked twice by one thread.
void ConsoleSessions::dropExpired(int64_t nowMillis) {
  std::erase_if(sessions_, [nowMillis](const auto& entry) { return entry.second.expiresAtMillis <= nowMillis; });
}

bool ConsoleSessions::tokenMatches(const Session& session, const std::string& token) {
  const std::string& expected = session.csrfToken;
  if (token.size() != expected.size()) return false;
  // Differences are gathered over all characters instead of returning at the first, which would
  // let the time taken show how much of a token was right.
  unsigned char difference = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    difference |= static_cast<unsigned char>(expected[i] ^ token[i]);
  }
  return difference == 0;
}

std::string ConsoleSessions::randomToken() {
  unsigned char bytes[32];
  size_t filled = 0;
  // getrandom may be interrupted by a signal or give fewer bytes than asked, so the loop asks for
  // the rest.
  while (filled < sizeof bytes) {
    ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("the system's random source failed");
    }
    filled += static_cast<size_t>(got);
  }
  static const char* ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string text;
  unsigned bits = 0;
  int count = 0;
  for (unsigned char byte : bytes) {
    bits = (bits << 8) | byte;
    count += 8;
    while (count >= 6) {
      count -= 6;
      text += ALPHABET[(bits >> count) & 0x3F];
    }
  }
  // 32 bytes are 256 bits: 42 characters take 252 of them, and the last 4 are shifted up by 2 to
  // make the 43rd.
  if (count > 0) text += ALPHABET[(bits << (6 - count)) & 0x3F];
  return text;
}

}  // namespace peelora::server
