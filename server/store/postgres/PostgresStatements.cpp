#include "server/store/postgres/PostgresStatements.hpp"

namespace peelora::server {

namespace {

struct Statement {
  const char* name;
  const char* sql;
};

#define PEELORA_PICTURE_COLUMNS                                                                      \
  "id, category, url, image_path, should_be_scaled, allowed_free_play, challenge_version, "           \
  "option1_name, option1_correct, option2_name, option2_correct, option3_name, option3_correct, "     \
  "option4_name, option4_correct, width, height"

const Statement STATEMENTS[] = {
    {"user_by_device", "SELECT id, device_id, username, is_premium, created_at FROM users WHERE device_id = $1"},
    {"user_name_lock", "SELECT pg_advisory_xact_lock(hashtextextended($1, 0))"},
    {"user_name_taken", "SELECT 1 FROM users WHERE username_key = $1 OR name_skeleton = $2 LIMIT 1"},
    {"user_insert",
     "INSERT INTO users (device_id, username, username_key, name_skeleton, created_at) VALUES ($1, $2, $3, $4, $5) "
     "ON CONFLICT DO NOTHING RETURNING id, device_id, username, is_premium, created_at"},
    {"user_count", "SELECT count(*) FROM users"},
    // $1 after this id, $2 week, $3 limit.
    {"players_after",
     "SELECT u.id, u.device_id, COALESCE(w.points, 0) FROM users u "
     "LEFT JOIN weekly_points w ON w.week = $2 AND w.user_id = u.id WHERE u.id > $1 ORDER BY u.id LIMIT $3"},
    // $1 device ids, $2 names, $3 name keys, $4 name skeletons, $5 weeks, $6 points, $7 reached-at times.
    {"seed_players",
     "WITH input AS ("
     "  SELECT * FROM unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::bigint[], $6::bigint[], $7::bigint[])"
     "  AS t(device_id, username, username_key, name_skeleton, week, points, reached_at)),"
     " added AS ("
     "  INSERT INTO users (device_id, username, username_key, name_skeleton, created_at)"
     "  SELECT device_id, username, username_key, name_skeleton, reached_at FROM input RETURNING id, device_id)"
     " INSERT INTO weekly_points (week, user_id, points, reached_at)"
     " SELECT i.week, a.id, i.points, i.reached_at FROM input i JOIN added a USING (device_id) WHERE i.points > 0"},

    {"weekly_top",
     "SELECT u.id, u.username, u.is_premium, w.points, w.reached_at FROM weekly_points w "
     "JOIN users u ON u.id = w.user_id WHERE w.week = $1 "
     "ORDER BY w.points DESC, w.reached_at, w.user_id LIMIT $2"},
    // The two lookups by a list of players look each one up through a key, whatever the
    // statistics say. Written as "user_id = ANY($n)", the planner reads every row of the week
    // (or the table) while the rows are missing from the statistics (a fresh database, or a new
    // week until it is analyzed again): 4.6 ms instead of 0.3 ms for 26 ids among 10,000 players.
    // $1 week, $2 user ids; points are NULL for a player without any.
    {"weekly_points",
     "SELECT k.id, (SELECT w.points FROM weekly_points w WHERE w.week = $1 AND w.user_id = k.id) "
     "FROM unnest($2::bigint[]) AS k(id)"},
    // $1 user ids (an id given twice is listed once). The ordered subquery is kept apart (not
    // joined in flat), one index walk per id.
    {"weekly_history",
     "SELECT k.id, w.week, w.points FROM (SELECT DISTINCT id FROM unnest($1::bigint[]) AS u(id)) AS k "
     "CROSS JOIN LATERAL (SELECT week, points FROM weekly_points WHERE user_id = k.id ORDER BY week DESC) w "
     "ORDER BY k.id, w.week DESC"},
    // A group of point writes, at most one a player: $1 users, $2 free play (else a daily
    // challenge), $3 days, $4 weeks, $5 points, $6 counted games a day, $7 times; one row a
    // write, in their order: counted or added, the day's free-play games, the week's points.
    // A free-play game grows the day's count and adds its points while the count is within the
    // limit; a challenge adds its points the first time for the day. Only points above 0 are
    // added, so reached_at, the time the player reached the week's total, stays when nothing
    // grows. The row locks of the day's count order the games of one player, also between
    // processes; rows are locked in key order, so two processes' groups seldom wait for each
    // other in a circle.
    {"points_add",
     "WITH input AS ("
     "  SELECT * FROM unnest($1::bigint[], $2::boolean[], $3::bigint[], $4::bigint[], $5::bigint[], $6::bigint[],"
     "                       $7::bigint[]) WITH ORDINALITY AS t(user_id, free_play, day, week, points, counted, now, n)),"
     " day_rows AS ("
     "  INSERT INTO free_play_days (user_id, day, games)"
     "  SELECT user_id, day, 1 FROM input WHERE free_play ORDER BY user_id, day"
     "  ON CONFLICT (user_id, day) DO UPDATE SET games = free_play_days.games + 1 RETURNING user_id, day, games),"
     " first_times AS ("
     "  INSERT INTO challenge_points (user_id, day, points, added_at)"
     "  SELECT user_id, day, points, now FROM input WHERE NOT free_play ORDER BY user_id, day"
     "  ON CONFLICT DO NOTHING RETURNING user_id, day),"
     " counted AS ("
     "  SELECT i.* FROM input i JOIN day_rows d USING (user_id, day) WHERE i.free_play AND d.games <= i.counted"
     "  UNION ALL"
     "  SELECT i.* FROM input i JOIN first_times f USING (user_id, day) WHERE NOT i.free_play),"
     " added AS ("
     "  INSERT INTO weekly_points (week, user_id, points, reached_at)"
     "  SELECT week, user_id, points, now FROM counted WHERE points > 0 ORDER BY week, user_id"
     "  ON CONFLICT (week, user_id) DO UPDATE SET points = weekly_points.points + EXCLUDED.points,"
     "  reached_at = EXCLUDED.reached_at RETURNING week, user_id, points)"
     " SELECT c.n IS NOT NULL,"
     "  CASE WHEN i.free_play THEN d.games"
     "   ELSE COALESCE((SELECT games FROM free_play_days WHERE user_id = i.user_id AND day = i.day), 0) END,"
     "  CASE WHEN a.points IS NOT NULL THEN a.points"
     "   ELSE COALESCE((SELECT points FROM weekly_points WHERE week = i.week AND user_id = i.user_id), 0) END"
     " FROM input i"
     " LEFT JOIN counted c ON c.n = i.n"
     " LEFT JOIN day_rows d ON i.free_play AND d.user_id = i.user_id AND d.day = i.day"
     " LEFT JOIN added a ON a.week = i.week AND a.user_id = i.user_id"
     " ORDER BY i.n"},
    {"free_play_count", "SELECT games FROM free_play_days WHERE user_id = $1 AND day = $2"},

    {"challenge_mark",
     "INSERT INTO challenge_done (user_id, version, done_at) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING RETURNING 1"},
    {"challenge_is_done", "SELECT 1 FROM challenge_done WHERE user_id = $1 AND version = $2"},
    // Serialises the choice of one day's pictures between processes (lock class "PEEP").
    {"daily_lock", "SELECT pg_advisory_xact_lock(1346718032, $1::integer)"},
    {"daily_pictures", "SELECT picture_id FROM daily_challenges WHERE day = $1 ORDER BY position"},
    {"daily_insert",
     "INSERT INTO daily_challenges (day, position, picture_id) "
     "SELECT $1::bigint, t.ord - 1, t.id FROM unnest($2::bigint[]) WITH ORDINALITY AS t(id, ord)"},

    {"pictures_all", "SELECT " PEELORA_PICTURE_COLUMNS " FROM pictures ORDER BY id"},
    {"pictures_by_ids", "SELECT " PEELORA_PICTURE_COLUMNS " FROM pictures WHERE id = ANY($1::bigint[])"},
    {"picture_ids", "SELECT id FROM pictures WHERE allowed_free_play = $1 ORDER BY id"},
    {"picture_id_by_path", "SELECT id FROM pictures WHERE image_path = $1 AND $1 <> ''"},
    {"picture_by_path_locked", "SELECT " PEELORA_PICTURE_COLUMNS " FROM pictures WHERE image_path = $1 FOR UPDATE"},
    {"picture_insert",
     "INSERT INTO pictures (category, url, image_path, should_be_scaled, allowed_free_play, challenge_version, "
     "option1_name, option1_correct, option2_name, option2_correct, option3_name, option3_correct, "
     "option4_name, option4_correct, width, height, changed_at) "
     "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17) "
     "ON CONFLICT DO NOTHING RETURNING id"},
    {"picture_update",
     "UPDATE pictures SET category = $2, url = $3, should_be_scaled = $4, allowed_free_play = $5, "
     "challenge_version = $6, option1_name = $7, option1_correct = $8, option2_name = $9, option2_correct = $10, "
     "option3_name = $11, option3_correct = $12, option4_name = $13, option4_correct = $14, width = $15, "
     "height = $16, changed_at = $17 WHERE id = $1"},
    // Serialises catalogue imports between processes (lock class "PEEC").
    {"catalogue_lock", "SELECT pg_advisory_xact_lock(1346718019, 0)"},
    {"catalogue_changed", "SELECT COALESCE(max(changed_at), 0) FROM pictures"},

    {"sent_pictures", "SELECT picture_id, sent_at FROM sent_pictures WHERE user_id = $1"},
    {"sent_record",
     "INSERT INTO sent_pictures (user_id, picture_id, sent_at) "
     "SELECT $1::bigint, id, $3::bigint FROM (SELECT DISTINCT unnest($2::bigint[]) AS id) t ORDER BY id "
     "ON CONFLICT (user_id, picture_id) DO UPDATE SET sent_at = EXCLUDED.sent_at"},

    // Byte order of keys and names, as the SQLite store gives, whatever the database's collation.
    {"config_all", "SELECT key, value FROM config_values ORDER BY key COLLATE \"C\""},
    // One statement each, so the value and its history row change together; "old" sees the
    // value from before the statement.
    {"config_set",
     "WITH old AS (SELECT value FROM config_values WHERE key = $1),"
     " written AS (INSERT INTO config_values (key, value) VALUES ($1, $2)"
     "  ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value)"
     " INSERT INTO config_changes (key, old_value, new_value, changed_at) VALUES ($1, (SELECT value FROM old), $2, $3)"},
    {"config_unset",
     "WITH removed AS (DELETE FROM config_values WHERE key = $1 RETURNING value)"
     " INSERT INTO config_changes (key, old_value, new_value, changed_at) SELECT $1, value, NULL, $2 FROM removed"
     " RETURNING 1"},
    {"config_changes_since",
     "SELECT key, old_value, new_value, changed_at FROM config_changes WHERE changed_at >= $1 ORDER BY changed_at, id"},

    {"analytics_insert",
     "INSERT INTO analytics_events (name, parameters, client_time, user_id, user_properties, received_at) "
     "SELECT * FROM unnest($1::text[], $2::text[], $3::bigint[], $4::text[], $5::text[], $6::bigint[])"},
    {"analytics_trim",
     "DELETE FROM analytics_events WHERE id <= (SELECT id FROM analytics_events ORDER BY id DESC OFFSET $1 LIMIT 1)"},
    {"analytics_counts",
     "SELECT name, count(*) FROM analytics_events GROUP BY name ORDER BY name COLLATE \"C\""},
    {"crash_insert",
     "INSERT INTO crash_reports (user_id, kind, message, details, client_time, received_at) "
     "SELECT * FROM unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::bigint[], $6::bigint[])"},
    {"crash_trim",
     "DELETE FROM crash_reports WHERE id <= (SELECT id FROM crash_reports ORDER BY id DESC OFFSET $1 LIMIT 1)"},
    {"crash_recent",
     "SELECT id, user_id, kind, message, details, client_time, received_at FROM crash_reports "
     "ORDER BY id DESC LIMIT $1"},
    {"crash_report",
     "SELECT id, user_id, kind, message, details, client_time, received_at FROM crash_reports WHERE id = $1"},
};

#undef PEELORA_PICTURE_COLUMNS

}  // namespace

void PostgresStatements::define(pqxx::connection& connection) {
  for (const Statement& statement : STATEMENTS) connection.prepare(statement.name, statement.sql);
}

}  // namespace peelora::server
