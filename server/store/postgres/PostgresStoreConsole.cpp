// PostgresStore: the operator console's reads. They run with their parameters (not prepared), so
// that PostgreSQL plans each with its values: a name range or a day is planned as narrow as it is.
#include "server/store/NameKeyRange.hpp"
#include "server/store/WeekPlaces.hpp"
#include "server/store/postgres/PostgresParams.hpp"
#include "server/store/postgres/PostgresStoreRun.hpp"

namespace peelora::server {

namespace {

using P = PostgresParams;

// Columns are read by position, so a SELECT passed here must list user id, username, premium flag,
// points and reached_at in exactly this order. weeklyPage and weeklySearch both do; change their
// column lists together with this function.
RankedPlayer rankedFrom(const pqxx::row& row) {
  return RankedPlayer{row[0].as<int64_t>(), row[1].as<std::string>(), row[2].as<bool>(), row[3].as<int64_t>(),
                      row[4].as<int64_t>()};
}

// Reads by position too: id, username, is_premium, created_at. playersByName and playerByNameKey
// select these four in that order.
PlayerSummary summaryFrom(const pqxx::row& row) {
  return PlayerSummary{row[0].as<int64_t>(), row[1].as<std::string>(), row[2].as<bool>(), row[3].as<int64_t>()};
}

// Needs a result with at least one row and a value that is not null. A count(*) without an outer
// GROUP BY meets this: it returns one row holding 0 even when nothing matches. A statement that
// can return no row, or a null as min() and max() can, must be checked by its caller instead, as
// firstWeek does.
int64_t single(const pqxx::result& result) { return result[0][0].as<int64_t>(); }

// Hands WeekPlaces::number two ways to count the week's rows, so that places come from counting in
// the database and the whole week is never fetched. Both counts follow the ranking order used
// elsewhere here: more points first, then the earlier reached_at, then the lower user id.
void placePlayers(pqxx::nontransaction& tx, int64_t week, std::vector<PlacedPlayer>& players) {
  WeekPlaces::number(
      players,
      [&](int64_t low, int64_t high) {
        // Both ends are exclusive: low 10 and high 12 count only the rows with 11 points.
        return single(tx.exec_params(
            "SELECT count(*) FROM weekly_points WHERE week = $1 AND points > $2 AND points < $3", week, low, high));
      },
      [&](int64_t points, WeekPlaces::Key from, WeekPlaces::Key to) {
        // Counts within one points value, from inclusive and to exclusive. PostgreSQL compares the
        // pairs left to right, so user_id decides only when reached_at is equal: from (1000, 7) to
        // (1000, 9) counts users 7 and 8 at 1000, but not 9.
        return single(tx.exec_params(
            "SELECT count(*) FROM weekly_points WHERE week = $1 AND points = $2 "
            "AND (reached_at, user_id) >= ($3, $4) AND (reached_at, user_id) < ($5, $6)",
            week, points, from.reachedAt, from.userId, to.reachedAt, to.userId));
      });
}

}  // namespace

// One statement gathers all three numbers, so they describe the same state of the data. The day
// number selects games and challenges, while the millisecond range selects new users; the caller
// must pass values that mean the same day. The range excludes toMillis, so a user created on the
// boundary of two adjoining ranges counts in one of them only.
DayActivity PostgresStore::dayActivity(int64_t day, int64_t fromMillis, int64_t toMillis) {
  return run("day activity", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    pqxx::result row = tx.exec_params(
        "SELECT (SELECT COALESCE(sum(games), 0) FROM free_play_days WHERE day = $1)::bigint, "
        "(SELECT count(*) FROM challenge_points WHERE day = $1), "
        "(SELECT count(*) FROM users WHERE created_at >= $2 AND created_at < $3)",
        day, fromMillis, toMillis);
    return DayActivity{row[0][0].as<int64_t>(), row[0][1].as<int64_t>(), row[0][2].as<int64_t>()};
  });
}

