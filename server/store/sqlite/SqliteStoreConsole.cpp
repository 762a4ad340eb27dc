// SqliteStore: the operator console's reads.
#include "server/store/NameKeyRange.hpp"
#include "server/store/WeekPlaces.hpp"
#include "server/store/sqlite/SqliteStore.hpp"

namespace peelora::server {

namespace {

int64_t count(SqliteStatement& statement) { return statement.step() ? statement.columnInt(0) : 0; }

// Columns are read by position, so a query passed here must select user_id, username, is_premium,
// points and reached_at in that order, as weeklyPage and weeklySearch do.
RankedPlayer readRanked(const SqliteStatement& row) {
  return RankedPlayer{row.columnInt(0), row.columnText(1), row.columnBool(2), row.columnInt(3), row.columnInt(4)};
}

PlayerSummary readSummary(const SqliteStatement& row) {
  return PlayerSummary{row.columnInt(0), row.columnText(1), row.columnBool(2), row.columnInt(3)};
}

void placePlayers(SqliteConnection& connection, int64_t week, std::vector<PlacedPlayer>& players) {
  WeekPlaces::number(
      players,
      [&](int64_t low, int64_t high) {
        // Both bounds are exclusive: low 10 and high 13 count only players with 11 or 12 points.
        // Ties on one points value are counted by the second callback.
        SqliteStatement statement =
            connection.statement("SELECT COUNT(*) FROM weekly_points WHERE week = ?1 AND points > ?2 AND points < ?3");
        statement.bind(1, week).bind(2, low).bind(3, high);
        return count(statement);
      },
      [&](int64_t points, WeekPlaces::Key from, WeekPlaces::Key to) {
        // Counts within one points value, where the earlier reached_at ranks first and the lower
        // user_id breaks a tie. The pair is compared as a whole, from included and to excluded:
        // (100, 5) to (100, 9) covers users 5 to 8 at time 100.
        SqliteStatement statement = connection.statement(
            "SELECT COUNT(*) FROM weekly_points WHERE week = ?1 AND points = ?2 "
            "AND (reached_at, user_id) >= (?3, ?4) AND (reached_at, user_id) < (?5, ?6)");
        statement.bind(1, week).bind(2, points).bind(3, from.reachedAt).bind(4, from.userId);
        statement.bind(5, to.reachedAt).bind(6, to.userId);
        return count(statement);
      });
}

}  // namespace

// One statement reads all three numbers, so they come from the same state of the file. SUM over no
// rows is NULL and needs COALESCE, while COUNT already gives 0. fromMillis is included and
// toMillis excluded, so adjoining windows do not count a new user twice.
DayActivity SqliteStore::dayActivity(int64_t day, int64_t fromMillis, int64_t toMillis) {
  auto reader = pointsReader();
  SqliteStatement statement = reader->statement(
      "SELECT (SELECT COALESCE(SUM(games), 0) FROM free_play_days WHERE day = ?1), "
      "(SELECT COUNT(*) FROM challenge_points WHERE day = ?1), "
      "(SELECT COUNT(*) FROM users WHERE created_at >= ?2 AND created_at < ?3)");
  statement.bind(1, day).bind(2, fromMillis).bind(3, toMillis);
  statement.step();
  return DayActivity{statement.columnInt(0), statement.columnInt(1), statement.columnInt(2)};
}

// UNION drops repeated user ids: a player with games on three days and a challenge on one of them
// counts once. Both end days are included; firstDay after lastDay gives 0.
int64_t SqliteStore::activePlayers(int64_t firstDay, int64_t lastDay) {
  auto reader = pointsReader();
  SqliteStatement statement = reader->statement(
      "SELECT COUNT(*) FROM (SELECT user_id FROM free_play_days WHERE day BETWEEN ?1 AND ?2 "
      "UNION SELECT user_id FROM challenge_points WHERE day BETWEEN ?1 AND ?2)");
  statement.bind(1, firstDay).bind(2, lastDay);
  return count(statement);
}

std::optional<int64_t> SqliteStore::firstWeek() {
  auto reader = pointsReader();
  SqliteStatement statement = reader->statement("SELECT MIN(week) FROM weekly_points");
  // MIN over an empty table still returns one row, holding NULL, so the null check is what turns a
  // store without points into no week.
  if (!statement.step() || statement.columnIsNull(0)) return std::nullopt;
  return statement.columnInt(0);
}

int64_t SqliteStore::weekPlayers(int64_t week) {
  auto reader = pointsReader();
  SqliteStatement statement = reader->statement("SELECT COUNT(*) FROM weekly_points WHERE week = ?1");
  statement.bind(1, week);
  return count(statement);
}

std::vector<PlacedPlayer> SqliteStore::weeklyPage(int64_t week, int64_t offset, int64_t limit) {
  auto reader = pointsReader();
  // The page is cut from the rank index alone; only its own rows meet the users table.
  SqliteStatement rows = reader->statement(
      "SELECT w.user_id, u.username, u.is_premium, w.points, w.reached_at FROM ("
      "SELECT user_id, points, reached_at FROM weekly_points WHERE week = ?1 "
      "ORDER BY points DESC, reached_at, user_id LIMIT ?2 OFFSET ?3) w CROSS JOIN users u ON u.id = w.user_id "
      "ORDER BY w.points DESC, w.reached_at, w.user_id");
  rows.bind(1, week).bind(2, limit).bind(3, offset);
  // Places follow from the offset because the rows arrive in rank order: with offset 20 the first
  // row gets 21 and the next 22. The outer ORDER BY guarantees this, as a join need not keep its
  // subquery's order.
  std::vector<PlacedPlayer> page;
  while (rows.step()) page.push_back(PlacedPlayer{offset + static_cast<int64_t>(page.size()) + 1, readRanked(rows)});
  return page;
}

// A match's place cannot be worked out from the offset, because players with other names stand in
// between. The rows are collected with place 0, and placePlayers then numbers them against the
// whole week.
StorePage<PlacedPlayer> SqliteStore::weeklySearch(int64_t week, const std::string& nameKeyPrefix, int64_t offset,
                                                  int64_t limit) {
  auto reader = pointsReader();
  StorePage<PlacedPlayer> page;
  NameKeyRange range(nameKeyPrefix);
  // CROSS JOIN keeps users outermost: the name range first, then each one's row of the week.
  const std::string matches =
      "FROM users u CROSS JOIN weekly_points w ON w.week = ?1 AND w.user_id = u.id "
      "WHERE u.username_key >= ?2 AND u.username_key <= ?3";
  SqliteStatement total = reader->statement("SELECT COUNT(*) " + matches);
  total.bind(1, week).bind(2, range.from).bind(3, range.to);
  page.total = count(total);
  SqliteStatement rows = reader->statement("SELECT w.user_id, u.username, u.is_premium, w.points, w.reached_at " +
                                           matches + " ORDER BY w.points DESC, w.reached_at, w.user_id LIMIT ?4 OFFSET ?5");
  rows.bind(1, week).bind(2, range.from).bind(3, range.to).bind(4, limit).bind(5, offset);
  while (rows.step()) page.items.push_back(PlacedPlayer{0, readRanked(rows)});
  placePlayers(*reader, week, page.items);
  return page;
}

StorePage<PlayerSummary> SqliteStore::playersByName(const std::string& nameKeyPrefix, int64_t offset, int64_t limit) {
  // Only the users table is read, so a plain reader will do, without waiting for answered point
  // writes to be applied.
  auto reader = readers_.acquire();
  NameKeyRange range(nameKeyPrefix);
  StorePage<PlayerSummary> page;
  SqliteStatement total =
      reader->statement("SELECT COUNT(*) FROM users WHERE username_key >= ?1 AND username_key <= ?2");
  total.bind(1, range.from).bind(2, range.to);
  page.total = count(total);
  SqliteStatement rows = reader->statement(
      "SELECT id, username, is_premium, created_at FROM users WHERE username_key >= ?1 AND username_key <= ?2 "
      "ORDER BY username_key LIMIT ?3 OFFSET ?4");
  rows.bind(1, range.from).bind(2, range.to).bind(3, limit).bind(4, offset);
  while (rows.step()) page.items.push_back(readSummary(rows));
  return page;
}

std::optional<PlayerSummary> SqliteStore::playerByNameKey(const std::string& nameKey) {
  auto reader = readers_.acquire();
  SqliteStatement statement =
      reader->statement("SELECT id, username, is_premium, created_at FROM users WHERE username_key = ?1");
  statement.bind(1, nameKey);
  if (!statement.step()) return std::nullopt;
  return readSummary(statement);
}

// With days 12, 10 and 9 stored, the recursion yields 12, 10, 9 and then NULL, where its WHERE
// ends it; NULL equals no day and so joins no row. With no free-play days it starts at NULL, and
// only challenge days remain.
std::vector<PlayerDay> SqliteStore::playerDays(int64_t userId, int64_t limit) {
  auto reader = pointsReader();
  // Free-play days are keyed by day first: the stored days are walked from the newest, one seek
  // each (they are few next to the rows), and each day's row of the player is looked up by its key.
  SqliteStatement statement = reader->statement(
      "WITH RECURSIVE stored(day) AS (SELECT MAX(day) FROM free_play_days "
      "UNION ALL SELECT (SELECT MAX(day) FROM free_play_days WHERE day < stored.day) FROM stored "
      "WHERE stored.day IS NOT NULL) "
      "SELECT day, SUM(games), MAX(challenge) FROM ("
      "SELECT f.day, f.games, 0 AS challenge FROM stored CROSS JOIN free_play_days f "
      "ON f.day = stored.day AND f.user_id = ?1 "
      "UNION ALL SELECT day, 0, 1 FROM challenge_points WHERE user_id = ?1) "
      "GROUP BY day ORDER BY day DESC LIMIT ?2");
  statement.bind(1, userId).bind(2, limit);
  std::vector<PlayerDay> days;
  // Grouping merges both sources of a day: (12, 3, 0) from free play and (12, 0, 1) from the
  // challenge become day 12, 3 games, challenge true. The limit is applied afterwards, so it
  // counts days.
  while (statement.step()) {
    days.push_back(PlayerDay{statement.columnInt(0), statement.columnInt(1), statement.columnBool(2)});
  }
  return days;
}

// A source without rows for the player gives NULL, which the outer MAX ignores, so a player who
// has done nothing yet falls back to created_at. weekly_points and challenge_points are among the
// sources, hence pointsReader.
int64_t SqliteStore::playerLastSeenMillis(int64_t userId) {
  auto reader = pointsReader();
  SqliteStatement statement = reader->statement(
      "SELECT MAX(t) FROM (SELECT created_at AS t FROM users WHERE id = ?1 "
      "UNION ALL SELECT MAX(reached_at) FROM weekly_points WHERE user_id = ?1 "
      "UNION ALL SELECT MAX(added_at) FROM challenge_points WHERE user_id = ?1 "
      "UNION ALL SELECT MAX(done_at) FROM challenge_done WHERE user_id = ?1 "
      "UNION ALL SELECT MAX(sent_at) FROM sent_pictures WHERE user_id = ?1)");
  statement.bind(1, userId);
  return count(statement);
}

// json_valid keeps out rows on which json_extract would fail the whole query, and typeof drops
// guesses without a text url. Only the string 'True' counts as correct; a JSON true is extracted
// as the number 1 and does not match.
std::vector<GuessTotals> SqliteStore::guessTotals() {
  auto reader = readers_.acquire();
  // A reveal outside 0..1 or of another type is counted as a guess but not averaged.
  SqliteStatement statement = reader->statement(
      "SELECT url, COUNT(*), TOTAL(correct = 'True'), TOTAL(reveal IS NOT NULL), TOTAL(reveal) FROM ("
      "  SELECT json_extract(parameters, '$.picture_url') AS url,"
      "    json_extract(parameters, '$.correct_answer_chosen') AS correct,"
      "    CASE WHEN json_type(parameters, '$.picture_reveal') IN ('integer', 'real')"
      "      AND json_extract(parameters, '$.picture_reveal') BETWEEN 0 AND 1"
      "      THEN json_extract(parameters, '$.picture_reveal') END AS reveal"
      "  FROM analytics_events WHERE name = 'guess' AND json_valid(parameters)) "
      "WHERE typeof(url) = 'text' GROUP BY url");
  std::vector<GuessTotals> totals;
  while (statement.step()) {
    // Holds a count and a sum of the usable reveals, not an average: 0.5, 0.25 and 7 give 3
    // guesses, 2 reveals and 0.75. TOTAL gives 0.0 where SUM would give NULL.
    totals.push_back(GuessTotals{statement.columnText(0), statement.columnInt(1), statement.columnInt(2),
                                 statement.columnInt(3), statement.columnDouble(4)});
  }
  return totals;
}

// The division is an integer one: with dayMillis 86400000, times from 172800000 to 259199999 fall
// on day 2. dayMillis must not be 0, which would make the day NULL. INDEXED BY makes the query
// fail if that index is missing, so dropping or renaming it means changing this text too.
std::vector<EventDayCount> SqliteStore::analyticsDailyCounts(int64_t sinceMillis, int64_t dayMillis) {
  auto reader = readers_.acquire();
  SqliteStatement statement = reader->statement(
      "SELECT name, received_at / ?2 AS day, COUNT(*) FROM analytics_events INDEXED BY analytics_events_name_time "
      "WHERE received_at >= ?1 GROUP BY name, day ORDER BY name, day");
  statement.bind(1, sinceMillis).bind(2, dayMillis);
  std::vector<EventDayCount> counts;
  while (statement.step()) {
    counts.push_back(EventDayCount{statement.columnText(0), statement.columnInt(1), statement.columnInt(2)});
  }
  return counts;
}

StorePage<KeptEvent> SqliteStore::analyticsEvents(const std::string& name, int64_t offset, int64_t limit) {
  auto reader = readers_.acquire();
  const std::string filter = name.empty() ? "" : " WHERE name = ?1";
  StorePage<KeptEvent> page;
  SqliteStatement total = reader->statement("SELECT COUNT(*) FROM analytics_events" + filter);
  // Without the filter this count has no parameters at all, and binding ?1 would be out of range.
  if (!name.empty()) total.bind(1, name);
  page.total = count(total);
  SqliteStatement rows = reader->statement(
      "SELECT id, name, parameters, user_properties, client_time, received_at FROM analytics_events" + filter +
      " ORDER BY id DESC LIMIT ?2 OFFSET ?3");
  // Explicit numbers let one bind of limit and offset serve both forms: they stay ?2 and ?3 even
  // when ?1 does not occur.
  if (!name.empty()) rows.bind(1, name);
  rows.bind(2, limit).bind(3, offset);
  while (rows.step()) {
    page.items.push_back(KeptEvent{rows.columnInt(0), rows.columnText(1), rows.columnText(2), rows.columnText(3),
                                   rows.columnInt(4), rows.columnInt(5)});
  }
  return page;
}

// The total counts groups, not reports: five reports of one kind with two different messages count
// as 2. The highest id gives the caller a report of the group to open with crashReport, and it
// settles the order of groups last seen at the same millisecond.
StorePage<CrashGroup> SqliteStore::crashGroups(int64_t offset, int64_t limit) {
  auto reader = readers_.acquire();
  StorePage<CrashGroup> page;
  SqliteStatement total =
      reader->statement("SELECT COUNT(*) FROM (SELECT 1 FROM crash_reports GROUP BY kind, message)");
  page.total = count(total);
  SqliteStatement rows = reader->statement(
      "SELECT kind, message, COUNT(*), MIN(received_at), MAX(received_at), MAX(id) FROM crash_reports "
      "GROUP BY kind, message ORDER BY MAX(received_at) DESC, MAX(id) DESC LIMIT ?1 OFFSET ?2");
  rows.bind(1, limit).bind(2, offset);
  while (rows.step()) {
    page.items.push_back(CrashGroup{rows.columnText(0), rows.columnText(1), rows.columnInt(2), rows.columnInt(3),
                                    rows.columnInt(4), rows.columnInt(5)});
  }
  return page;
}

}  // namespace peelora::server
