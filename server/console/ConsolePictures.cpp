/*
 * Lists the catalogue's pictures with how players guessed them, and adds new ones. list checks its
 * parameters, joins all pictures with the guess totals by the address the game is given, then
 * filters, sorts and cuts out one page. The totals come through a memo, so they can lag behind the
 * store, while the pictures are read on each call. add leaves the checking to AdminFunctions and
 * replies with the picture as stored.
 */
#include "server/console/ConsolePictures.hpp"

#include <algorithm>
#include <functional>

#include "server/console/ConsoleError.hpp"
#include "server/domain/PictureJson.hpp"
#include "server/functions/AdminFunctions.hpp"
#include "server/functions/FunctionError.hpp"

namespace peelora::server {

namespace {

// A share of the guesses, or nothing without guesses.
std::optional<double> share(int64_t part, int64_t whole) {
  // 3 of 4 gives 0.75. Without guesses the result is empty and not 0, which would read as all
  // wrong.
  if (whole <= 0) return std::nullopt;
  return static_cast<double>(part) / static_cast<double>(whole);
}

// A null pointer stands for a picture that has no guess totals.
std::optional<double> correctShare(const GuessTotals* totals) {
  return totals != nullptr ? share(totals->correct, totals->guesses) : std::nullopt;
}

// "picture_reveal" is the share of the card still covered.
std::optional<double> revealedShare(const GuessTotals* totals) {
  // Averages only the guesses that carry a reveal value: a sum of 1.5 over 2 such guesses is 0.75
  // covered, so 0.25 revealed.
  if (totals == nullptr || totals->withReveal <= 0) return std::nullopt;
  return 1.0 - totals->revealSum / static_cast<double>(totals->withReveal);
}

ConsoleJson::Json optional(std::optional<double> value) {
  return value ? ConsoleJson::Json(*value) : ConsoleJson::Json(nullptr);
}

// The address the game is handed for the picture, which its "guess" events name.
std::string gameUrl(const PictureRecord& picture, const std::string& publicBaseUrl) {
  // The picture's own address wins over one built from its path. The reply's "url" and the lookup
  // of guesses both use this function, so they must keep agreeing for guesses to be found.
  return picture.url.empty() ? PictureJson::publicUrl(picture.imagePath, publicBaseUrl) : picture.url;
}

const char* useOf(const PictureRecord& picture) { return picture.allowedFreePlay ? "freePlay" : "challenge"; }

// One row to sort. It owns nothing: the pointers lead into list's vector of pictures and map of
// totals, which must stay alive and unchanged while rows are in use; guesses is null when there
// are none.
struct Listed {
  const PictureRecord* picture;
  const GuessTotals* guesses;
};

// Orders pictures by one column; a picture without a value comes last whatever the direction.
std::function<bool(const Listed&, const Listed&)> ordering(const std::string& sort, bool descending) {
  using Value = std::optional<double>;
  // Set only for the three numeric columns. category and id return comparators of their own, and
  // an unknown name throws.
  std::function<Value(const Listed&)> value;
  if (sort == "guesses") {
    value = [](const Listed& l) { return l.guesses ? Value(static_cast<double>(l.guesses->guesses)) : Value(); };
  } else if (sort == "correctShare") {
    value = [](const Listed& l) { return correctShare(l.guesses); };
  } else if (sort == "revealedShare") {
    value = [](const Listed& l) { return revealedShare(l.guesses); };
  } else if (sort == "category") {
    return [descending](const Listed& a, const Listed& b) {
      if (a.picture->category != b.picture->category) {
        return descending ? a.picture->category > b.picture->category : a.picture->category < b.picture->category;
      }
      // Within a category the id ascends in either direction.
      return a.picture->id < b.picture->id;
    };
  } else if (sort == "id" || sort.empty()) {
    return [descending](const Listed& a, const Listed& b) {
      return descending ? a.picture->id > b.picture->id : a.picture->id < b.picture->id;
    };
  } else {
    throw ConsoleError::badRequest("\"sort\" is one of id, category, guesses, correctShare, revealedShare");
  }
  // The value function is captured by copy, because the comparator outlives this call.
  return [value, descending](const Listed& a, const Listed& b) {
    Value x = value(a), y = value(b);
    // With one value missing, the picture that has one goes first, and descending plays no part.
    // Equal or missing values on both sides fall through to the id, so the order is the same on
    // each request.
    if (x.has_value() != y.has_value()) return x.has_value();
    if (x && *x != *y) return descending ? *x > *y : *x < *y;
    return a.picture->id < b.picture->id;
  };
}

}  // namespace

// Returns the totals by picture address, kept under a single key. The time to live is multiplied
// by 1000 because the memo counts in milliseconds.
std::map<std::string, GuessTotals> ConsolePictures::guessTotals() {
  return guesses_.get(0, context_.clock.nowMillis(), GUESSES_TIME_TO_LIVE.count() * 1000, [this] {
    std::map<std::string, GuessTotals> byUrl;
    for (GuessTotals& totals : context_.store.guessTotals()) {
      std::string url = totals.pictureUrl;
      // Should two rows carry the same address, the later one replaces the earlier.
      byUrl[url] = std::move(totals);
    }
    return byUrl;
  });
}

// guesses may be null: the count is then 0 and both shares are null.
ConsoleJson::Json ConsolePictures::pictureJson(const PictureRecord& picture, const GuessTotals* guesses) const {
  ConsoleJson::Json entry;
  entry["id"] = picture.id;
  entry["category"] = picture.category;
  entry["use"] = useOf(picture);
  entry["url"] = gameUrl(picture, context_.publicBaseUrl);
  // A bundled picture is shown from this server, so a page needs no other origin for it.
  entry["thumbnailUrl"] = picture.url.empty() ? "/pictures/" + PictureJson::encodePath(picture.imagePath) : picture.url;
  entry["shouldBeScaled"] = picture.shouldBeScaled;
  entry["allowedFreePlay"] = picture.allowedFreePlay;
  entry["challengeVersion"] = picture.challengeVersion;
  entry["width"] = picture.width;
  entry["height"] = picture.height;
  ConsoleJson::Json& options = entry["options"] = ConsoleJson::Json::array();
  for (const OptionRecord& option : picture.options) {
    ConsoleJson::Json item;
    item["name"] = option.name;
    item["correct"] = option.correct;
    options.push_back(std::move(item));
  }
  entry["guesses"] = guesses != nullptr ? guesses->guesses : 0;
  entry["correctShare"] = optional(correctShare(guesses));
  entry["revealedShare"] = optional(revealedShare(guesses));
  return entry;
}

ConsoleJson::Json ConsolePictures::list(const ConsoleQuery& query) {
  const std::string category = query.text("category");
  const std::string use = query.text("use");
  if (!use.empty() && use != "freePlay" && use != "challenge") {
    throw ConsoleError::badRequest("\"use\" is freePlay or challenge");
  }
  const std::string order = query.text("order");
  if (!order.empty() && order != "asc" && order != "desc") throw ConsoleError::badRequest("\"order\" is asc or desc");
  // Only "desc" turns the order round; an empty order is ascending. An unknown sort throws here,
  // before the store is read.
  auto sorted = ordering(query.text("sort"), order == "desc");
  const int64_t offset = query.offset();
  const int64_t limit = query.limit();

  // Both collections are held until the end of the method, as the rows in listed point into them.
  const std::vector<PictureRecord> pictures = context_.store.allPictures();
  const std::map<std::string, GuessTotals> guesses = guessTotals();

  ConsoleJson::Json body;
  std::map<std::string, std::pair<int64_t, int64_t>> perCategory;  // category -> (free play, challenge)
  int64_t freePlay = 0;
  std::vector<Listed> listed;
  for (const PictureRecord& picture : pictures) {
    // Counted before the filters below, so the counts and the list of categories cover the whole
    // catalogue, whatever the query asks for.
    auto& counts = perCategory[picture.category];
    (picture.allowedFreePlay ? counts.first : counts.second)++;
    freePlay += picture.allowedFreePlay ? 1 : 0;
    if (!category.empty() && picture.category != category) continue;
    if (!use.empty() && use != useOf(picture)) continue;
    // A picture without totals is still listed, with a null pointer.
    auto found = guesses.find(gameUrl(picture, context_.publicBaseUrl));
    listed.push_back(Listed{&picture, found == guesses.end() ? nullptr : &found->second});
  }
  ConsoleJson::Json byCategory = ConsoleJson::Json::array();
  ConsoleJson::Json categories = ConsoleJson::Json::array();
  for (const auto& [name, uses] : perCategory) {
    ConsoleJson::Json entry;
    entry["category"] = name;
    entry["total"] = uses.first + uses.second;
    entry["freePlay"] = uses.first;
    entry["challenge"] = uses.second;
    byCategory.push_back(std::move(entry));
    categories.push_back(name);
  }
  body["counts"]["total"] = pictures.size();
  body["counts"]["byUse"]["freePlay"] = freePlay;
  // A picture is one or the other, so 10 pictures with 7 for free play leave 3 for challenges.
  body["counts"]["byUse"]["challenge"] = static_cast<int64_t>(pictures.size()) - freePlay;
  body["counts"]["byCategory"] = std::move(byCategory);
  body["categories"] = std::move(categories);

  std::stable_sort(listed.begin(), listed.end(), sorted);
  // This total counts the pictures left after filtering, unlike counts.total above.
  body.update(ConsoleJson::page(static_cast<int64_t>(listed.size()), offset, limit));
  ConsoleJson::Json& page = body["pictures"] = ConsoleJson::Json::array();
  // Only the pictures of the page are turned into JSON. An offset at or past the end gives an
  // empty page.
  for (size_t i = static_cast<size_t>(offset); i < listed.size() && page.size() < static_cast<size_t>(limit); ++i) {
    page.push_back(pictureJson(*listed[i].picture, listed[i].guesses));
  }
  return body;
}

// Throws a 400 when the body is no object or the picture is refused, and a 404 when it cannot be
// read back.
ConsoleJson::Json ConsolePictures::add(const std::string& body) {
  ConsoleJson::Json picture = ConsoleJson::Json::parse(body, nullptr, false);
  if (!picture.is_object()) throw ConsoleError::badRequest("The body must be the picture as a JSON object");
  int64_t id = 0;
  try {
    // The parsed object is written out again as text, since the checked function takes a string.
    // Its refusal becomes a ConsoleError, as handle would otherwise answer it as an internal
    // error.
    id = AdminFunctions::addCheckedPicture(context_.backend, picture.dump());
  } catch (const FunctionError& refused) {
    throw ConsoleError::badRequest(refused.what());
  }
  // Read back by its new id, so the reply shows the stored record and not the operator's input.
  std::vector<PictureRecord> added = context_.store.picturesByIds({id});
  if (added.empty()) throw ConsoleError::notFound("The new picture is gone already");
  ConsoleJson::Json reply;
  reply["status"] = "ADDED";
  // No totals are looked up for a new picture, so it starts with 0 guesses and null shares.
  reply["picture"] = pictureJson(added.front(), nullptr);
  return reply;
}

}  // namespace peelora::server