// Both days are included. UNION, unlike UNION ALL, drops duplicates, so a player counts once
// however often they played: free play on days 10 and 11 plus a challenge on day 11 is still one
// active player.
int64_t PostgresStore::activePlayers(int64_t firstDay, int64_t lastDay) {
  return run("active players", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    return single(tx.exec_params(
        "SELECT count(*) FROM (SELECT user_id FROM free_play_days WHERE day BETWEEN $1 AND $2 "
        "UNION SELECT user_id FROM challenge_points WHERE day BETWEEN $1 AND $2) active",
        firstDay, lastDay));
  });
}

std::optional<int64_t> PostgresStore::firstWeek() {
  // The return type is spelled out because the two returns, nullopt and a number, would otherwise
  // deduce different types.
  return run("first week", [&](pqxx::connection& connection) -> std::optional<int64_t> {
    pqxx::nontransaction tx(connection);
    pqxx::result row = tx.exec("SELECT min(week) FROM weekly_points");
    // min() over an empty table still returns one row, holding null, so the value is tested rather
    // than the number of rows.
    if (row[0][0].is_null()) return std::nullopt;
    return row[0][0].as<int64_t>();
  });
}

int64_t PostgresStore::weekPlayers(int64_t week) {
  return run("week players", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    return single(tx.exec_params("SELECT count(*) FROM weekly_points WHERE week = $1", week));
  });
}

// Ties on points go to the earlier reached_at and then to the lower user id, which gives each row
// a fixed position and keeps pages from overlapping while the data is unchanged. The outer query
// repeats the ORDER BY because a join does not promise to keep the order of its input.
std::vector<PlacedPlayer> PostgresStore::weeklyPage(int64_t week, int64_t offset, int64_t limit) {
  return run("week page", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    std::vector<PlacedPlayer> page;
    // The page is cut from the rank index alone; only its own rows meet the users table.
    for (const pqxx::row& row : tx.exec_params(
             "SELECT w.user_id, u.username, u.is_premium, w.points, w.reached_at FROM ("
             "SELECT user_id, points, reached_at FROM weekly_points WHERE week = $1 "
             "ORDER BY points DESC, reached_at, user_id LIMIT $2 OFFSET $3) w JOIN users u ON u.id = w.user_id "
             "ORDER BY w.points DESC, w.reached_at, w.user_id",
             week, limit, offset)) {
      // The size is read before the row is added, so places count from 1: with offset 20 the first
      // row gets 20 + 0 + 1 = 21. This holds as long as the join drops no row of the page.
      page.push_back(PlacedPlayer{offset + static_cast<int64_t>(page.size()) + 1, rankedFrom(row)});
    }
    return page;
  });
}

StorePage<PlacedPlayer> PostgresStore::weeklySearch(int64_t week, const std::string& nameKeyPrefix, int64_t offset,
                                                    int64_t limit) {
  return run("week search", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    StorePage<PlacedPlayer> page;
    NameKeyRange range(nameKeyPrefix);
    // Shared by the count and the page so that both select the same players. It takes $1 to $3,
    // which is why limit and offset are $4 and $5.
    const std::string matches =
        "FROM users u JOIN weekly_points w ON w.week = $1 AND w.user_id = u.id "
        "WHERE u.username_key >= $2 AND u.username_key <= $3";
    page.total = single(tx.exec_params("SELECT count(*) " + matches, week, P::text(range.from), P::text(range.to)));
    for (const pqxx::row& row :
         tx.exec_params("SELECT u.id, u.username, u.is_premium, w.points, w.reached_at " + matches +
                            " ORDER BY w.points DESC, w.reached_at, w.user_id LIMIT $4 OFFSET $5",
                        week, P::text(range.from), P::text(range.to), limit, offset)) {
      // Matching players are scattered over the ranking, so offset arithmetic cannot give their
      // places as it does in weeklyPage. The 0 stands in until placePlayers has run.
      page.items.push_back(PlacedPlayer{0, rankedFrom(row)});
    }
    placePlayers(tx, week, page.items);
    return page;
  });
}

