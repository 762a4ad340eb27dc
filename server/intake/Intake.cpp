/*
 * Parses a request body, checks it field by field and copies it into records for the store. Both
 * entry points take the same path: parse, then list, then the field helpers for each item. Any
 * failed check throws, which discards the records gathered so far. Error messages carry the item's
 * position, counted from 0.
 */
#include "server/intake/Intake.hpp"

#include <nlohmann/json.hpp>

#include "server/functions/FunctionError.hpp"

namespace peelora::server {

namespace {

using nlohmann::json;

FunctionError bad(const std::string& what) { return FunctionError::invalidArgument(what); }

// Returns a reference into body, so the caller must keep the parsed document alive while it walks
// the list. Exactly maxItems entries are still accepted.
const json& list(const json& body, const std::string& key, size_t maxItems) {
  if (!body.is_object()) throw bad("the body must be a JSON object with \"" + key + "\"");
  auto found = body.find(key);
  if (found == body.end() || !found->is_array()) throw bad("\"" + key + "\" must be a list");
  if (found->size() > maxItems) throw bad("\"" + key + "\" holds more than " + std::to_string(maxItems) + " entries");
  return *found;
}

// The first of the keys that is present.
const json* field(const json& item, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    // A null value counts as absent, so {"parameters": null, "params": {}} falls through to
    // "params".
    if (auto found = item.find(key); found != item.end() && !found->is_null()) return &*found;
  }
  return nullptr;
}

// Errors name the first key even when the value came from a later one. required only rules out a
// missing or null value; an empty string passes. The limit counts bytes, not characters: 50
// two-byte characters use up 100.
std::string text(const json& item, std::initializer_list<const char*> keys, size_t maxBytes, bool required,
                 const std::string& where) {
  const json* value = field(item, keys);
  if (value == nullptr) {
    if (required) throw bad(where + "\"" + *keys.begin() + "\" is missing");
    return {};
  }
  if (!value->is_string()) throw bad(where + "\"" + *keys.begin() + "\" must be a string");
  std::string result = value->get<std::string>();
  if (result.size() > maxBytes) throw bad(where + "\"" + *keys.begin() + "\" is too long");
  return result;
}

std::string object(const json& item, std::initializer_list<const char*> keys, const std::string& where) {
  const json* value = field(item, keys);
  if (value == nullptr) return "{}";
  if (!value->is_object()) throw bad(where + "\"" + *keys.begin() + "\" must be an object");
  // The object is written again without whitespace, and the limit applies to that text rather than
  // to what the client sent. The replace handler substitutes invalid UTF-8, where the default one
  // would throw.
  std::string result = value->dump(-1, ' ', false, json::error_handler_t::replace);
  if (result.size() > Intake::MAX_OBJECT_BYTES) throw bad(where + "\"" + *keys.begin() + "\" is too large");
  return result;
}

int64_t time(const json& item, const std::string& where) {
  const json* value = field(item, {"time", "timestamp"});
  if (value == nullptr) return 0;
  // The JSON type decides, not the value: 1.0 and 1e3 are parsed as floating point and refused.
  if (!value->is_number_integer()) throw bad(where + "\"time\" must be a whole number");
  return value->get<int64_t>();
}

json parse(const std::string& body) {
  // The last argument turns off parse exceptions; a syntax error gives a discarded value instead,
  // which becomes the module's own error below.
  json parsed = json::parse(body, nullptr, false);
  if (parsed.is_discarded()) throw bad("malformed JSON body");
  return parsed;
}

}  // namespace

std::vector<AnalyticsEventRecord> Intake::events(const std::string& body, int64_t nowMillis) {
  json parsed = parse(body);
  std::vector<AnalyticsEventRecord> records;
  size_t index = 0;
  for (const json& item : list(parsed, "events", MAX_EVENTS)) {
    std::string where = "events[" + std::to_string(index++) + "]: ";
    if (!item.is_object()) throw bad(where + "must be an object");
    AnalyticsEventRecord record;
    record.name = text(item, {"name"}, MAX_NAME_BYTES, true, where);
    // text lets an empty string through, so an event without a usable name is stopped here.
    if (record.name.empty()) throw bad(where + "\"name\" must not be empty");
    record.parametersJson = object(item, {"parameters", "params"}, where);
    record.clientTime = time(item, where);
    record.userId = text(item, {"userId"}, MAX_ID_BYTES, false, where);
    record.userPropertiesJson = object(item, {"userProperties"}, where);
    record.receivedAtMillis = nowMillis;
    records.push_back(std::move(record));
  }
  return records;
}

std::vector<CrashReportRecord> Intake::reports(const std::string& body, int64_t nowMillis) {
  json parsed = parse(body);
  std::vector<CrashReportRecord> records;
  size_t index = 0;
  for (const json& item : list(parsed, "reports", MAX_REPORTS)) {
    std::string where = "reports[" + std::to_string(index++) + "]: ";
    if (!item.is_object()) throw bad(where + "must be an object");
    CrashReportRecord record;
    record.userId = text(item, {"userId"}, MAX_ID_BYTES, false, where);
    record.kind = text(item, {"kind", "type"}, MAX_NAME_BYTES, false, where);
    // A missing, null or empty kind ends up here; any other text within the length limit is kept
    // as it came.
    if (record.kind.empty()) record.kind = "exception";
    record.message = text(item, {"message"}, MAX_MESSAGE_BYTES, false, where);
    record.clientTime = time(item, where);
    // The whole item is kept, including fields not read above. The default kind is not written
    // into it, so detailsJson shows what the client sent, apart from formatting.
    record.detailsJson = item.dump(-1, ' ', false, json::error_handler_t::replace);
    if (record.detailsJson.size() > MAX_REPORT_BYTES) throw bad(where + "is too large");
    record.receivedAtMillis = nowMillis;
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace peelora::server
