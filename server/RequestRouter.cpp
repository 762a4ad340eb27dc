/*
 * Answers requests by path: light ones on the calling thread, intake, the console API and writing
 * functions on the worker pool. handle() wraps the respond callback so that status and duration
 * are recorded whenever and wherever the answer comes. dispatch() tries the routes in order, and
 * each branch either responds or passes the callback on. Function calls go through guarded(),
 * which turns exceptions into error answers. The path tests in routeName() and dispatch() have to
 * stay in step, or requests are counted under the wrong name.
 */
#include "server/RequestRouter.hpp"

#include <atomic>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "server/Metrics.hpp"
#include "server/ServerLog.hpp"
#include "server/domain/ConfigKeys.hpp"
#include "server/functions/FunctionError.hpp"
#include "server/intake/Intake.hpp"
#include "server/store/StoreError.hpp"

namespace peelora::server {

namespace {

HttpResponse json(int status, std::string body) {
  HttpResponse response;
  response.status = status;
  response.body = std::move(body);
  return response;
}

HttpResponse movedTo(const char* location) {
  HttpResponse moved;
  moved.status = 301;
  moved.contentType = "text/plain; charset=utf-8";
  moved.headers = {{"Location", location}};
  return moved;
}

// The console's pages: /console/ and below, except its APIs.
bool isConsolePage(const std::string& path) {
  // rfind(prefix, 0) == 0 means "starts with". The slash in the prefix matters: "/consoles" is no
  // console page.
  return path == "/console" || (path.rfind("/console/", 0) == 0 && path.rfind("/console/api/", 0) != 0);
}

HttpResponse methodNotAllowed(const char* allowed) {
  HttpResponse response = RequestRouter::errorResponse("INVALID_ARGUMENT", "method not allowed here");
  // Overrides the HTTP status that errorResponse() derived from INVALID_ARGUMENT; the body keeps
  // that name.
  response.status = 405;
  response.headers.emplace_back("Allow", allowed);
  return response;
}

// Runs work and turns its failures into error answers; the log line names the route and the
// status, never the body.
template <class Work>
HttpResponse guarded(const std::string& what, Work&& work) {
  // The first matching handler wins, so the specific types stand before std::exception. Only a
  // FunctionError's own message reaches the client; for the others the detail goes to the log and
  // the client gets a fixed text.
  try {
    return work();
  } catch (const FunctionError& error) {
    return RequestRouter::errorResponse(error.status(), error.what());
  } catch (const StoreError& error) {
    Metrics::storeError();
    ServerLog::error(what + ": database failure: " + error.what());
    return RequestRouter::errorResponse("UNAVAILABLE", "the database is unavailable");
  } catch (const std::exception& error) {
    ServerLog::error(what + ": " + error.what());
    return RequestRouter::errorResponse("INTERNAL", "internal error");
  }
}

}  // namespace

RequestRouter::RequestRouter(const FunctionRegistry& functions, Store& store, const Clock& clock, WorkerPool& workers,
                             const PictureFiles& pictures, const WebFiles& web, const ConsolePages& consolePages,
                             ConsoleApi& console,
                             std::string region)
    : functions_(functions),
      store_(store),
      clock_(clock),
      workers_(workers),
      pictures_(pictures),
      web_(web),
      consolePages_(consolePages),
      console_(console),
      regionPrefix_("/" + region + "/") {}

HttpResponse RequestRouter::errorResponse(const std::string& status, const std::string& message) {
  nlohmann::ordered_json error;
  error["status"] = status;
  error["message"] = message;
  nlohmann::ordered_json body;
  body["error"] = std::move(error);
  // The message may quote the client's bytes, such as an unknown function's name. With the replace
  // handler, invalid UTF-8 becomes U+FFFD; the default one would make dump() throw.
  return json(FunctionError::httpStatus(status), body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void RequestRouter::handle(HttpRequest&& request, HttpRespond respond) {
  const auto started = std::chrono::steady_clock::now();
  // Without a '?' find() returns npos and substr() takes the whole target.
  std::string path = request.target.substr(0, request.target.find('?'));
  // Method and route are taken before the request is moved into dispatch(), because the wrapped
  // callback needs them later, possibly after this call has returned.
  std::string method = request.method;
  std::string route = routeName(path);
  dispatch(path, std::move(request),
           [started, method = std::move(method), route = std::move(route), respond = std::move(respond)](
               HttpResponse&& response) {
             const double seconds =
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
             Metrics::request(route, response.status, seconds);
             ServerLog::access(method, route, response.status, seconds * 1000);
             respond(std::move(response));
           });
}

std::string RequestRouter::routeName(const std::string& path) const {
  for (const char* fixed : {"/healthz", "/readyz", "/metrics", "/config", "/analytics", "/crash"}) {
    if (path == fixed) return fixed;
  }
  if (ConsoleApi::serves(path)) return "/console/api";
  if (path.rfind("/pictures/", 0) == 0) return "/pictures";
  if (web_.enabled() && (path == "/play" || path.rfind("/play/", 0) == 0)) return "/play";
  if (consolePages_.enabled() && isConsolePage(path)) return "/console";
  if (path.rfind(regionPrefix_, 0) == 0) {
    // An unregistered name is folded into one label, e.g. "/us-east4/unknown", so clients cannot
    // add metric series by inventing names.
    return functions_.find(path.substr(regionPrefix_.size())) != nullptr ? path : regionPrefix_ + "unknown";
  }
  return "unknown";
}

HttpResponse RequestRouter::ready() {
  try {
    // Called only to see whether the database answers; the values are dropped, and a
    // std::exception means not ready.
    store_.configValues();
    return json(200, R"({"status":"ready"})");
  } catch (const std::exception& error) {
    Metrics::storeError();
    ServerLog::warning(std::string("not ready: the database is unreachable: ") + error.what());
    return json(503, R"({"status":"unavailable"})");
  }
}

void RequestRouter::dispatch(const std::string& path, HttpRequest&& request, HttpRespond respond) {
  // HEAD passes wherever GET does; the file routes are also told which of the two it was.
  bool get = request.method == "GET" || request.method == "HEAD";
  bool post = request.method == "POST";

  if (path == "/healthz") return respond(get ? json(200, R"({"status":"ok"})") : methodNotAllowed("GET"));
  if (path == "/readyz") return respond(get ? ready() : methodNotAllowed("GET"));
  if (path == "/metrics") {
    if (!get) return respond(methodNotAllowed("GET"));
    HttpResponse metrics = json(200, Metrics::render());
    metrics.contentType = "text/plain; version=0.0.4; charset=utf-8";
    return respond(std::move(metrics));
  }
  if (path == "/config") return respond(get ? guarded("config", [&] { return config(); }) : methodNotAllowed("GET"));
  if (path == "/analytics" || path == "/crash") {
    if (!post) return respond(methodNotAllowed("POST"));
    // The job can outlive this call, so it copies path, which is a reference to handle()'s local,
    // and takes over the body and the callback.
    workers_.post([this, path, body = std::move(request.body), respond = std::move(respond)] {
      respond(guarded(path, [&] { return intake(path, body); }));
    });
    return;
  }
  if (ConsoleApi::serves(path)) {
    // Its aggregates may take a while: off the connection's thread.
    workers_.post([this, path, request = std::move(request), respond = std::move(respond)] {
      respond(console_.handle(request, path));
    });
    return;
  }
  const std::string picturesPrefix = "/pictures/";
  if (path.rfind(picturesPrefix, 0) == 0) {
    if (!get) return respond(methodNotAllowed("GET, HEAD"));
    return respond(pictures_.serve(path.substr(picturesPrefix.size()), request.ifNoneMatch, request.method == "HEAD"));
  }
  if (web_.enabled() && (path == "/play" || path.rfind("/play/", 0) == 0)) {
    if (!get) return respond(methodNotAllowed("GET, HEAD"));
    // With the trailing slash, relative links in the page resolve below /play/ and not at the
    // root.
    if (path == "/play") return respond(movedTo("/play/"));
    // Drops the six characters of "/play/": "/play/a.js" is served as "a.js". The 9 used for
    // "/console/" below works the same way.
    return respond(web_.serve(path.substr(6), request.ifNoneMatch, request.acceptEncoding, request.method == "HEAD"));
  }
  if (consolePages_.enabled() && isConsolePage(path)) {
    if (!get) return respond(methodNotAllowed("GET, HEAD"));
    if (path == "/console") return respond(movedTo("/console/"));
    return respond(
        consolePages_.serve(path.substr(9), request.ifNoneMatch, request.acceptEncoding, request.method == "HEAD"));
  }
  // A further slash rules out a function call: "/us-east4/a/b" falls through to NOT_FOUND.
  if (path.rfind(regionPrefix_, 0) == 0 && path.find('/', regionPrefix_.size()) == std::string::npos) {
    if (!post) return respond(methodNotAllowed("POST"));
    return callFunction(path.substr(regionPrefix_.size()), std::move(request), std::move(respond));
  }
  respond(errorResponse("NOT_FOUND", "no such route"));
}

void RequestRouter::callFunction(const std::string& name, HttpRequest&& request, HttpRespond respond) {
  // The worker job below keeps this pointer, so the registry's entries must stay in place until
  // queued work is done.
  const FunctionRegistry::Entry* entry = functions_.find(name);
  if (entry == nullptr) return respond(errorResponse("NOT_FOUND", "unknown function \"" + name + "\""));
  if (entry->later) return callLater(*entry, name, request, std::move(respond));
  // Functions that do not write run right here; writing ones go to the pool. The test for later
  // comes first, so such an entry's writes flag plays no part.
  if (!entry->writes) return respond(runFunction(*entry, name, request.body));
  workers_.post([this, entry, name, body = std::move(request.body), respond = std::move(respond)] {
    respond(runFunction(*entry, name, body));
  });
}

void RequestRouter::withArguments(const std::string& body, const std::function<void(const Arguments&)>& use) {
  // The Arguments object is a temporary that dies when use returns; a handler that answers later
  // must copy what it still needs.
  use(Arguments::fromBody(body));
}

HttpResponse RequestRouter::resultResponse(FunctionResult result) {
  // The JSON is whole only when body, sharedBody and bodyEnd are sent in that order: the first
  // opens the object and the last closes it. The shared part is handed on without being joined
  // into the text.
  HttpResponse reply = json(200, R"({"result":)" + result.text);
  reply.sharedBody = std::move(result.shared);
  reply.bodyEnd = std::move(result.tail);
  reply.bodyEnd += '}';
  return reply;
}

HttpResponse RequestRouter::runFunction(const FunctionRegistry::Entry& entry, const std::string& name,
                                        const std::string& body) {
  // Parsing, the handler and the building of the reply all run inside guarded(), so a malformed
  // body is answered like a failure of the function itself.
  return guarded(name, [&] {
    FunctionResult result;
    withArguments(body, [&](const Arguments& arguments) { result = entry.handler(arguments); });
    return resultResponse(std::move(result));
  });
}

void RequestRouter::callLater(const FunctionRegistry::Entry& entry, const std::string& name,
                              const HttpRequest& request, HttpRespond respond) {
  // Tells the two outcomes of guarded() apart: it stays false when parsing or the handler throws,
  // and the error is then answered at the end. Otherwise the returned response is an empty
  // placeholder that is dropped. A handler that throws must not have replied already, or respond
  // would be called twice.
  bool handedOver = false;
  // A reply made before the handler returns, on its thread, is answered right there.
  auto handling = std::make_shared<std::atomic<bool>>(true);
  HttpResponse refused = guarded(name, [&] {
    withArguments(request.body, [&](const Arguments& arguments) {
      // Called once: what it holds moves on to the answer.
      entry.later(arguments, [name, respond, onConnection = request.onConnection, handling,
                              thread = std::this_thread::get_id()](std::function<FunctionResult()> result) mutable {
        auto answer = [name = std::move(name), respond = std::move(respond), result = std::move(result)] {
          // result is a function, not a value: it runs when the answer is made, and what it throws
          // becomes an error answer too.
          respond(guarded(name, [&] { return resultResponse(result()); }));
        };
        // Answers directly without an onConnection, or while the handler is still running on this
        // same thread. Both tests are needed: the flag alone would match another thread replying
        // early, the thread id alone a reply made here after the handler returned. Everything else
        // is passed to onConnection.
        if (!onConnection || (handling->load() && std::this_thread::get_id() == thread)) return answer();
        onConnection(std::move(answer));
      });
    });
    handedOver = true;
    return HttpResponse{};
  });
  // From here on a reply counts as late. The flag is shared, not a local, because the reply may
  // come after this frame is gone.
  handling->store(false);
  if (!handedOver) respond(std::move(refused));
}

HttpResponse RequestRouter::config() {
  // Starts as an object because a default json value is null; with nothing to list the answer is
  // {"values":{}}.
  nlohmann::ordered_json values = nlohmann::ordered_json::object();
  for (const auto& [key, value] : store_.configValues()) {
    // Stored keys that ConfigKeys does not know are left out of the public answer.
    if (ConfigKeys::find(key) != nullptr) values[key] = value;
  }
  nlohmann::ordered_json body;
  body["values"] = std::move(values);
  return json(200, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

HttpResponse RequestRouter::intake(const std::string& path, const std::string& body) {
  // Read once, so all entries of one body get the same time.
  int64_t now = clock_.nowMillis();
  size_t accepted = 0;
  if (path == "/analytics") {
    auto events = Intake::events(body, now);
    store_.addAnalyticsEvents(events, Intake::KEEP_EVENTS);
    // Counts the entries Intake returned, and only after the store call; if that throws, the
    // client gets an error and no count.
    accepted = events.size();
  } else {
    auto reports = Intake::reports(body, now);
    store_.addCrashReports(reports, Intake::KEEP_REPORTS);
    accepted = reports.size();
  }
  return json(200, R"({"accepted":)" + std::to_string(accepted) + "}");
}

}  // namespace peelora::server
