/*
 * Shows and changes the game's configuration values for the console. list joins the known keys
 * with the stored values, set and unset change one key, and history pages through the recorded
 * changes. Both writes first require a known key, and set also runs ConfigEdit's check, so a
 * refused request throws before the store is changed.
 */
#include "server/console/ConsoleConfig.hpp"

#include <limits>

#include "server/console/ConsoleError.hpp"
#include "server/domain/ConfigEdit.hpp"
#include "server/domain/ConfigKeys.hpp"

namespace peelora::server {

namespace {

const char* typeName(ConfigKeys::Type type) {
  switch (type) {
    case ConfigKeys::Type::INTEGER:
      return "integer";
    case ConfigKeys::Type::TEXT:
      return "text";
    case ConfigKeys::Type::BOOLEAN:
      return "boolean";
    case ConfigKeys::Type::LINK:
      return "link";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new type is not handled.
  return "text";
}

// Throws a 404 for an unknown key; set and unset call it before they do anything else.
void requireKey(const std::string& key) {
  if (ConfigKeys::find(key) == nullptr) throw ConsoleError::notFound("Unknown configuration key \"" + key + "\"");
}

ConsoleJson::Json optionalText(const std::optional<std::string>& text) {
  return text ? ConsoleJson::Json(*text) : ConsoleJson::Json(nullptr);
}

}  // namespace

ConsoleJson::Json ConsoleConfig::list() {
  const auto values = context_.store.configValues();
  ConsoleJson::Json keys = ConsoleJson::Json::array();
  for (const ConfigKeys::Key& key : ConfigKeys::all()) {
    ConsoleJson::Json entry;
    entry["key"] = key.name;
    entry["type"] = typeName(key.type);
    // An empty default is the game's own (the share link).
    entry["default"] = key.defaultValue.empty() ? ConsoleJson::Json(nullptr) : ConsoleJson::Json(key.defaultValue);
    if (key.type == ConfigKeys::Type::INTEGER) {
      entry["minimum"] = key.minimum;
      entry["maximum"] = key.maximum;
    }
    entry["description"] = ConfigKeys::describe(key);
    auto found = values.find(key.name);
    // A key without a stored value gets null and not its default, so a page can tell "not set"
    // from a value that equals the default.
    entry["value"] = found == values.end() ? ConsoleJson::Json(nullptr) : ConsoleJson::Json(found->second);
    keys.push_back(std::move(entry));
  }
  ConsoleJson::Json body;
  body["keys"] = std::move(keys);
  return body;
}

ConsoleJson::Json ConsoleConfig::set(const std::string& key, const std::string& body) {
  requireKey(key);
  ConsoleJson::Json parsed = ConsoleJson::Json::parse(body, nullptr, false);
  // A failed parse gives a discarded value, which is no object and is refused here as well. The
  // value must be text even for numbers: {"value": "5"} passes, {"value": 5} does not.
  if (!parsed.is_object() || !parsed.contains("value") || !parsed["value"].is_string()) {
    throw ConsoleError::badRequest("The body must be {\"value\": \"...\"}, the value as text");
  }
  const std::string value = parsed["value"].get<std::string>();
  if (auto problem = ConfigEdit::problem(context_.store, key, value)) throw ConsoleError::badRequest(*problem);
  // The clock is read once, so the reply's changedAt is the very time given to the store.
  const int64_t now = context_.clock.nowMillis();
  context_.store.setConfigValue(key, value, now);
  ConsoleJson::Json reply;
  reply["key"] = key;
  reply["value"] = value;
  reply["changedAt"] = now;
  return reply;
}

ConsoleJson::Json ConsoleConfig::unset(const std::string& key) {
  requireKey(key);
  ConsoleJson::Json reply;
  reply["key"] = key;
  reply["value"] = nullptr;
  // False when there was nothing to remove, which is still a normal reply.
  reply["removed"] = context_.store.unsetConfigValue(key, context_.clock.nowMillis());
  return reply;
}

ConsoleJson::Json ConsoleConfig::history(const ConsoleQuery& query) {
  const int64_t offset = query.offset();
  const int64_t limit = query.limit();
  // Operators' changes are few; the whole history is read and paged here, newest first.
  std::vector<ConfigChange> changes = context_.store.configChangesSince(std::numeric_limits<int64_t>::min());
  ConsoleJson::Json body = ConsoleJson::page(static_cast<int64_t>(changes.size()), offset, limit);
  ConsoleJson::Json& page = body["changes"] = ConsoleJson::Json::array();
  // Walking backwards gives the newest first as long as the store returns the oldest first. Of 5
  // changes, offset 2 and limit 2 give indices 2 and 1. Clamping the offset to the size keeps the
  // iterator from passing rend(), so an offset beyond the end gives an empty page.
  for (auto it = changes.rbegin() + std::min<int64_t>(offset, static_cast<int64_t>(changes.size()));
       it != changes.rend() && page.size() < static_cast<size_t>(limit); ++it) {
    ConsoleJson::Json entry;
    entry["key"] = it->key;
    entry["oldValue"] = optionalText(it->oldValue);
    entry["newValue"] = optionalText(it->newValue);
    entry["changedAt"] = it->changedAtMillis;
    page.push_back(std::move(entry));
  }
  return body;
}

}  // namespace peelora::server
