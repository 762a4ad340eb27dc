#include "server/store/sqlite/SqliteSchema.hpp"

#include <string>
#include <utility>
#include <vector>

#include "server/domain/UserNames.hpp"

#include "server/store/Store.hpp"
#include "server/store/StoreError.hpp"

namespace peelora::server {

namespace {

// Names are compared by their confusable skeleton from version 2 on: stored names get theirs
// computed here. Two old names that now share one both stay; the next new one is refused.
void fillNameSkeletons(SqliteConnection& connection) {
  std::vector<std::pair<int64_t, std::string>> users;
  {
    SqliteStatement all = connection.statement("SELECT id, username FROM users");
    while (all.step()) users.emplace_back(all.columnInt(0), all.columnText(1));
  }
  for (const auto& [id, username] : users) {
    SqliteStatement update = connection.statement("UPDATE users SET name_skeleton = ?1 WHERE id = ?2");
    update.bind(1, UserNames::skeleton(username)).bind(2, id);
    update.run();
  }
}

struct Migration {
  const char* sql;
  void (*fill)(SqliteConnection&);  // after the SQL; may be null
};

// Index i takes the file from version i to version i + 1.
const Migration MIGRATIONS[] = {
    {R"sql(
CREATE TABLE users (
  id INTEGER PRIMARY KEY,
  device_id TEXT NOT NULL UNIQUE,
  username TEXT NOT NULL,
  username_key TEXT NOT NULL UNIQUE,
  is_premium INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE TABLE weekly_points (
  week INTEGER NOT NULL,
  user_id INTEGER NOT NULL REFERENCES users(id),
  points INTEGER NOT NULL,
  reached_at INTEGER NOT NULL,
  PRIMARY KEY (week, user_id)
) WITHOUT ROWID;
CREATE INDEX weekly_points_rank ON weekly_points (week, points DESC, reached_at, user_id);
CREATE INDEX weekly_points_user ON weekly_points (user_id, week DESC);
CREATE TABLE free_play_days (
  user_id INTEGER NOT NULL REFERENCES users(id),
  day INTEGER NOT NULL,
  games INTEGER NOT NULL,
  PRIMARY KEY (user_id, day)
) WITHOUT ROWID;
CREATE TABLE challenge_points (
  user_id INTEGER NOT NULL REFERENCES users(id),
  day INTEGER NOT NULL,
  points INTEGER NOT NULL,
  added_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, day)
) WITHOUT ROWID;
CREATE TABLE challenge_done (
  user_id INTEGER NOT NULL REFERENCES users(id),
  version INTEGER NOT NULL,
  done_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, version)
) WITHOUT ROWID;
CREATE TABLE pictures (
  id INTEGER PRIMARY KEY,
  category TEXT NOT NULL,
  url TEXT NOT NULL DEFAULT '',
  image_path TEXT NOT NULL DEFAULT '',
  should_be_scaled INTEGER NOT NULL,
  allowed_free_play INTEGER NOT NULL,
  challenge_version INTEGER NOT NULL,
  option1_name TEXT NOT NULL, option1_correct INTEGER NOT NULL,
  option2_name TEXT NOT NULL, option2_correct INTEGER NOT NULL,
  option3_name TEXT NOT NULL, option3_correct INTEGER NOT NULL,
  option4_name TEXT NOT NULL, option4_correct INTEGER NOT NULL,
  width INTEGER NOT NULL,
  height INTEGER NOT NULL,
  changed_at INTEGER NOT NULL
);
CREATE UNIQUE INDEX pictures_url ON pictures (url) WHERE url <> '';
CREATE UNIQUE INDEX pictures_image_path ON pictures (image_path) WHERE image_path <> '';
CREATE INDEX pictures_free_play ON pictures (allowed_free_play, id);
CREATE TABLE daily_challenges (
  day INTEGER NOT NULL,
  position INTEGER NOT NULL,
  picture_id INTEGER NOT NULL REFERENCES pictures(id),
  PRIMARY KEY (day, position)
) WITHOUT ROWID;
CREATE TABLE sent_pictures (
  user_id INTEGER NOT NULL REFERENCES users(id),
  picture_id INTEGER NOT NULL REFERENCES pictures(id),
  sent_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, picture_id)
) WITHOUT ROWID;
CREATE TABLE config_values (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE analytics_events (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  parameters TEXT NOT NULL,
  client_time INTEGER NOT NULL,
  user_id TEXT NOT NULL,
  user_properties TEXT NOT NULL,
  received_at INTEGER NOT NULL
);
CREATE INDEX analytics_events_name ON analytics_events (name);
CREATE TABLE crash_reports (
  id INTEGER PRIMARY KEY,
  user_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  message TEXT NOT NULL,
  details TEXT NOT NULL,
  client_time INTEGER NOT NULL,
  received_at INTEGER NOT NULL
);
)sql",
     nullptr},
    {R"sql(
ALTER TABLE users ADD COLUMN name_skeleton TEXT NOT NULL DEFAULT '';
CREATE INDEX users_name_skeleton ON users (name_skeleton);
)sql",
     fillNameSkeletons},
    {R"sql(
CREATE TABLE config_changes (
  id INTEGER PRIMARY KEY,
  key TEXT NOT NULL,
  old_value TEXT,
  new_value TEXT,
  changed_at INTEGER NOT NULL
);
CREATE INDEX config_changes_time ON config_changes (changed_at);
)sql",
     nullptr},
    // The operator console's counts per day and its lists of events.
    {R"sql(
CREATE INDEX free_play_days_day ON free_play_days (day, user_id);
CREATE INDEX challenge_points_day ON challenge_points (day, user_id);
CREATE INDEX users_created ON users (created_at);
CREATE INDEX analytics_events_name_time ON analytics_events (name, received_at);
)sql",
     nullptr},
    // The points log in front of the file (SqlitePointsLog): the last record applied, written in
    // the transaction that applies it. PostgreSQL has no such log; its version 5 changes nothing.
    {R"sql(
CREATE TABLE points_log (
  applied_seq INTEGER NOT NULL
);
INSERT INTO points_log (applied_seq) VALUES (0);
)sql",
     nullptr},
    // Free-play days keyed by day first, without the index by day: a day's new rows then go to the
    // few pages at that day's end of one tree, where they went to a page anywhere in the table and
    // one in the index before (two pages written a player's first game of a day, at a million
    // players). A player's days are found by a seek per stored day (SqliteStoreConsole). The
    // reference to users goes too: its check read a page anywhere in users for each new row,
    // which pushed the points' pages out of the writer's cache (a quarter of the applying time),
    // and the rows are only written for a player the store has just found (accounts stay).
    {R"sql(
CREATE TABLE free_play_days_by_day (
  user_id INTEGER NOT NULL,
  day INTEGER NOT NULL,
  games INTEGER NOT NULL,
  PRIMARY KEY (day, user_id)
) WITHOUT ROWID;
INSERT INTO free_play_days_by_day (user_id, day, games) SELECT user_id, day, games FROM free_play_days ORDER BY day, user_id;
DROP TABLE free_play_days;
ALTER TABLE free_play_days_by_day RENAME TO free_play_days;
)sql",
     nullptr},
};

