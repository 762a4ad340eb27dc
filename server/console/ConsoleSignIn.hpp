#pragma once

#include <optional>
#include <string>

#include "server/AdminSecret.hpp"
#include "server/Clock.hpp"
#include "server/console/ConsoleSessions.hpp"
#include "server/console/SignInLimiter.hpp"
#include "server/http/HttpMessage.hpp"

namespace peelora::server {

// /console/api/session: the administration secret exchanged for a session cookie and its CSRF
// token, the state of the session, and signing out. The secret is compared in constant time and
// never kept or written anywhere; wrong secrets are rate-limited. A session ends when the secret
// is replaced by another.
class ConsoleSignIn {
 public:
  static constexpr const char* COOKIE = "peelora_console";
  static constexpr const char* COOKIE_PATH = "/console/api";

  // secureCookie: the server is reached over https, so the cookie is only sent there.
  ConsoleSignIn(const AdminSecret& secret, const Clock& clock, bool secureCookie);

  // Whether a secret is configured; without one the console is closed.
  bool open() const { return secret_.configured(); }
  // The live session that the request's cookie names.
  std::optional<ConsoleSessions::Session> session(const HttpRequest& request);

  HttpResponse state(const HttpRequest& request);
  HttpResponse signIn(const HttpRequest& request);
  HttpResponse signOut(const ConsoleSessions::Session& session);

 private:
  static std::string cookieValue(const std::string& cookieHeader);
  std::string setCookie(const std::string& value, int64_t maxAgeSeconds) const;

  AdminSecret secret_;  // shares the server's, so a secret read again applies here too
  const Clock& clock_;
  bool secureCookie_;
  ConsoleSessions sessions_;
  SignInLimiter limiter_;
};

}  // namespace peelora::server
