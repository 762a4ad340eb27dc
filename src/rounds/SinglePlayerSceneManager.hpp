#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/PictureDto.hpp"
#include "engine/Component.hpp"
#include "engine/Image.hpp"
#include "engine/Ref.hpp"
#include "engine/Routine.hpp"
#include "engine/Button.hpp"
#include "engine/Slider.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/Text.hpp"
#include "engine/UiImage.hpp"
#include "rounds/ScratchCard.hpp"

namespace peelora {

// The scratch round: takes the round's picture, downloads it under the scratch card and turns
// the erased share of the card into the round's scratch points.
class SinglePlayerSceneManager : public Component {
 public:
  Ref<GameObject> loadingScreen;
  Ref<SpriteRenderer> background;
  Ref<GameObject> dialogScreen;
  Ref<Button> guessButton;
  Ref<Text> categoryName;
  Ref<Slider> pointsSlider;
  // Fraction of the card that can go before the points fall; the scene sets it.
  float freePercentToScratch = 1.0f;
  Ref<ScratchCard> scratchProgress;
  Ref<GameObject> scratchHint;
  // The loading overlay's line: "Loading picture…", then "Retrying…" once a download failed;
  // "Loading pictures…" while a new free-play bundle is fetched.
  Ref<Text> loadingText;
  static constexpr const char* LOADING_PICTURE = "Loading picture\u2026";
  static constexpr const char* LOADING_PICTURES = "Loading pictures\u2026";
  static constexpr const char* RETRYING = "Retrying\u2026";

  void start() override;
  void update(float dt) override;
  void onDestroy() override;

  void startChallange();
  void startFreePlay();
  void startScene(const PicturePtr& pictureDto);
  // Runs on the dispatcher, so it outlives the scene: every wait is followed by a check that the
  // scene and its round are still current before anything is touched.
  static Routine loadImageUnderScratchcard(Ref<SinglePlayerSceneManager> self, std::string url, uint64_t round);
  void onScratchProgress(float progress);
  void changeToGuessingScene();

  void loadTextureIntoSpriteWithScaling(const std::shared_ptr<Image>& tex, SpriteRenderer& spriteRenderer,
                                        int32_t orginalWidth, int32_t orginalHeight);
  void loadTextureIntoSpriteWithTrimming(const std::shared_ptr<Image>& tex, SpriteRenderer& spriteRenderer,
                                         int32_t orginalWidth, int32_t orginalHeight);

  // Which scratch round is the latest; a download of an older one must not replace its image.
  static uint64_t currentRound() { return roundSerial; }

 private:
  Text* sliderText() const;
  PicturePtr takeFreePlayPicture();
  // The cache is empty (a bundle brought too few pictures, or all of them were given up): one
  // bundle is fetched, or the error screen says why not, and its restart fetches again.
  void fetchFreePlayPictures();
  // The picture's category and loading overlay, and its download.
  void showPicture(const PicturePtr& pictureDto);
  // A picture that could not be downloaded within the limits: free play takes another from the
  // cache, a challenge round (or an empty cache) ends in the error screen.
  void giveUpPicture(const std::string& url);
  void showNoPictureError(const char* cause);

  static inline uint64_t roundSerial = 0;
  // The free-play picture this round took out of the cache, until it is given up.
  static inline PicturePtr roundPicture;
  uint64_t round = 0;
  int progressListener = 0;
};

}  // namespace peelora
