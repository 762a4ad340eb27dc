/*
 * Fills the leaderboard screen from three backend answers that may come in different orders.
 * start() asks for the metadata and the current list; the metadata answer sets the countdown's
 * clock and leads to a third lookup, last week's list. The current list starts a routine that
 * waits until previousTopUsers has a value, then takes the overlay off, shows the winner and makes
 * the rows. Answers pass through the Dispatcher and test their reference to the manager before
 * touching it, as the scene may be gone by then.
 */
#include "leaderboard/LeaderboardSceneManager.hpp"

#include "backend/MetadataDao.hpp"
#include "backend/UsersDao.hpp"
#include "core/AudioUtils.hpp"
#include "core/GameFlow.hpp"
#include "core/SceneUtils.hpp"
#include "core/SharedData.hpp"
#include "engine/Dispatcher.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/Resources.hpp"
#include "engine/Time.hpp"
#include "leaderboard/LeaderboardItem.hpp"
#include "leaderboard/WeeklyCountdown.hpp"
#include "platform/services/KeyValueStore.hpp"

namespace peelora {

namespace {

constexpr int64_t SECONDS_PER_WEEK = 7 * 24 * 60 * 60;
constexpr const char* NAME_KEY = "name";
constexpr const char* NO_NAME = "-";
constexpr const char* WAITING = "Waiting for information about provious users";
constexpr const char* FROM_CACHE = "Fetch from cache";
constexpr const char* FROM_SERVER = "Fetch from server";
constexpr const char* NO_WINNER_POINTS = "No weekly points in winner data...";
constexpr Color OWN_ROW_COLOR{0, 255, 0, 255};

std::string pointsLine(int64_t points) { return "You have " + std::to_string(points) + " points!"; }

}  // namespace

std::optional<LeaderboardSceneManager::LeaderboardIcon> LeaderboardSceneManager::iconForPlace(
    std::optional<int32_t> place) {
  // With absent and out-of-range places gone here, the default below covers just 4 to 100: place 3
  // gives BRONZE, 4 gives TOP100 and 101 no medal.
  if (!place || *place < 1 || *place > 100) return std::nullopt;
  switch (*place) {
    case 1: return LeaderboardIcon::GOLD;
    case 2: return LeaderboardIcon::SILVER;
    case 3: return LeaderboardIcon::BRONZE;
    default: return LeaderboardIcon::TOP100;
  }
}

void LeaderboardSceneManager::start() {
  if (backToMainMenuButton) {
    backToMainMenuButton->onClick.addListener([this] {
      AudioUtils::getInstance().playClick();
      SceneUtils::backToMenu(loadingScreen);
    });
  }
  // Goes up before the requests are sent; FillLeaderboard() takes it down.
  if (loadingScreen) loadingScreen->setActive(true);

  Ref<LeaderboardSceneManager> self(this);
  auto onError = [self](const FunctionsFailure& failure) { LeaderboardSceneManager::onError(self, failure); };
  MetadataDao::getMetadata(
      [self](std::shared_ptr<const MetadataDto> metadata) {
        Dispatcher::instance().enqueue([self, metadata] {
          if (self) self->onMetadata(*metadata);
        });
      },
      onError);
  // Loaded before the leaderboard is asked for, because the rows look their medals up here once
  // that answer is in.
  icons[LeaderboardIcon::GOLD] = Resources::loadSprite(GOLD_MEDAL);
  icons[LeaderboardIcon::SILVER] = Resources::loadSprite(SILVER_MEDAL);
  icons[LeaderboardIcon::BRONZE] = Resources::loadSprite(BRONZE_MEDAL);
  icons[LeaderboardIcon::TOP100] = Resources::loadSprite(TOP100_MEDAL);
  UsersDao::getLeaderbord(
      [self](std::shared_ptr<const LeaderboardDto> leaderboard) {
        Dispatcher::instance().enqueue([self, leaderboard] {
          if (self) self->onLeaderboard(*leaderboard);
        });
      },
      onError);
}

// Static and given a reference, so that a failure arriving after the manager is gone can still be
// received and then dropped.
void LeaderboardSceneManager::onError(Ref<LeaderboardSceneManager> self, const FunctionsFailure& failure) {
  Dispatcher::instance().enqueue([self, failure] {
    // The overlay stays; the error screen is over it, and it belongs to the scene still shown.
    if (self) GameFlow::showErrorScreen(failure);
  });
}

void LeaderboardSceneManager::update(float) {
  if (Input::backKeyDown()) SceneUtils::backToMenu(loadingScreen);
}

void LeaderboardSceneManager::onMetadata(const MetadataDto& metadata) {
  // A week is 604,800 seconds, so a start of 1,000,000 ends at 1,604,800.
  weeklyChallangeEndDate = metadata.lastWeeklyChallangeStart + SECONDS_PER_WEEK;
  currentDateTimeFromServer = static_cast<double>(metadata.currentTimestamp);
  // Belongs to the server time set just above: updateCountdown() adds only what has passed since
  // this moment, so the two must change together.
  clockMovedAt_ = Time::realTime();
  // Must be set before the fetch, since the winner's points are later matched by this version:
  // with week 12 running it is 11.
  lastWeeklyVersion = metadata.currentWeeklyChallange - 1;
  fetchPreviousLeaders(lastWeeklyVersion);
  invokeRepeating([this] { updateCountdown(); }, 1.0f, COUNTDOWN_PERIOD_SECONDS);
}

void LeaderboardSceneManager::onLeaderboard(const LeaderboardDto& leaderboard) {
  if (currentPoints) currentPoints->text = pointsLine(leaderboard.playerPoints);
  // The routine dereferences this without a test, so it has to be set before the routine starts.
  currentTopUsers = leaderboard.topPlayers;
  startRoutine(FillLeaderboard());
}

Routine LeaderboardSceneManager::FillLeaderboard() {
  Log::info(WAITING);
  // An empty list counts as known and ends the wait. Only an unset one holds the routine, which is
  // what a failed lookup leaves behind.
  auto known = [this] { return previousTopUsers.has_value(); };
  co_await until(known);
  showAsPreviousWinner();
  if (loadingScreen) loadingScreen->setActive(false);
  const std::map<std::string, int32_t> places = getPreviousUsernamesPositionMap();
  int32_t rank = 0;
  for (const UserPtr& user : *currentTopUsers) {
    // The rank is the position in the list as received, from 1, so players with equal points still
    // get different ranks.
    ++rank;
    const std::string own = KeyValueStore::instance().getString(NAME_KEY, NO_NAME);
    const std::string name = user->username.value_or("");
    // Without a stored name the default matches no row, not even one the backend calls "-".
    const bool isCurrentPlayer = user->username && own != NO_NAME && own == name;
    // The medal is for last week's place, not the present rank: a player now fifth who came second
    // last week gets silver.
    std::optional<int32_t> place;
    if (auto found = places.find(name); user->username && found != places.end()) place = found->second;
    const auto medal = iconForPlace(place);
    addItemToLeaderBoard(rank, name, user->currentWeeklyPoints, isCurrentPlayer,
                         medal ? icons[*medal] : nullptr);
  }
}

void LeaderboardSceneManager::addItemToLeaderBoard(int32_t rank, const std::string& username, int64_t points,
                                                   bool isCurrentPlayer, std::shared_ptr<Sprite> icon) {
  if (!leaderboardContent || !leaderboardItemTemplate) return;
  GameObject& row = leaderboardItemTemplate.instantiate(*leaderboardContent);
  LeaderboardItem* item = row.getComponent<LeaderboardItem>();
  if (!item) return;
  item->setRank(rank);
  item->setUsername(username);
  item->setPoints(points);
  // A tap on the medal refreshes the countdown at once instead of waiting for the next periodic
  // call.
  item->setIconClickAction([this] { updateCountdown(); });
  // Without a medal the row keeps whatever icon its template has.
  if (icon) item->setIcon(std::move(icon));
  if (isCurrentPlayer) {
    item->setColor(OWN_ROW_COLOR);
    item->showOwnRowMarker();
  }
}

void LeaderboardSceneManager::updateCountdown() {
  // Whatever calls it, the server's clock moves by the time that really passed.
  const double now = Time::realTime();
  // If the server's time was 1000.0 at real time 50.0, a call at 57.5 moves it to 1007.5. The mark
  // below moves along, or the next call would count the same seconds again, and calls come from
  // both the timer and taps.
  currentDateTimeFromServer += now - clockMovedAt_;
  clockMovedAt_ = now;
  if (countdown) {
    countdown->text = WeeklyCountdown::textFor(static_cast<double>(weeklyChallangeEndDate) - currentDateTimeFromServer);
  }
}

void LeaderboardSceneManager::fetchPreviousLeaders(int64_t previousWeeklyVersion) {
  if (std::optional<UserList> cached = SharedData::getPreviousTopUsers(previousWeeklyVersion)) {
    // A hit sets the list straight away, with no request, and so releases the waiting routine.
    previousTopUsers = std::move(*cached);
    Log::info(FROM_CACHE);
    return;
  }
  Ref<LeaderboardSceneManager> self(this);
  UsersDao::getPreviousTopUsers(
      [self, previousWeeklyVersion](std::shared_ptr<const PreviousTopUsersDto> result) {
        Log::info(FROM_SERVER);
        // A null result becomes an empty list, so the rows still appear, just without medals.
        UserList list = result ? result->topPlayers : UserList{};
        Dispatcher::instance().enqueue([self, previousWeeklyVersion, list = std::move(list)] {
          // The week's list is worth keeping even when the player has left the scene meanwhile.
          SharedData::setPreviousTopUsers(previousWeeklyVersion, list);
          if (self) self->previousTopUsers = list;
        });
      },
      [self](const FunctionsFailure& failure) { onError(self, failure); });
}

void LeaderboardSceneManager::showAsPreviousWinner() {
  // Without a winner the card's text and medal stay as they were built.
  if (!previousTopUsers || previousTopUsers->empty()) return;
  const UserDto& winner = *previousTopUsers->front();
  for (const PointsDto& entry : winner.weeklyPoints) {
    // The winner's points are kept per week; only the entry for last week counts, shown for
    // example as "Ann   120 pts".
    if (entry.version == lastWeeklyVersion) {
      if (previousWinnerText) {
        previousWinnerText->text = winner.username.value_or("") + "   " + std::to_string(entry.points) + " pts";
      }
      if (previousWinnerMedal) previousWinnerMedal->color = Color::white();
      return;
    }
  }
  Log::info(NO_WINNER_POINTS);
}

std::map<std::string, int32_t> LeaderboardSceneManager::getPreviousUsernamesPositionMap() const {
  std::map<std::string, int32_t> places;
  if (!previousTopUsers) return places;
  int32_t place = 0;
  for (const UserPtr& user : *previousTopUsers) {
    // Nameless users are counted too, so those after them keep their true place: Ann, a nameless
    // user, Bo gives Ann 1 and Bo 3.
    ++place;
    // emplace keeps the first, better, place of a name listed twice.
    if (user->username) places.emplace(*user->username, place);
  }
  return places;
}

}  // namespace peelora
