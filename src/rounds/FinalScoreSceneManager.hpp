#pragma once

#include <memory>

#include "engine/AudioClip.hpp"

#include "engine/Component.hpp"
#include "engine/Ref.hpp"
#include "engine/Routine.hpp"
#include "engine/Button.hpp"
#include "engine/Slider.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/Text.hpp"
#include "engine/UiImage.hpp"
#include "rounds/StarDisplay.hpp"

namespace peelora {

// The end of every game: sends the points, shows them against the maximum with a comment and
// stars, says how they count towards the weekly challenge, and offers sharing and the way back.
class FinalScoreSceneManager : public Component {
 public:
  Ref<Text> comment;
  Ref<Slider> pointsSlider;
  Ref<GameObject> loadingScreen;
  // Played once when the scene starts; none is allowed.
  std::shared_ptr<AudioClip> finalSound;
  Ref<StarDisplay> stars;
  Ref<GameObject> freePlayInfoText;
  Ref<GameObject> freePlayCountText;
  Ref<GameObject> freePlayCountLoader;

  void start() override;
  // Whether the backend has answered the score this screen sent (added or refused, on the main
  // thread); a call that failed leaves it unanswered.
  bool scoreAnswered() const { return scoreAnswered_; }

  void sendUserScore();
  void sendDailyChallengeScore();
  void sendFreePlayScore();
  void showCommentBasingOnPoints();
  void showStarsBasingOnPoints();
  void showInfoText();
  void shareMyScore();
  Routine saveScreenshotAndShare();
  void backToMenu();

 private:
  bool scoreAnswered_ = false;
};

}  // namespace peelora