// The total counts every match, not just this page. Both bounds of the range are inclusive, and
// the two statements must keep the same condition.
StorePage<PlayerSummary> PostgresStore::playersByName(const std::string& nameKeyPrefix, int64_t offset, int64_t limit) {
  return run("players by name", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    NameKeyRange range(nameKeyPrefix);
    StorePage<PlayerSummary> page;
    page.total = single(tx.exec_params("SELECT count(*) FROM users WHERE username_key >= $1 AND username_key <= $2",
                                       P::text(range.from), P::text(range.to)));
    for (const pqxx::row& row : tx.exec_params(
             "SELECT id, username, is_premium, created_at FROM users WHERE username_key >= $1 AND username_key <= $2 "
             "ORDER BY username_key LIMIT $3 OFFSET $4",
             P::text(range.from), P::text(range.to), limit, offset)) {
      page.items.push_back(summaryFrom(row));
    }
    return page;
  });
}

// Matches the whole key, not a prefix. The argument is compared with username_key as it is, so it
// must already be in key form.
std::optional<PlayerSummary> PostgresStore::playerByNameKey(const std::string& nameKey) {
  return run("player by name", [&](pqxx::connection& connection) -> std::optional<PlayerSummary> {
    pqxx::nontransaction tx(connection);
    pqxx::result rows = tx.exec_params(
        "SELECT id, username, is_premium, created_at FROM users WHERE username_key = $1", P::text(nameKey));
    if (rows.empty()) return std::nullopt;
    return summaryFrom(rows[0]);
  });
}

// Merges two tables into one row per day, newest first. A day with 3 free play games and a
// challenge yields (3, false) and (0, true), grouped into 3 games with the challenge flag set; a
// day with only a challenge shows 0 games. The limit applies after grouping, so it counts days.
std::vector<PlayerDay> PostgresStore::playerDays(int64_t userId, int64_t limit) {
  return run("player days", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    std::vector<PlayerDay> days;
    for (const pqxx::row& row : tx.exec_params(
             "SELECT day, sum(games)::bigint, bool_or(challenge) FROM ("
             "SELECT day, games, false AS challenge FROM free_play_days WHERE user_id = $1 "
             "UNION ALL SELECT day, 0, true FROM challenge_points WHERE user_id = $1) d "
             "GROUP BY day ORDER BY day DESC LIMIT $2",
             userId, limit)) {
      days.push_back(PlayerDay{row[0].as<int64_t>(), row[1].as<int64_t>(), row[2].as<bool>()});
    }
    return days;
  });
}

// PostgreSQL's greatest() skips nulls, so a player with no challenge or sent picture still gets
// the latest of the other times. It is null only when all five are, and that becomes 0.
int64_t PostgresStore::playerLastSeenMillis(int64_t userId) {
  return run("player last seen", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    pqxx::result row = tx.exec_params(
        "SELECT greatest((SELECT created_at FROM users WHERE id = $1), "
        "(SELECT max(reached_at) FROM weekly_points WHERE user_id = $1), "
        "(SELECT max(added_at) FROM challenge_points WHERE user_id = $1), "
        "(SELECT max(done_at) FROM challenge_done WHERE user_id = $1), "
        "(SELECT max(sent_at) FROM sent_pictures WHERE user_id = $1))",
        userId);
    return row[0][0].is_null() ? int64_t{0} : row[0][0].as<int64_t>();
  });
}

