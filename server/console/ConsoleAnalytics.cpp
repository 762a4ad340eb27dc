/*
 * Answers two questions about the stored analytics events: how many of each name came in per day,
 * and what single events hold. Both methods read the store on each call and keep nothing between
 * calls. The daily reply is built as one array of dates and, for each name, an equally long array
 * of counts, so a page can draw them by index.
 */
#include "server/console/ConsoleAnalytics.hpp"

#include <map>

#include "server/domain/Calendar.hpp"

namespace peelora::server {

ConsoleJson::Json ConsoleAnalytics::daily(const ConsoleQuery& query) {
  const int64_t days = query.integer("days", DEFAULT_DAYS, 1, MOST_DAYS);
  const int64_t today = Calendar::day(context_.clock.nowSeconds());
  // Today counts as one of the days: with today 100 and 30 days, first is 71, and 71 to 100 are 30
  // days.
  const int64_t first = today - days + 1;
  std::map<std::string, std::vector<int64_t>> series;
  for (const EventDayCount& count :
       context_.store.analyticsDailyCounts(Calendar::dayStart(first) * 1000, Calendar::DAY_SECONDS * 1000)) {
    // A clock set back could have stamped events in days after today; those are left out.
    if (count.day < first || count.day > today) continue;
    // A name seen for the first time gets a zero for each day, so days without events stay 0. The
    // range check above keeps the index between 0 and days - 1: with first 71, day 73 lands in
    // slot 2.
    auto [entry, added] = series.try_emplace(count.name, static_cast<size_t>(days), 0);
    entry->second[static_cast<size_t>(count.day - first)] = count.count;
  }

  ConsoleJson::Json body;
  // ordered_json keeps its members in a vector, so adding a key can move the earlier ones. Each
  // list is therefore filled before the next key is added to body.
  ConsoleJson::Json& dates = body["dates"] = ConsoleJson::Json::array();
  for (int64_t day = first; day <= today; ++day) dates.push_back(ConsoleJson::date(day));
  ConsoleJson::Json& lines = body["series"] = ConsoleJson::Json::array();
  for (auto& [name, counts] : series) {
    ConsoleJson::Json line;
    line["name"] = name;
    line["counts"] = counts;
    lines.push_back(std::move(line));
  }
  ConsoleJson::Json& names = body["names"] = ConsoleJson::Json::array();
  // These totals are asked for without a range of days, so a name can appear here and have no
  // series above.
  for (const auto& [name, count] : context_.store.analyticsEventCounts()) {
    ConsoleJson::Json entry;
    entry["name"] = name;
    entry["count"] = count;
    names.push_back(std::move(entry));
  }
  return body;
}

ConsoleJson::Json ConsoleAnalytics::events(const ConsoleQuery& query) {
  const int64_t offset = query.offset();
  const int64_t limit = query.limit();
  StorePage<KeptEvent> page = context_.store.analyticsEvents(query.text("name"), offset, limit);
  ConsoleJson::Json body = ConsoleJson::page(page.total, offset, limit);
  ConsoleJson::Json& events = body["events"] = ConsoleJson::Json::array();
  for (const KeptEvent& event : page.items) {
    ConsoleJson::Json entry;
    entry["id"] = event.id;
    entry["name"] = event.name;
    entry["receivedAt"] = event.receivedAtMillis;
    entry["clientTime"] = event.clientTime;
    entry["parameters"] = ConsoleJson::clientObject(event.parametersJson);
    entry["userProperties"] = ConsoleJson::clientObject(event.userPropertiesJson);
    events.push_back(std::move(entry));
  }
  return body;
}

}  // namespace peelora::server
