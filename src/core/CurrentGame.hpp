#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/PictureDto.hpp"
#include "engine/Image.hpp"

namespace peelora {

// The one game being played, kept across scene changes, and its scoring rules. The point amounts
// are read from Config at every call. Main thread, except initializeNewChellange (see there).
class CurrentGame {
 public:
  enum class GameType : int32_t { FREE_PLAY = 0, CHALLENGE = 1 };

  static inline GameType gameType = GameType::FREE_PLAY;
  static inline PicturePtr picture;
  // The current round's image exactly as downloaded; fitting works on copies.
  static inline std::shared_ptr<Image> tex;
  static inline int32_t orginalTextureWidth = 0;
  static inline int32_t orginalTextureHeight = 0;
  static inline int32_t currentRound = 1;
  static inline int32_t currentRoundPoints = 0;
  static inline int32_t numberOfRounds = 5;

  // "FREE_PLAY" or "CHALLENGE", as analytics carries it.
  static std::string gameTypeName(GameType type);

  static void initializeNewFreeGame();
  // Called from the completion of the daily challenge call, on the thread that completed it; the
  // caller queues the scene change afterwards, so the next scene sees the new session.
  static void initializeNewChellange(int32_t numberOfRoundsToRun);
  static void nextRound();
  static bool isLastRound();
  static void resetCurrentRoundPoints();
  static void addPoints(int32_t pointsForRound);
  static void addPointsForCorrectAnswer();
  static int32_t getCurrentPoints();
  // Truncated toward zero; 0 when the game's maximum is 0.
  static int32_t getCurrentPointsPercent();
  // Not clamped; 0 when the game's maximum is 0.
  static float getCurrentPointsRatio();
  // Name of the first correct option (option1 to option4), or "" when none is correct.
  static std::string getCorrectAnswerName();
  static int32_t amountOfPoints_goodAnswer();
  static int32_t amountOfPoints_scratching();

  // The session as at the start of a run (for tests).
  static void reset();

  // The most points a game can reach: the scale of the final score. Wider than the amounts:
  // remotely configured amounts must not overflow the product.
  static int64_t maxPointsInGame();

 private:
  static int64_t maxPointsInRound();

  static inline int32_t points = 0;
};

}  // namespace peelora
