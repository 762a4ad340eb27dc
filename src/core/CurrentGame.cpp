/*
 * Keeps the score and round count of the one running game and works out its final result. An
 * initialize call sets the mode and rounds and clears the points; the mode then selects which
 * Config amounts apply. Points added later are measured against rounds times the amounts for a
 * good answer and for scratching. Everything is static, so state lasts until the next initialize
 * or reset.
 */
#include "core/CurrentGame.hpp"

#include <algorithm>
#include <limits>

#include "core/Config.hpp"

namespace peelora {

namespace {

// The amounts come from remote configuration, so a sum may leave the int32 range; the total then
// stops at the limit instead of overflowing.
int32_t clampedSum(int32_t total, int32_t added) {
  // Added in 64 bits so the true sum is known before clamping: 2147483600 + 100 gives 2147483700,
  // which is stored as 2147483647.
  int64_t sum = int64_t{total} + int64_t{added};
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

std::string CurrentGame::gameTypeName(GameType type) {
  switch (type) {
    case GameType::FREE_PLAY:
      return "FREE_PLAY";
    case GameType::CHALLENGE:
      return "CHALLENGE";
  }
  return std::to_string(static_cast<int32_t>(type));
}

// Leaves picture, tex and currentRoundPoints as the last game left them; only reset() clears
// those.
void CurrentGame::initializeNewFreeGame() {
  gameType = GameType::FREE_PLAY;
  currentRound = 1;
  numberOfRounds = Config::freePlay_nrOfPicsPerGame();
  points = 0;
}

void CurrentGame::initializeNewChellange(int32_t numberOfRoundsToRun) {
  gameType = GameType::CHALLENGE;
  currentRound = 1;
  numberOfRounds = numberOfRoundsToRun;
  points = 0;
}

void CurrentGame::reset() {
  gameType = GameType::FREE_PLAY;
  picture.reset();
  tex.reset();
  orginalTextureWidth = 0;
  orginalTextureHeight = 0;
  currentRound = 1;
  currentRoundPoints = 0;
  numberOfRounds = 5;
  points = 0;
}

void CurrentGame::nextRound() { ++currentRound; }

// With zero or fewer rounds configured, round 1 already counts as the last.
bool CurrentGame::isLastRound() { return currentRound >= numberOfRounds; }

// Depends on gameType, so the game must be initialized first.
void CurrentGame::resetCurrentRoundPoints() { currentRoundPoints = amountOfPoints_scratching(); }

void CurrentGame::addPoints(int32_t pointsForRound) { points = clampedSum(points, pointsForRound); }

void CurrentGame::addPointsForCorrectAnswer() { points = clampedSum(points, amountOfPoints_goodAnswer()); }

int32_t CurrentGame::getCurrentPoints() { return points; }

// Whole-number arithmetic: a float quotient times 100 can land just under the true value
// (29 of 100 as 28.99999...) and truncate a point away.
int32_t CurrentGame::getCurrentPointsPercent() {
  int64_t max = maxPointsInGame();
  if (max == 0) {
    return 0;
  }
  // Multiplies before dividing, in 64 bits: 250 points of 600 give 25000 / 600 = 41, whereas
  // dividing first would give 0.
  return static_cast<int32_t>(int64_t{points} * 100 / max);
}

float CurrentGame::getCurrentPointsRatio() {
  int64_t max = maxPointsInGame();
  if (max == 0) {
    return 0.0f;
  }
  return static_cast<float>(points) / static_cast<float>(max);
}

std::string CurrentGame::getCorrectAnswerName() {
  if (!picture) {
    return "";
  }
  for (const OptionPtr& option : {picture->option1, picture->option2, picture->option3, picture->option4}) {
    // Null options are skipped. A correct option without a name ends the search with "".
    if (option && option->correct) {
      return option->name.value_or("");
    }
  }
  return "";
}

int32_t CurrentGame::amountOfPoints_goodAnswer() {
  switch (gameType) {
    case GameType::CHALLENGE:
      return Config::challenge_points_goodAnswer();
    case GameType::FREE_PLAY:
      return Config::freePlay_points_goodAnswer();
  }
  return 0;
}

int32_t CurrentGame::amountOfPoints_scratching() {
  switch (gameType) {
    case GameType::CHALLENGE:
      return Config::challenge_points_scratching();
    case GameType::FREE_PLAY:
      return Config::freePlay_points_scratching();
  }
  return 0;
}

int64_t CurrentGame::maxPointsInRound() {
  return int64_t{amountOfPoints_goodAnswer()} + int64_t{amountOfPoints_scratching()};
}

int64_t CurrentGame::maxPointsInGame() { return int64_t{numberOfRounds} * maxPointsInRound(); }

}  // namespace peelora
