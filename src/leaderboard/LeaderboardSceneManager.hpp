#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/LeaderboardDto.hpp"
#include "core/MetadataDto.hpp"
#include "core/UserDto.hpp"
#include "engine/Button.hpp"
#include "engine/Component.hpp"
#include "engine/Ref.hpp"
#include "engine/Routine.hpp"
#include "engine/Sprite.hpp"
#include "engine/Template.hpp"
#include "engine/Text.hpp"
#include "engine/UiImage.hpp"
#include "platform/net/FunctionsClient.hpp"

namespace peelora {

// The weekly leaderboard: the running week's top list with last week's medals, the player's own
// points, the countdown to the week's end and last week's winner. The three backend answers come
// on network threads and are handled on the main thread; the rows are made once per visit.
class LeaderboardSceneManager : public Component {
 public:
  enum class LeaderboardIcon : int32_t { GOLD = 0, SILVER = 1, BRONZE = 2, TOP100 = 3 };
  static constexpr const char* GOLD_MEDAL = "Icons/gold_medal";
  static constexpr const char* SILVER_MEDAL = "Icons/silver_medal";
  static constexpr const char* BRONZE_MEDAL = "Icons/bronze_medal";
  static constexpr const char* TOP100_MEDAL = "Icons/100";
  // The winner card's medal while last week has no winner.
  static constexpr Color NO_WINNER_MEDAL_TINT{255, 255, 255, 64};
  static constexpr float COUNTDOWN_PERIOD_SECONDS = 10.0f;

  Ref<Button> backToMainMenuButton;
  Template leaderboardItemTemplate;
  Ref<GameObject> leaderboardContent;
  Ref<Text> countdown;
  Ref<Text> currentPoints;
  Ref<GameObject> loadingScreen;
  Ref<Text> previousWinnerText;
  Ref<UiImage> previousWinnerMedal;
  // Unix seconds (UTC); the server's clock keeps a fraction as the device's clock moves it.
  int64_t weeklyChallangeEndDate = 0;
  double currentDateTimeFromServer = 0;
  int64_t lastWeeklyVersion = 0;
  std::optional<UserList> previousTopUsers;
  std::optional<UserList> currentTopUsers;
  std::map<LeaderboardIcon, std::shared_ptr<Sprite>> icons;

  // The medal of last week's place (counting from 1); none for no place or one beyond 100.
  static std::optional<LeaderboardIcon> iconForPlace(std::optional<int32_t> place);

  void start() override;
  void update(float dt) override;

  void addItemToLeaderBoard(int32_t rank, const std::string& username, int64_t points, bool isCurrentPlayer,
                            std::shared_ptr<Sprite> icon);
  void updateCountdown();

  // Last week's winners: from SharedData's cache when it holds that week, else from the backend.
  void fetchPreviousLeaders(int64_t previousWeeklyVersion);
  void showAsPreviousWinner();
  std::map<std::string, int32_t> getPreviousUsernamesPositionMap() const;

 private:
  void onMetadata(const MetadataDto& metadata);
  void onLeaderboard(const LeaderboardDto& leaderboard);
  void onPreviousTopUsers(int64_t previousWeeklyVersion, UserList list);
  static void onError(Ref<LeaderboardSceneManager> self, const FunctionsFailure& failure);
  Routine FillLeaderboard();

  // Real time (the device's clock) at which currentDateTimeFromServer was last moved.
  double clockMovedAt_ = 0;
};

}  // namespace peelora
