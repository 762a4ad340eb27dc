/*
 * Runs the guessing round from the labelled options to the scene change. A press leads to
 * chooseOption, which marks the button, adds the points for a right answer, logs the guess and
 * starts completeLevel. That routine waits a second, hides the options, pays out the scratching
 * points after a right answer and shows the picture, the answer and the button that leads on. The
 * round's picture and points live in CurrentGame, so they are read from there at each step. Score
 * animations must start before the points are added, because they take the current total as their
 * starting value.
 */
#include "rounds/GuessingSceneManager.hpp"

#include <cctype>

#include "core/AudioUtils.hpp"
#include "core/Config.hpp"
#include "core/CurrentGame.hpp"
#include "core/Events.hpp"
#include "core/SceneNames.hpp"
#include "core/SharedData.hpp"
#include "core/TextCase.hpp"
#include "engine/Easing.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Tweens.hpp"
#include "platform/services/AnalyticsClient.hpp"
#include "platform/services/MobileServices.hpp"
#include "rounds/PictureFitting.hpp"

namespace peelora {

namespace {

constexpr const char* CORRECT_ANSWER = "Correct answer!";
constexpr const char* INCORRECT_ANSWER = "Incorrect answer!";
constexpr const char* STARTING_NEXT_LEVEL = "Starting next level...";
constexpr const char* UNREVEAL_BONUS = "Unreveal bonus!!!";
constexpr const char* NEXT = "Next";
constexpr const char* FINISH = "Finish";
constexpr const char* POINTS_SUFFIX = " pts";

std::string nameOf(const OptionPtr& option) { return option && option->name ? *option->name : std::string(); }


}  // namespace

void GuessingSceneManager::start() {
  // The bonus texts stay hidden until an answer brings them out.
  hideBonus();
  setupChoiceButtons();
  buttonNext->onClick.addListener([this] { nextLevel(); });
  // It comes back in completeLevel, so the round cannot be left through it before an answer is
  // chosen.
  buttonNext->gameObject().setActive(false);
  // The bar shows the share of the scratching points that is left: 30 of 120 gives 0.25. A maximum
  // of zero gives an empty bar instead of a division by zero.
  const int32_t scratching = CurrentGame::amountOfPoints_scratching();
  pointsSlider->setValue(scratching == 0 ? 0.0f
                                         : static_cast<float>(CurrentGame::currentRoundPoints) /
                                               static_cast<float>(scratching));
  if (Text* text = sliderText()) text->text = std::to_string(CurrentGame::currentRoundPoints) + POINTS_SUFFIX;
  // Value and text are set now, but the bar is only shown by bonusPointsAnimation, which runs it
  // down from here.
  pointsSlider->gameObject().setActive(false);
}

// The back key only opens the dialog here; leaving the game is up to the dialog.
void GuessingSceneManager::update(float) {
  if (Input::backKeyDown() && dialogScreen) dialogScreen->setActive(true);
}

// The advertisement handler captures this component, so it must not outlive it.
void GuessingSceneManager::onDestroy() { removeInterstitialHandler(); }

// Gives null when there is no slider or it has no text below it, so callers check the result.
Text* GuessingSceneManager::sliderText() const {
  return pointsSlider ? pointsSlider->gameObject().getComponentInChildren<Text>(true) : nullptr;
}

// The array position ties each button to its option: the same index picks the label now and the
// chosen option on a click.
void GuessingSceneManager::setupChoiceButtons() {
  const Ref<Button> buttons[] = {option1, option2, option3, option4};
  for (int index = 0; index < 4; ++index) {
    Button* button = buttons[index].get();
    if (!button) continue;
    const auto& picture = CurrentGame::picture;
    // Without a picture the options are null, and nameOf turns them into empty labels.
    const OptionPtr options[] = {picture ? picture->option1 : nullptr, picture ? picture->option2 : nullptr,
                                 picture ? picture->option3 : nullptr, picture ? picture->option4 : nullptr};
    if (Text* label = button->gameObject().getComponentInChildren<Text>(true)) {
      label->text = firstLetterUppercase(nameOf(options[index]));
    }
    // The option is read from the session when the click happens.
    button->onClick.addListener([this, index, button] {
      const auto& current = CurrentGame::picture;
      // Returning here leaves answerHasBeenChosen false, so such a press does not use up the one
      // choice.
      if (!current) return;
      const OptionPtr chosen[] = {current->option1, current->option2, current->option3, current->option4};
      chooseOption(chosen[index], *button);
    });
  }
}

void GuessingSceneManager::chooseOption(const OptionPtr& option, Button& button) {
  // Only the first choice counts. Later presses during the second before the options are hidden
  // would otherwise add points again and start a second completeLevel.
  if (answerHasBeenChosen) return;
  GameObject& object = button.gameObject();
  UiImage* background = button.image();
  // A null option falls into the other branch and counts as an incorrect answer.
  if (option && option->correct) {
    AudioUtils::getInstance().playCorrectAnswer();
    Log::info(CORRECT_ANSWER);
    if (background) background->color = correctAnswerColor;
    if (verdict) verdict->markChoice(button, true);
    Tweens::scaleFrom(object, Vec3{1.2f, 1.2f, 1.0f}, 0.7f).setEase(Ease::InOutSine);
    // Must run before the points are added: it counts from the current total to that total plus
    // the reward, and would otherwise start one reward too high.
    correctAnswerAnimation();
    CurrentGame::addPointsForCorrectAnswer();
    correctAnswerHasBeenChosen = true;
  } else {
    AudioUtils::getInstance().playIncorrectAnswer();
    Log::info(INCORRECT_ANSWER);
    Tweens::rotationShake(object, Vec3{1.0f, 1.0f, 3.0f}, 0.6f);
    if (background) {
      background->color = incorrectAnswerColor;
      // The sprite is optional; without it the button keeps its own and only changes colour.
      if (incorrectButtonSprite) background->sprite = incorrectButtonSprite;
    }
    if (verdict) verdict->markChoice(button, false);
  }
  answerHasBeenChosen = true;

  const auto& picture = CurrentGame::picture;
  const int32_t scratching = CurrentGame::amountOfPoints_scratching();
  // The same share as on the points bar, reported as 0 when the maximum is zero.
  const double reveal = scratching == 0 ? 0.0
                                        : static_cast<double>(CurrentGame::currentRoundPoints) /
                                              static_cast<double>(scratching);
  AnalyticsClient::instance().logEvent(
      Events::GUESS, {AnalyticsParameter("picture_url", picture && picture->url ? *picture->url : ""),
                      AnalyticsParameter("picture_category", picture && picture->category ? *picture->category : ""),
                      AnalyticsParameter("picture_reveal", reveal),
                      AnalyticsParameter("correct_answer_chosen", correctAnswerHasBeenChosen ? "True" : "False"),
                      AnalyticsParameter("answer_chosen", nameOf(option)),
                      AnalyticsParameter("game_type", CurrentGame::gameTypeName(CurrentGame::gameType))});
  // completeLevel changes this label again if the round turns out to be the last one.
  if (Text* label = buttonNext->gameObject().getComponentInChildren<Text>(true)) label->text = NEXT;
  startRoutine(completeLevel());
}

std::string GuessingSceneManager::firstLetterUppercase(const std::string& input) {
  const std::string result = TextCase::firstCharToUpper(input);
  const auto isBlank = [](unsigned char c) { return std::isspace(c) != 0; };
  // The cast to unsigned char is needed because std::isspace is undefined for negative values,
  // which a plain char can hold in non-ASCII text.
  size_t begin = 0;
  while (begin < result.size() && isBlank(static_cast<unsigned char>(result[begin]))) ++begin;
  // The end never moves below begin, so a blank text gives an empty result. For "ab" followed by
  // two spaces, end goes from 4 to 2 and two characters are kept.
  size_t end = result.size();
  while (end > begin && isBlank(static_cast<unsigned char>(result[end - 1]))) --end;
  return result.substr(begin, end - begin);
}

// Needs bonusText and totalScore to be set. The reward shrinks from three times its size while it
// flies to the total, and hides itself on arrival after 0.5 seconds.
void GuessingSceneManager::correctAnswerAnimation() {
  const float points = static_cast<float>(CurrentGame::getCurrentPoints());
  const int32_t goodAnswer = CurrentGame::amountOfPoints_goodAnswer();
  GameObject& bonus = bonusText->gameObject();
  bonus.setActive(true);
  bonusText->text = "+" + std::to_string(goodAnswer);
  Tweens::scaleFrom(bonus, Vec3{3.0f, 3.0f, 1.0f}, 0.5f).setEase(Ease::InOutSine).setOnComplete([this] { hideBonus(); });
  Tweens::move(bonus, totalScore->transform().position(), 0.5f).setEase(Ease::InOutSine);
  // The count starts at 0.3 seconds, while the reward is still flying.
  totalScoreAnimation(points, points + static_cast<float>(goodAnswer), 1.0f, 0.3f);
}

// Moves the round's points from the bar into the total on screen. It changes only what is shown;
// completeLevel adds the points right after this call.
void GuessingSceneManager::bonusPointsAnimation() {
  const float points = static_cast<float>(CurrentGame::getCurrentPoints());
  const float roundPoints = static_cast<float>(CurrentGame::currentRoundPoints);
  GameObject& banner = bonusText2->gameObject();
  banner.setActive(true);
  bonusText2->text = UNREVEAL_BONUS;
  Tweens::scaleFrom(banner, Vec3{1.6f, 1.6f, 1.0f}, 1.0f)
      .setEase(Ease::InOutSine)
      .setDelay(0.7f)
      .setOnComplete([this] { hideBonus(); });
  // The total starts counting up after one second, the same moment at which the bar starts to run
  // down.
  totalScoreAnimation(points, points + roundPoints, 1.0f, 1.0f);
  GameObject& bar = pointsSlider->gameObject();
  bar.setActive(true);
  Tweens::scaleFrom(bar, Vec3{1.2f, 1.2f, 1.0f}, 1.0f).setDelay(0.7f);
  // Two tweens run side by side because the bar holds a share and its text a number of points:
  // with 30 of 120 points one goes from 0.25 to 0 and the other from 30 to 0.
  Tweens::value(bar, pointsSlider->value(), 0.0f, 0.8f).setDelay(1.0f).setOnUpdate([this](float v) { sliderUpdate(v); });
  Tweens::value(bar, roundPoints, 0.0f, 0.8f)
      .setDelay(1.0f)
      .setOnUpdate([this](float v) { sliderTextUpdate(v); })
      .setOnComplete([this] { hideSlider(); });
}

// The total counts and grows during the first 62.5 percent of the time, then shrinks back in the
// rest. With time 1 and delay 0.3 it grows from 0.3 to 0.925 seconds and is back to size at 1.3.
// The bonus count starts about two seconds after the choice, so the two do not overlap.
void GuessingSceneManager::totalScoreAnimation(float from, float to, float time, float delay) {
  GameObject& total = totalScore->gameObject();
  Tweens::value(total, from, to, 0.625f * time).setDelay(delay).setOnUpdate([this](float v) { totalPointsUpdate(v); });
  Tweens::scale(total, Vec3{1.6f, 1.6f, 1.0f}, 0.625f * time).setDelay(delay);
  Tweens::scale(total, Vec3{1.0f, 1.0f, 1.0f}, 0.375f * time).setDelay(0.625f * time + delay);
}

// The cast drops the fraction, so a tweened value of 12.9 shows as 12.
void GuessingSceneManager::totalPointsUpdate(float points) {
  if (totalScore) totalScore->text = std::to_string(static_cast<int32_t>(points));
}

void GuessingSceneManager::sliderUpdate(float points) {
  if (pointsSlider) pointsSlider->setValue(points);
}

void GuessingSceneManager::sliderTextUpdate(float points) {
  if (Text* text = sliderText()) text->text = std::to_string(static_cast<int32_t>(points)) + POINTS_SUFFIX;
}

// Hides both texts whichever animation ends. The reward is done 0.5 seconds after the choice,
// before the banner appears at one second, so it does not hide the banner early.
void GuessingSceneManager::hideBonus() {
  if (bonusText) bonusText->gameObject().setActive(false);
  if (bonusText2) bonusText2->gameObject().setActive(false);
}

void GuessingSceneManager::hideSlider() {
  if (Text* text = sliderText()) text->gameObject().setActive(false);
  if (pointsSlider) pointsSlider->gameObject().setActive(false);
}

Routine GuessingSceneManager::completeLevel() {
  // Gives the 0.7 second pop or the 0.6 second shake time to finish before the buttons disappear.
  co_await seconds(1.0f);
  for (const Ref<Button>& option : {option1, option2, option3, option4}) {
    if (option) option->gameObject().setActive(false);
  }
  // Scratching points are paid only after a right answer, and with none left there is nothing to
  // animate.
  if (correctAnswerHasBeenChosen && CurrentGame::currentRoundPoints >= 1) {
    bonusPointsAnimation();
    // Comes after the animation has read the old total; the other way round the count would
    // include these points twice.
    CurrentGame::addPoints(CurrentGame::currentRoundPoints);
  }
  if (CurrentGame::isLastRound()) {
    // nextLevel has to go first, or one press would both advance the round and finish the game.
    buttonNext->onClick.removeAllListeners();
    if (Text* label = buttonNext->gameObject().getComponentInChildren<Text>(true)) label->text = FINISH;
    buttonNext->onClick.addListener([this] { finishGame(); });
  }
  // Shown only once its label and listener are settled.
  buttonNext->gameObject().setActive(true);
  // Without a texture the picture is skipped, but the answer and the outcome still appear.
  if (CurrentGame::tex && fullImage) {
    const bool scaled = CurrentGame::picture && CurrentGame::picture->shouldBeScaled;
    if (scaled) {
      loadTextureIntoSpriteWithScaling(CurrentGame::tex, *fullImage, CurrentGame::orginalTextureWidth,
                                       CurrentGame::orginalTextureHeight);
    } else {
      loadTextureIntoSpriteWithTrimming(CurrentGame::tex, *fullImage, CurrentGame::orginalTextureWidth,
                                        CurrentGame::orginalTextureHeight);
    }
  }
  if (answer) answer->text = firstLetterUppercase(CurrentGame::getCorrectAnswerName());
  // Called for both outcomes, with the round's scratching points even when they were not paid.
  if (verdict) verdict->showOutcome(correctAnswerHasBeenChosen, CurrentGame::currentRoundPoints);
}

void GuessingSceneManager::nextLevel() {
  AudioUtils::getInstance().playClick();
  Log::info(STARTING_NEXT_LEVEL);
  // The session moves on before the scene loads, so the new scene starts with the next round.
  CurrentGame::nextRound();
  SceneManager::loadScene(SceneNames::SINGLE_PLAYER_SCENE);
}

void GuessingSceneManager::finishGame() {
  buttonNext->onClick.removeAllListeners();
  // From now on a further press goes straight to the final score, so it neither asks for a second
  // advertisement nor depends on the first one reporting its end.
  buttonNext->onClick.addListener([] { SceneManager::loadScene(SceneNames::FINAL_SCORE_SCENE); });
  Log::info("Finish game with " + std::to_string(CurrentGame::getCurrentPoints()) + " points...");
  if (shouldShowAds()) {
    // Drops an earlier subscription, since only one id can be kept. The new one is in place before
    // the advertisement is shown, so its completion is not missed.
    removeInterstitialHandler();
    interstitialHandler = MobileServices::instance().interstitialAdCompleted().add(
        [this](const std::string& network, const std::string& location) {
          InterstitialAdCompletedHandler(network, location);
        });
    MobileServices::instance().showInterstitialAd();
  } else {
    SceneManager::loadScene(SceneNames::FINAL_SCORE_SCENE);
  }
}

bool GuessingSceneManager::shouldShowAds() {
  if (!Config::advertisements_on()) return false;
  const auto user = SharedData::getCurrentUser();
  // With no current user the player is treated as not premium.
  if (user && user->isPremium) return false;
  return MobileServices::instance().isInterstitialAdReady();
}

void GuessingSceneManager::InterstitialAdCompletedHandler(const std::string&, const std::string&) {
  // One showing only: an advertisement of a later game must never reach a stale handler.
  removeInterstitialHandler();
  SceneManager::loadScene(SceneNames::FINAL_SCORE_SCENE);
}

// Can be called repeatedly: once the id is cleared, further calls do nothing.
void GuessingSceneManager::removeInterstitialHandler() {
  if (!interstitialHandler) return;
  MobileServices::instance().interstitialAdCompleted().remove(*interstitialHandler);
  interstitialHandler.reset();
}

// Dereferences the texture, so the caller must check it first, as completeLevel does.
void GuessingSceneManager::loadTextureIntoSpriteWithScaling(const std::shared_ptr<Image>& tex,
                                                            SpriteRenderer& spriteRenderer, int32_t orginalWidth,
                                                            int32_t orginalHeight) {
  PictureFitting::loadTextureIntoSpriteWithScaling(*tex, spriteRenderer, orginalWidth, orginalHeight);
  Log::info("Image successfully loaded");
}

void GuessingSceneManager::loadTextureIntoSpriteWithTrimming(const std::shared_ptr<Image>& tex,
                                                             SpriteRenderer& spriteRenderer, int32_t orginalWidth,
                                                             int32_t orginalHeight) {
  PictureFitting::loadTextureIntoSpriteWithTrimming(*tex, spriteRenderer, orginalWidth, orginalHeight);
  Log::info("Image successfully loaded");
}

}  // namespace peelora
