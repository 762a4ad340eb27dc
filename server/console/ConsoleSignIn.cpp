/*
 * Handles signing in, the session's state and signing out, over one ConsoleSessions and one
 * SignInLimiter. signIn passes a request through the limiter, the check of the body and the check
 * of the secret, and only then opens a session, whose id leaves in the cookie and whose CSRF token
 * leaves in the body. Later requests are recognised by session, which looks up the cookie's id and
 * compares the secret's generation. signOut expects a session that the caller has already found.
 */
#include "server/console/ConsoleSignIn.hpp"

#include "server/console/ConsoleReply.hpp"

namespace peelora::server {

namespace {

ConsoleJson::Json signedIn(const ConsoleSessions::Session& session) {
  ConsoleJson::Json body;
  body["open"] = true;
  body["signedIn"] = true;
  body["csrfToken"] = session.csrfToken;
  body["expiresAt"] = session.expiresAtMillis;
  return body;
}

ConsoleJson::Json signedOut() {
  ConsoleJson::Json body;
  body["open"] = true;
  body["signedIn"] = false;
  return body;
}

}  // namespace

ConsoleSignIn::ConsoleSignIn(const AdminSecret& secret, const Clock& clock, bool secureCookie)
    : secret_(secret), clock_(clock), secureCookie_(secureCookie) {}

// Walks the parts between semicolons, skipping leading spaces, and returns the value of the first
// cookie with this name, or an empty text. The '=' belongs to the compared name, so a longer name
// that merely starts with COOKIE does not match.
std::string ConsoleSignIn::cookieValue(const std::string& cookieHeader) {
  const std::string name = std::string(COOKIE) + "=";
  size_t start = 0;
  while (start < cookieHeader.size()) {
    size_t end = cookieHeader.find(';', start);
    if (end == std::string::npos) end = cookieHeader.size();
    size_t first = cookieHeader.find_first_not_of(' ', start);
    if (first != std::string::npos && first < end && cookieHeader.compare(first, name.size(), name) == 0) {
      return cookieHeader.substr(first + name.size(), end - first - name.size());
    }
    start = end + 1;
  }
  return {};
}

std::string ConsoleSignIn::setCookie(const std::string& value, int64_t maxAgeSeconds) const {
  return std::string(COOKIE) + "=" + value + "; Path=" + COOKIE_PATH + "; Max-Age=" + std::to_string(maxAgeSeconds) +
         "; HttpOnly; SameSite=Strict" + (secureCookie_ ? "; Secure" : "");
}

std::optional<ConsoleSessions::Session> ConsoleSignIn::session(const HttpRequest& request) {
  const std::string id = cookieValue(request.cookie);
  if (id.empty()) return std::nullopt;
  auto found = sessions_.find(id, clock_.nowMillis());
  // A secret replaced (it leaked, say) ends the sessions granted under the old one.
  if (found && found->secretGeneration != secret_.generation()) {
    sessions_.close(id);
    return std::nullopt;
  }
  return found;
}

HttpResponse ConsoleSignIn::state(const HttpRequest& request) {
  if (!open()) {
    ConsoleJson::Json body;
    body["open"] = false;
    body["signedIn"] = false;
    body["error"] = ConsoleReply::CLOSED;
    // Being closed or signed out is an answer here and not an error, so the status is 200 in each
    // case.
    return ConsoleReply::json(200, body);
  }
  auto live = session(request);
  return ConsoleReply::json(200, live ? signedIn(*live) : signedOut());
}

HttpResponse ConsoleSignIn::signIn(const HttpRequest& request) {
  const int64_t now = clock_.nowMillis();
  if (const int64_t wait = limiter_.refusedFor(request.peerAddress, now); wait > 0) {
    // Rounded up, so that a client waiting this long is not early: 1 ms gives 1 second, 1001 ms
    // gives 2.
    const int64_t seconds = (wait + 999) / 1000;
    HttpResponse refused = ConsoleReply::error(
        429, "Too many wrong secrets; try again in " + std::to_string(seconds) + " seconds");
    refused.headers.emplace_back("Retry-After", std::to_string(seconds));
    return refused;
  }
  // With exceptions turned off a malformed body becomes a discarded value, which is no object and
  // so gets the 400. Such a request does not count as a wrong secret.
  ConsoleJson::Json body = ConsoleJson::Json::parse(request.body, nullptr, false);
  if (!body.is_object() || !body.contains("secret") || !body["secret"].is_string()) {
    return ConsoleReply::error(400, "The body must be {\"secret\": \"...\"}");
  }
  if (!secret_.matches(body["secret"].get_ref<const std::string&>())) {
    limiter_.noteWrongSecret(request.peerAddress, now);
    return ConsoleReply::error(401, "Wrong secret");
  }
  // Signing in again ends the session the browser already had, which would otherwise stay valid
  // until it expired.
  if (auto former = session(request)) sessions_.close(former->id);
  ConsoleSessions::Session fresh = sessions_.open(now, secret_.generation());
  HttpResponse response = ConsoleReply::json(200, signedIn(fresh));
  response.headers.emplace_back("Set-Cookie", setCookie(fresh.id, ConsoleSessions::LIFETIME_SECONDS));
  return response;
}

HttpResponse ConsoleSignIn::signOut(const ConsoleSessions::Session& session) {
  sessions_.close(session.id);
  HttpResponse response = ConsoleReply::json(200, signedOut());
  // Max-Age=0 makes the browser drop the cookie. It must carry the same name and path as the one
  // set at sign-in, so both are made by setCookie.
  response.headers.emplace_back("Set-Cookie", setCookie("", 0));
  return response;
}

}  // namespace peelora::server
