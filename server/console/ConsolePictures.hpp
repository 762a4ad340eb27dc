#pragma once

#include <chrono>
#include <map>
#include <string>

#include "server/console/ConsoleContext.hpp"
#include "server/console/ConsoleJson.hpp"
#include "server/console/ConsoleMemo.hpp"
#include "server/console/ConsoleQuery.hpp"

namespace peelora::server {

// The pictures page: GET /console/api/pictures (counts, and the catalogue with how each picture
// fares in the "guess" events, filtered, sorted, in pages) and POST /console/api/pictures (a new
// picture, through the checks of "addPicture"). Adding up the kept guesses reads every one of
// them, so the totals are kept for a while; the catalogue itself is read every time.
class ConsolePictures {
 public:
  static constexpr std::chrono::seconds GUESSES_TIME_TO_LIVE{60};

  explicit ConsolePictures(ConsoleContext& context) : context_(context) {}

  ConsoleJson::Json list(const ConsoleQuery& query);
  // The body is the picture object that "addPicture" takes as text.
  ConsoleJson::Json add(const std::string& body);

 private:
  ConsoleJson::Json pictureJson(const PictureRecord& picture, const GuessTotals* guesses) const;
  // picture_url -> its totals.
  std::map<std::string, GuessTotals> guessTotals();

  ConsoleContext& context_;
  ConsoleMemo<int, std::map<std::string, GuessTotals>> guesses_;
};

}  // namespace peelora::server
