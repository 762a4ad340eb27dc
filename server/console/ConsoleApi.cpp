/*
 * Takes a request under the console's prefix through its gates and on to the page that answers it.
 * handle splits the path, deals with the session route, demands a session and, for writes, its
 * CSRF token, and only then calls route, which picks the page by segments and method. Pages report
 * refusals by throwing, and handle turns what they throw into a status. The order of the gates
 * matters, since each relies on what the earlier ones let through.
 */
#include "server/console/ConsoleApi.hpp"

#include "server/Metrics.hpp"
#include "server/ServerLog.hpp"
#include "server/console/ConsoleError.hpp"
#include "server/console/ConsoleQuery.hpp"
#include "server/console/ConsoleReply.hpp"
#include "server/store/StoreError.hpp"

namespace peelora::server {

namespace {

// Expects a path that starts with the prefix, as serves tests. It then returns at least one
// segment, which route relies on when it reads segments[0]. Segments are split but not decoded.
std::vector<std::string> segmentsOf(const std::string& path) {
  std::vector<std::string> segments;
  size_t start = std::string(ConsoleApi::PREFIX).size();
  // The test is <= so that a trailing slash yields a last, empty segment: "config/" becomes
  // "config" and "", which differs from "config" alone.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    segments.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return segments;
}

HttpResponse methodNotAllowed(const char* allowed) {
  HttpResponse response = ConsoleReply::error(405, "This route takes " + std::string(allowed));
  response.headers.emplace_back("Allow", allowed);
  return response;
}

HttpResponse notFound() { return ConsoleReply::error(404, "No such console route"); }

// HEAD is handled like GET throughout, so it needs no CSRF token either.
bool reads(const std::string& method) { return method == "GET" || method == "HEAD"; }

}  // namespace

// The clock is taken from the member context_, as the parameter has been moved from. Members are
// initialised in the order of their declaration, so context_ must stay declared before signIn_ and
// the pages that refer to it.
ConsoleApi::ConsoleApi(ConsoleContext context, const AdminSecret& secret, bool secureCookie)
    : context_(std::move(context)), signIn_(secret, context_.clock, secureCookie) {}

bool ConsoleApi::serves(const std::string& path) { return path.rfind(PREFIX, 0) == 0; }

HttpResponse ConsoleApi::handle(const HttpRequest& request, const std::string& path) {
  try {
    const std::vector<std::string> segments = segmentsOf(path);
    const bool sessionRoute = segments.size() == 1 && segments[0] == "session";
    // Reading the session's state comes before the closed check and the session check, so it is
    // answered to a caller who is not signed in and while the console is closed.
    if (sessionRoute && reads(request.method)) return signIn_.state(request);
    if (!signIn_.open()) return ConsoleReply::closed();
    // Signing in comes before the session and token checks, since a caller has neither yet.
    if (sessionRoute && request.method == "POST") return signIn_.signIn(request);
    // Past this line a session route can only be a DELETE, which is why sessionRoute alone means
    // signing out further down.
    if (sessionRoute && request.method != "DELETE") return methodNotAllowed("GET, POST, DELETE");

    auto session = signIn_.session(request);
    if (!session) return ConsoleReply::error(401, "Sign in first");
    if (!reads(request.method) && !ConsoleSessions::tokenMatches(*session, request.csrfToken)) {
      return ConsoleReply::error(403, "Missing or wrong CSRF token");
    }
    if (sessionRoute) return signIn_.signOut(*session);
    return route(request, segments);
  } catch (const ConsoleError& error) {
    // The specific handlers stand before std::exception, which would otherwise catch a
    // ConsoleError too and answer it with 500.
    return ConsoleReply::error(error.status(), error.what());
  } catch (const StoreError& error) {
    Metrics::storeError();
    // The detail goes to the log only; the operator gets a fixed sentence.
    ServerLog::error(std::string("console: database failure: ") + error.what());
    return ConsoleReply::error(503, "The database is unavailable");
  } catch (const std::exception& error) {
    ServerLog::error(std::string("console: ") + error.what());
    return ConsoleReply::error(500, "Internal error");
  }
}

HttpResponse ConsoleApi::route(const HttpRequest& request, const std::vector<std::string>& segments) {
  const ConsoleQuery query(request.target);
  const std::string& method = request.method;
  const bool get = reads(method);
  auto ok = [](const ConsoleJson::Json& body) { return ConsoleReply::json(200, body); };
  const std::string& first = segments[0];
  const size_t count = segments.size();

  if (count == 1 && first == "overview") return get ? ok(overview_.get()) : methodNotAllowed("GET");
  if (count == 1 && first == "weeks") return get ? ok(weeks_.summary()) : methodNotAllowed("GET");
  if (count == 3 && first == "weeks" && segments[2] == "standings") {
    return get ? ok(weeks_.standings(segments[1], query)) : methodNotAllowed("GET");
  }
  if (count == 1 && first == "players") return get ? ok(players_.search(query)) : methodNotAllowed("GET");
  if (count == 1 && first == "player") return get ? ok(players_.player(query)) : methodNotAllowed("GET");
  if (count == 1 && first == "pictures") {
    if (get) return ok(pictures_.list(query));
    if (method == "POST") return ConsoleReply::json(201, pictures_.add(request.body));
    return methodNotAllowed("GET, POST");
  }
  if (count == 1 && first == "config") return get ? ok(config_.list()) : methodNotAllowed("GET");
  // This has to be matched before the route for a single key below, which would otherwise take
  // "history" for a key.
  if (count == 2 && first == "config" && segments[1] == "history") {
    return get ? ok(config_.history(query)) : methodNotAllowed("GET");
  }
  if (count == 2 && first == "config") {
    // The key is decoded here because segments come undecoded; one that cannot be decoded is
    // answered like an unknown route.
    auto key = ConsoleQuery::decode(segments[1]);
    if (!key) return notFound();
    if (method == "PUT") return ok(config_.set(*key, request.body));
    if (method == "DELETE") return ok(config_.unset(*key));
    return methodNotAllowed("PUT, DELETE");
  }
  if (count == 2 && first == "analytics" && segments[1] == "daily") {
    return get ? ok(analytics_.daily(query)) : methodNotAllowed("GET");
  }
  if (count == 2 && first == "analytics" && segments[1] == "events") {
    return get ? ok(analytics_.events(query)) : methodNotAllowed("GET");
  }
  if (count == 1 && first == "crashes") return get ? ok(crashes_.groups(query)) : methodNotAllowed("GET");
  if (count == 2 && first == "crashes") return get ? ok(crashes_.report(segments[1])) : methodNotAllowed("GET");
  return notFound();
}

}  // namespace peelora::server
