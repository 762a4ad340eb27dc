#include "server/RequestRouter.hpp"

#include <nlohmann/json.hpp>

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

HttpResponse methodNotAllowed(const char* allowed) {
  HttpResponse response = RequestRouter::errorResponse("INVALID_ARGUMENT", "method not allowed here");
  response.status = 405;
  response.headers.emplace_back("Allow", allowed);
  return response;
}

// Runs work and turns its failures into error answers; the log line names the route and the
// status, never the body.
template <class Work>
HttpResponse guarded(const std::string& what, Work&& work) {
  try {
    return work();
  } catch (const FunctionError& error) {
    return RequestRouter::errorResponse(error.status(), error.what());
  } catch (const StoreError& error) {
    ServerLog::error(what + ": database failure: " + error.what());
    return RequestRouter::errorResponse("UNAVAILABLE", "the database is unavailable");
  } catch (const std::exception& error) {
    ServerLog::error(what + ": " + error.what());
    return RequestRouter::errorResponse("INTERNAL", "internal error");
  }
}

}  // namespace

RequestRouter::RequestRouter(const FunctionRegistry& functions, Store& store, const Clock& clock, WorkerPool& workers,
                             const PictureFiles& pictures)
    : functions_(functions), store_(store), clock_(clock), workers_(workers), pictures_(pictures) {}

HttpResponse RequestRouter::errorResponse(const std::string& status, const std::string& message) {
  nlohmann::ordered_json error;
  error["status"] = status;
  error["message"] = message;
  nlohmann::ordered_json body;
  body["error"] = std::move(error);
  return json(FunctionError::httpStatus(status), body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void RequestRouter::handle(HttpRequest&& request, HttpRespond respond) {
  std::string path = request.target.substr(0, request.target.find('?'));
  bool get = request.method == "GET" || request.method == "HEAD";
  bool post = request.method == "POST";

  if (path == "/healthz") return respond(get ? json(200, R"({"status":"ok"})") : methodNotAllowed("GET"));
  if (path == "/config") return respond(get ? guarded("config", [&] { return config(); }) : methodNotAllowed("GET"));
  if (path == "/analytics" || path == "/crash") {
    if (!post) return respond(methodNotAllowed("POST"));
    workers_.post([this, path, body = std::move(request.body), respond = std::move(respond)] {
      respond(guarded(path, [&] { return intake(path, body); }));
    });
    return;
  }
  const std::string picturesPrefix = "/pictures/";
  if (path.rfind(picturesPrefix, 0) == 0) {
    if (!get) return respond(methodNotAllowed("GET, HEAD"));
    return respond(pictures_.serve(path.substr(picturesPrefix.size()), request.ifNoneMatch, request.method == "HEAD"));
  }
  const std::string regionPrefix = std::string("/") + REGION + "/";
  if (path.rfind(regionPrefix, 0) == 0 && path.find('/', regionPrefix.size()) == std::string::npos) {
    if (!post) return respond(methodNotAllowed("POST"));
    return callFunction(path.substr(regionPrefix.size()), std::move(request), std::move(respond));
  }
  respond(errorResponse("NOT_FOUND", "no such route"));
}

void RequestRouter::callFunction(const std::string& name, HttpRequest&& request, HttpRespond respond) {
  const FunctionRegistry::Entry* entry = functions_.find(name);
  if (entry == nullptr) return respond(errorResponse("NOT_FOUND", "unknown function \"" + name + "\""));
  if (!entry->writes) return respond(runFunction(*entry, name, request.body));
  workers_.post([this, entry, name, body = std::move(request.body), respond = std::move(respond)] {
    respond(runFunction(*entry, name, body));
  });
}

HttpResponse RequestRouter::runFunction(const FunctionRegistry::Entry& entry, const std::string& name,
                                        const std::string& body) {
  return guarded(name, [&] {
    nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_discarded()) throw FunctionError::invalidArgument("malformed JSON body");
    if (!parsed.is_object()) throw FunctionError::invalidArgument("the body must be a JSON object with \"data\"");
    static const nlohmann::json NO_DATA;
    auto data = parsed.find("data");
    Arguments arguments(data == parsed.end() ? NO_DATA : *data);
    std::string result = entry.handler(arguments);
    std::string reply;
    reply.reserve(result.size() + 11);
    reply += R"({"result":)";
    reply += result;
    reply += '}';
    return json(200, std::move(reply));
  });
}

HttpResponse RequestRouter::config() {
  nlohmann::ordered_json values = nlohmann::ordered_json::object();
  for (const auto& [key, value] : store_.configValues()) {
    if (ConfigKeys::find(key) != nullptr) values[key] = value;
  }
  nlohmann::ordered_json body;
  body["values"] = std::move(values);
  return json(200, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

HttpResponse RequestRouter::intake(const std::string& path, const std::string& body) {
  int64_t now = clock_.nowMillis();
  size_t accepted = 0;
  if (path == "/analytics") {
    auto events = Intake::events(body, now);
    store_.addAnalyticsEvents(events, Intake::KEEP_EVENTS);
    accepted = events.size();
  } else {
    auto reports = Intake::reports(body, now);
    store_.addCrashReports(reports, Intake::KEEP_REPORTS);
    accepted = reports.size();
  }
  return json(200, R"({"accepted":)" + std::to_string(accepted) + "}");
}

}  // namespace peelora::server
