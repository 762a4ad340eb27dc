/*
 * Declares the component that runs one guessing round. The scene builder fills the public
 * references before start wires the buttons; two flags then carry the choice from the click to the
 * delayed completion routine.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/OptionDto.hpp"
#include "engine/Color.hpp"
#include "engine/Component.hpp"
#include "engine/Image.hpp"
#include "engine/Ref.hpp"
#include "engine/Routine.hpp"
#include "engine/Sprite.hpp"
#include "engine/Button.hpp"
#include "engine/Slider.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/Text.hpp"
#include "engine/UiImage.hpp"
#include "rounds/GuessVerdict.hpp"

namespace peelora {

// The guessing round: four answer buttons, exactly one choice, feedback and the points
// animations, then one second later the whole picture, the answer and "Next" or "Finish".
class GuessingSceneManager : public Component {
 public:
  // The four buttons match the picture's option1 to option4 by position. An unset one is skipped.
  Ref<Button> option1;
  Ref<Button> option2;
  Ref<Button> option3;
  Ref<Button> option4;
  Ref<Button> buttonNext;
  // Replaces the background of a wrongly chosen button; may be null.
  std::shared_ptr<Sprite> incorrectButtonSprite;
  Ref<SpriteRenderer> fullImage;
  Ref<Text> answer;
  Ref<GameObject> dialogScreen;
  // Holds a share of the scratching points, while its text shows the points themselves.
  Ref<Slider> pointsSlider;
  Ref<Text> totalScore;
  Ref<Text> bonusText;
  Ref<Text> bonusText2;
  // Defaults that the scene builder replaces with the palette's colours.
  Color correctAnswerColor = Color::fromFloats(0, 1, 0, 1);
  Color incorrectAnswerColor = Color::fromFloats(1, 0, 0, 1);
  // Set by the first choice and not cleared here, so each round needs a new component.
  bool answerHasBeenChosen = false;
  bool correctAnswerHasBeenChosen = false;
  // The scene's verdict marks and lines; optional.
  Ref<GuessVerdict> verdict;

  void start() override;
  void update(float dt) override;
  void onDestroy() override;

  void setupChoiceButtons();
  void chooseOption(const OptionPtr& option, Button& button);
  static std::string firstLetterUppercase(const std::string& input);

  void correctAnswerAnimation();
  void bonusPointsAnimation();
  void totalScoreAnimation(float from, float to, float time, float delay);
  void totalPointsUpdate(float points);
  void sliderUpdate(float points);
  void sliderTextUpdate(float points);
  void hideBonus();
  void hideSlider();

  // Started once, by the accepted choice.
  Routine completeLevel();
  void nextLevel();
  void finishGame();
  bool shouldShowAds();
  void InterstitialAdCompletedHandler(const std::string& network, const std::string& location);

  void loadTextureIntoSpriteWithScaling(const std::shared_ptr<Image>& tex, SpriteRenderer& spriteRenderer,
                                        int32_t orginalWidth, int32_t orginalHeight);
  void loadTextureIntoSpriteWithTrimming(const std::shared_ptr<Image>& tex, SpriteRenderer& spriteRenderer,
                                         int32_t orginalWidth, int32_t orginalHeight);

 private:
  Text* sliderText() const;
  void removeInterstitialHandler();

  // Id of the advertisement subscription; empty while there is none.
  std::optional<uint64_t> interstitialHandler;
};

}  // namespace peelora
