/*
 * Turns stored crash reports into JSON: groups gives a page of reports gathered by kind and
 * message, and report gives a single one in full. A group's latestId is an id that can be passed
 * to report to see an example.
 */
#include "server/console/ConsoleCrashes.hpp"

#include "server/console/ConsoleError.hpp"

namespace peelora::server {

ConsoleJson::Json ConsoleCrashes::groups(const ConsoleQuery& query) {
  const int64_t offset = query.offset();
  const int64_t limit = query.limit();
  StorePage<CrashGroup> page = context_.store.crashGroups(offset, limit);
  ConsoleJson::Json body = ConsoleJson::page(page.total, offset, limit);
  ConsoleJson::Json& groups = body["groups"] = ConsoleJson::Json::array();
  for (const CrashGroup& group : page.items) {
    ConsoleJson::Json entry;
    entry["kind"] = group.kind;
    entry["message"] = group.message;
    entry["count"] = group.count;
    entry["firstSeen"] = group.firstSeenMillis;
    entry["lastSeen"] = group.lastSeenMillis;
    entry["latestId"] = group.latestId;
    groups.push_back(std::move(entry));
  }
  return body;
}

ConsoleJson::Json ConsoleCrashes::report(const std::string& idText) {
  // The id arrives as text from the path. Text that is no integer skips the store and ends in the
  // same 404 as an id that is not found.
  auto id = ConsoleQuery::parseInteger(idText);
  auto report = id ? context_.store.crashReport(*id) : std::nullopt;
  if (!report) throw ConsoleError::notFound("No crash report " + idText + " is kept");
  ConsoleJson::Json body;
  body["id"] = report->id;
  body["kind"] = report->kind;
  body["message"] = report->message;
  body["receivedAt"] = report->receivedAtMillis;
  body["clientTime"] = report->clientTime;
  body["report"] = ConsoleJson::clientObject(report->detailsJson);
  return body;
}

}  // namespace peelora::server