constexpr int MIGRATION_COUNT = static_cast<int>(sizeof(MIGRATIONS) / sizeof(MIGRATIONS[0]));
static_assert(MIGRATION_COUNT == STORE_SCHEMA_VERSION, "one migration per schema version");

}  // namespace

int SqliteSchema::version(SqliteConnection& connection) {
  SqliteStatement statement = connection.statement("PRAGMA user_version");
  return statement.step() ? static_cast<int>(statement.columnInt(0)) : 0;
}

void SqliteSchema::migrate(SqliteConnection& connection) {
  connection.exec("BEGIN IMMEDIATE");
  try {
    int current = version(connection);
    if (current > STORE_SCHEMA_VERSION) {
      throw StoreError("the database has schema version " + std::to_string(current) + ", newer than this server's " +
                       std::to_string(STORE_SCHEMA_VERSION));
    }
    for (int v = current; v < STORE_SCHEMA_VERSION; ++v) {
      connection.exec(MIGRATIONS[v].sql);
      if (MIGRATIONS[v].fill != nullptr) MIGRATIONS[v].fill(connection);
      connection.exec("PRAGMA user_version = " + std::to_string(v + 1));
    }
    connection.exec("COMMIT");
  } catch (...) {
    connection.exec("ROLLBACK");
    throw;
  }
}

}  // namespace peelora::server