// Events whose picture_url is missing or not a JSON string are left out. Reveals that are not
// numbers within 0..1 become null, which count(reveal) and sum skip while count(*) still counts
// the guess: reveals 0.5, 1.5 and none give 3 guesses, 1 reveal and a sum of 0.5. An average must
// therefore divide by the reveal count. The rows come in no particular order.
std::vector<GuessTotals> PostgresStore::guessTotals() {
  return run("guess totals", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    std::vector<GuessTotals> totals;
    // The nested CASE reads a reveal only once it is a number, and as numeric first: a JSON number
    // too large for a double is no error, only out of 0..1.
    for (const pqxx::row& row : tx.exec(
             "SELECT url, count(*), count(*) FILTER (WHERE correct = 'True'), count(reveal), "
             "COALESCE(sum(reveal), 0) FROM ("
             "  SELECT p->>'picture_url' AS url, json_typeof(p->'picture_url') AS url_type,"
             "    p->>'correct_answer_chosen' AS correct,"
             "    CASE WHEN json_typeof(p->'picture_reveal') = 'number' THEN"
             "      CASE WHEN (p->>'picture_reveal')::numeric BETWEEN 0 AND 1 THEN (p->>'picture_reveal')::float8 END"
             "    END AS reveal"
             "  FROM (SELECT parameters::json AS p FROM analytics_events WHERE name = 'guess') e) g "
             "WHERE url_type = 'string' GROUP BY url")) {
      totals.push_back(GuessTotals{row[0].as<std::string>(), row[1].as<int64_t>(), row[2].as<int64_t>(),
                                   row[3].as<int64_t>(), row[4].as<double>()});
    }
    return totals;
  });
}

// Integer division turns a time into a day number: with dayMillis 86400000, received_at 172800005
// falls on day 2. dayMillis must not be 0, or the statement fails. Days without events have no
// row, and the first day is partial unless sinceMillis is a multiple of dayMillis. COLLATE "C"
// sorts names by bytes, independent of the database's locale.
std::vector<EventDayCount> PostgresStore::analyticsDailyCounts(int64_t sinceMillis, int64_t dayMillis) {
  return run("analytics per day", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    std::vector<EventDayCount> counts;
    for (const pqxx::row& row : tx.exec_params(
             "SELECT name, received_at / $2 AS day, count(*) FROM analytics_events WHERE received_at >= $1 "
             "GROUP BY name, day ORDER BY name COLLATE \"C\", day",
             sinceMillis, dayMillis)) {
      counts.push_back(EventDayCount{row[0].as<std::string>(), row[1].as<int64_t>(), row[2].as<int64_t>()});
    }
    return counts;
  });
}

StorePage<KeptEvent> PostgresStore::analyticsEvents(const std::string& name, int64_t offset, int64_t limit) {
  return run("analytics events", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    // An empty name selects every event.
    const std::string filter = " WHERE ($1 = '' OR name = $1)";
    StorePage<KeptEvent> page;
    page.total = single(tx.exec_params("SELECT count(*) FROM analytics_events" + filter, P::text(name)));
    for (const pqxx::row& row : tx.exec_params(
             "SELECT id, name, parameters, user_properties, client_time, received_at FROM analytics_events" + filter +
                 " ORDER BY id DESC LIMIT $2 OFFSET $3",
             P::text(name), limit, offset)) {
      page.items.push_back(KeptEvent{row[0].as<int64_t>(), row[1].as<std::string>(), row[2].as<std::string>(),
                                     row[3].as<std::string>(), row[4].as<int64_t>(), row[5].as<int64_t>()});
    }
    return page;
  });
}

// Reports with the same kind and message form one group, and both total and paging count groups:
// three equal reports and one other make a total of 2. Groups come by their latest report, with
// the highest id settling equal times so that the page order is fixed.
StorePage<CrashGroup> PostgresStore::crashGroups(int64_t offset, int64_t limit) {
  return run("crash groups", [&](pqxx::connection& connection) {
    pqxx::nontransaction tx(connection);
    StorePage<CrashGroup> page;
    page.total = single(tx.exec("SELECT count(*) FROM (SELECT 1 FROM crash_reports GROUP BY kind, message) g"));
    for (const pqxx::row& row : tx.exec_params(
             "SELECT kind, message, count(*), min(received_at), max(received_at), max(id) FROM crash_reports "
             "GROUP BY kind, message ORDER BY max(received_at) DESC, max(id) DESC LIMIT $1 OFFSET $2",
             limit, offset)) {
      page.items.push_back(CrashGroup{row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<int64_t>(),
                                      row[3].as<int64_t>(), row[4].as<int64_t>(), row[5].as<int64_t>()});
    }
    return page;
  });
}

}  // namespace peelora::server
