// SqliteStore: the picture catalogue and what was sent to which device.
#include "server/store/StoreError.hpp"
#include "server/store/sqlite/SqliteStore.hpp"

namespace peelora::server {

namespace {

// readPicture relies on this order by position, and bindPicture, INSERT_PICTURE and the UPDATE in
// importCataloguePicture follow it without id. A new column has to be added to all of them.
const std::string PICTURE_COLUMNS =
    "id, category, url, image_path, should_be_scaled, allowed_free_play, challenge_version, "
    "option1_name, option1_correct, option2_name, option2_correct, option3_name, option3_correct, "
    "option4_name, option4_correct, width, height";

PictureRecord readPicture(const SqliteStatement& row) {
  PictureRecord picture;
  picture.id = row.columnInt(0);
  picture.category = row.columnText(1);
  picture.url = row.columnText(2);
  picture.imagePath = row.columnText(3);
  picture.shouldBeScaled = row.columnBool(4);
  picture.allowedFreePlay = row.columnBool(5);
  picture.challengeVersion = row.columnInt(6);
  // An option's name and flag sit side by side, at 7 + 2i and 8 + 2i: the last option, i = 3,
  // reads columns 13 and 14, right before width at 15.
  for (int i = 0; i < 4; ++i) {
    picture.options[i].name = row.columnText(7 + 2 * i);
    picture.options[i].correct = row.columnBool(8 + 2 * i);
  }
  picture.width = static_cast<int>(row.columnInt(15));
  picture.height = static_cast<int>(row.columnInt(16));
  return picture;
}

// Binds every column but id, in the order of PICTURE_COLUMNS, to ?1 .. ?16, and changed_at to ?17.
void bindPicture(SqliteStatement& statement, const PictureRecord& picture, int64_t nowMillis) {
  statement.bind(1, picture.category).bind(2, picture.url).bind(3, picture.imagePath);
  statement.bindBool(4, picture.shouldBeScaled).bindBool(5, picture.allowedFreePlay);
  statement.bind(6, picture.challengeVersion);
  // The numbers match those in readPicture although parameters count from 1 and columns from 0,
  // because id, column 0, is not bound: option1_name is column 7 and also ?7.
  for (int i = 0; i < 4; ++i) {
    statement.bind(7 + 2 * i, picture.options[i].name).bindBool(8 + 2 * i, picture.options[i].correct);
  }
  statement.bind(15, int64_t{picture.width}).bind(16, int64_t{picture.height}).bind(17, nowMillis);
}

// Leaves id out, so SQLite assigns it and addPicture can read it back.
const std::string INSERT_PICTURE =
    "INSERT INTO pictures (category, url, image_path, should_be_scaled, allowed_free_play, challenge_version, "
    "option1_name, option1_correct, option2_name, option2_correct, option3_name, option3_correct, "
    "option4_name, option4_correct, width, height, changed_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)";

// The second condition keeps an empty path from matching pictures stored without one. On the
// writer's connection this also sees rows inserted earlier in the same transaction.
std::optional<PictureRecord> pictureWithImagePath(SqliteConnection& connection, const std::string& imagePath) {
  SqliteStatement statement =
      connection.statement("SELECT " + PICTURE_COLUMNS + " FROM pictures WHERE image_path = ?1 AND image_path <> ''");
  statement.bind(1, imagePath);
  if (!statement.step()) return std::nullopt;
  return readPicture(statement);
}

}  // namespace

std::vector<PictureRecord> SqliteStore::allPictures() {
  auto reader = readers_.acquire();
  SqliteStatement statement = reader->statement("SELECT " + PICTURE_COLUMNS + " FROM pictures ORDER BY id");
  std::vector<PictureRecord> pictures;
  while (statement.step()) pictures.push_back(readPicture(statement));
  return pictures;
}

// Pictures come back in the order of ids, and an id that is not stored is skipped: 5, 99, 3
// without a picture 99 gives 5, 3. Positions therefore need not line up with the request, and an
// id given twice is returned twice.
std::vector<PictureRecord> SqliteStore::picturesByIds(const std::vector<int64_t>& ids) {
  auto reader = readers_.acquire();
  std::vector<PictureRecord> pictures;
  for (int64_t id : ids) {
    SqliteStatement statement = reader->statement("SELECT " + PICTURE_COLUMNS + " FROM pictures WHERE id = ?1");
    statement.bind(1, id);
    if (statement.step()) pictures.push_back(readPicture(statement));
  }
  return pictures;
}

// Passing false selects the pictures barred from free play, not all pictures.
std::vector<int64_t> SqliteStore::pictureIds(bool allowedFreePlay) {
  auto reader = readers_.acquire();
  SqliteStatement statement =
      reader->statement("SELECT id FROM pictures WHERE allowed_free_play = ?1 ORDER BY id");
  statement.bindBool(1, allowedFreePlay);
  std::vector<int64_t> ids;
  while (statement.step()) ids.push_back(statement.columnInt(0));
  return ids;
}

std::optional<int64_t> SqliteStore::pictureIdByImagePath(const std::string& imagePath) {
  auto reader = readers_.acquire();
  auto picture = pictureWithImagePath(*reader, imagePath);
  if (!picture) return std::nullopt;
  return picture->id;
}

// The duplicate checks and the insert share one writer transaction, so no other write can add the
// same url or path between them. An empty url or path is not treated as a duplicate. No id is
// returned when the picture is already there.
std::optional<int64_t> SqliteStore::addPicture(const PictureRecord& picture, int64_t nowMillis) {
  return writer_->write([&](SqliteConnection& connection) -> std::optional<int64_t> {
    if (!picture.url.empty()) {
      SqliteStatement same = connection.statement("SELECT 1 FROM pictures WHERE url = ?1 AND url <> ''");
      same.bind(1, picture.url);
      if (same.step()) return std::nullopt;
    }
    if (!picture.imagePath.empty() && pictureWithImagePath(connection, picture.imagePath)) return std::nullopt;
    SqliteStatement insert = connection.statement(INSERT_PICTURE);
    bindPicture(insert, picture, nowMillis);
    insert.run();
    // Has to be read inside the job, since the insert of a later job on this connection would
    // replace it.
    return connection.lastInsertId();
  });
}

ImportOutcome SqliteStore::importCataloguePicture(const PictureRecord& picture, int64_t nowMillis) {
  // The image path is the key by which an import finds its stored picture. The check comes before
  // the job is queued, so a refused picture never reaches the writer.
  if (picture.imagePath.empty()) throw StoreError("a bundled picture needs its image path");
  return writer_->write([&](SqliteConnection& connection) {
    auto existing = pictureWithImagePath(connection, picture.imagePath);
    if (!existing) {
      SqliteStatement insert = connection.statement(INSERT_PICTURE);
      bindPicture(insert, picture, nowMillis);
      insert.run();
      return ImportOutcome::ADDED;
    }
    PictureRecord wanted = picture;
    // The match was made by path alone, so the stored id is taken over to keep it from counting as
    // a difference.
    wanted.id = existing->id;
    // An unchanged picture is not rewritten: its changed_at stays, and repeating the same import
    // does not move catalogueChangedAtMillis.
    if (wanted == *existing) return ImportOutcome::UNCHANGED;
    SqliteStatement update = connection.statement(
        "UPDATE pictures SET category = ?1, url = ?2, image_path = ?3, should_be_scaled = ?4, allowed_free_play = ?5, "
        "challenge_version = ?6, option1_name = ?7, option1_correct = ?8, option2_name = ?9, option2_correct = ?10, "
        "option3_name = ?11, option3_correct = ?12, option4_name = ?13, option4_correct = ?14, width = ?15, "
        "height = ?16, changed_at = ?17 WHERE id = ?18");
    bindPicture(update, picture, nowMillis);
    // bindPicture fills ?1 to ?17, which leaves ?18 for the row to update.
    update.bind(18, existing->id);
    update.run();
    return ImportOutcome::UPDATED;
  });
}

int64_t SqliteStore::catalogueChangedAtMillis() {
  auto reader = readers_.acquire();
  SqliteStatement statement = reader->statement("SELECT COALESCE(MAX(changed_at), 0) FROM pictures");
  return statement.step() ? statement.columnInt(0) : 0;
}

std::map<int64_t, int64_t> SqliteStore::sentPictures(int64_t userId) {
  auto reader = readers_.acquire();
  SqliteStatement statement = reader->statement("SELECT picture_id, sent_at FROM sent_pictures WHERE user_id = ?1");
  statement.bind(1, userId);
  std::map<int64_t, int64_t> sent;
  while (statement.step()) sent[statement.columnInt(0)] = statement.columnInt(1);
  return sent;
}

// Sending a picture again overwrites its time instead of adding a row, so sentPictures gives the
// time recorded last. An id listed twice takes the update branch the second time and does not fail
// the job.
void SqliteStore::recordSentPictures(int64_t userId, const std::vector<int64_t>& pictureIds, int64_t nowMillis) {
  writer_->write([&](SqliteConnection& connection) {
    for (int64_t pictureId : pictureIds) {
      SqliteStatement statement = connection.statement(
          "INSERT INTO sent_pictures (user_id, picture_id, sent_at) VALUES (?1, ?2, ?3) "
          "ON CONFLICT (user_id, picture_id) DO UPDATE SET sent_at = excluded.sent_at");
      statement.bind(1, userId).bind(2, pictureId).bind(3, nowMillis);
      statement.run();
    }
  });
}

}  // namespace peelora::server
