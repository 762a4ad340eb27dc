#pragma once

#include <memory>
#include <string>

#include "engine/Image.hpp"
#include "engine/Routine.hpp"

namespace peelora {

// The desktop's interstitial: a picture from the bundled assets shown over the game. The window
// side draws image() while isShowing() and calls close() when the player clicks; without a click
// it closes itself after SHOW_SECONDS of game time. onClosed runs once a show, on the main thread
// through the Dispatcher.
class HouseInterstitial : public std::enable_shared_from_this<HouseInterstitial> {
 public:
  static constexpr float SHOW_SECONDS = 5.0f;

  // Loads the picture; an empty or unreadable path leaves the interstitial not ready.
  explicit HouseInterstitial(const std::string& imagePath);

  bool isReady() const { return image_ != nullptr; }
  bool isShowing() const { return showing_; }
  const std::shared_ptr<Image>& image() const { return image_; }

  // Main thread. Returns false when not ready or already showing.
  bool show(std::function<void()> onClosed);
  void close();

 private:
  static Routine closeWhenDue(std::shared_ptr<HouseInterstitial> self, uint64_t showing);

  std::shared_ptr<Image> image_;
  bool showing_ = false;
  uint64_t shows_ = 0;
  std::function<void()> onClosed_;
};

}  // namespace peelora
