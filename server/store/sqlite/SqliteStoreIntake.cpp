// SqliteStore: analytics events and crash reports.
#include "server/store/sqlite/SqliteStore.hpp"

namespace peelora::server {

namespace {

// readReport reads these by position, so a column added or moved here must be changed there too.
const std::string REPORT_COLUMNS = "id, user_id, kind, message, details, client_time, received_at";

CrashReportRecord readReport(const SqliteStatement& row) {
  return CrashReportRecord{row.columnInt(0),  row.columnText(1), row.columnText(2), row.columnText(3),
                           row.columnText(4), row.columnInt(5),  row.columnInt(6)};
}

}  // namespace

// The inserts and the prune are one writer job: either the events are stored and the old ones
// dropped, or nothing changes. The writer can roll a batch back and run its jobs again, so the job
// must have no effect outside the database.
void SqliteStore::addAnalyticsEvents(const std::vector<AnalyticsEventRecord>& events, int64_t keepAtMost) {
  writer_->write([&](SqliteConnection& connection) {
    for (const AnalyticsEventRecord& event : events) {
      SqliteStatement insert = connection.statement(
          "INSERT INTO analytics_events (name, parameters, client_time, user_id, user_properties, received_at) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
      insert.bind(1, event.name).bind(2, event.parametersJson).bind(3, event.clientTime).bind(4, event.userId);
      insert.bind(5, event.userPropertiesJson).bind(6, event.receivedAtMillis);
      insert.run();
    }
    // Cuts by id and not by row count: with a highest id of 1000 and keepAtMost 200, ids up to 800
    // go and 801 to 1000 stay. Gaps in the ids leave fewer rows than keepAtMost. On an empty table
    // MAX is NULL and nothing is deleted.
    SqliteStatement prune = connection.statement(
        "DELETE FROM analytics_events WHERE id <= (SELECT MAX(id) FROM analytics_events) - ?1");
    prune.bind(1, keepAtMost);
    prune.run();
  });
}

std::vector<std::pair<std::string, int64_t>> SqliteStore::analyticsEventCounts() {
  auto reader = readers_.acquire();
  SqliteStatement statement =
      reader->statement("SELECT name, COUNT(*) FROM analytics_events GROUP BY name ORDER BY name");
  std::vector<std::pair<std::string, int64_t>> counts;
  while (statement.step()) counts.emplace_back(statement.columnText(0), statement.columnInt(1));
  return counts;
}

void SqliteStore::addCrashReports(const std::vector<CrashReportRecord>& reports, int64_t keepAtMost) {
  writer_->write([&](SqliteConnection& connection) {
    for (const CrashReportRecord& report : reports) {
      SqliteStatement insert = connection.statement(
          "INSERT INTO crash_reports (user_id, kind, message, details, client_time, received_at) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
      insert.bind(1, report.userId).bind(2, report.kind).bind(3, report.message).bind(4, report.detailsJson);
      insert.bind(5, report.clientTime).bind(6, report.receivedAtMillis);
      insert.run();
    }
    // Runs after the inserts so that the new reports count towards the limit; a batch larger than
    // keepAtMost loses its own oldest reports.
    SqliteStatement prune =
        connection.statement("DELETE FROM crash_reports WHERE id <= (SELECT MAX(id) FROM crash_reports) - ?1");
    prune.bind(1, keepAtMost);
    prune.run();
  });
}

std::vector<CrashReportRecord> SqliteStore::recentCrashReports(int limit) {
  auto reader = readers_.acquire();
  SqliteStatement statement =
      reader->statement("SELECT " + REPORT_COLUMNS + " FROM crash_reports ORDER BY id DESC LIMIT ?1");
  statement.bind(1, int64_t{limit});
  std::vector<CrashReportRecord> reports;
  while (statement.step()) reports.push_back(readReport(statement));
  return reports;
}

// Also returns nothing for a report that addCrashReports has pruned, so an id taken from
// recentCrashReports or crashGroups can go stale.
std::optional<CrashReportRecord> SqliteStore::crashReport(int64_t id) {
  auto reader = readers_.acquire();
  SqliteStatement statement = reader->statement("SELECT " + REPORT_COLUMNS + " FROM crash_reports WHERE id = ?1");
  statement.bind(1, id);
  if (!statement.step()) return std::nullopt;
  return readReport(statement);
}

}  // namespace peelora::server
