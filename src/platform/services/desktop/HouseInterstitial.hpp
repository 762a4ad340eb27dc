#pragma once

#include <memory>
#include <string>

#include "engine/Image.hpp"
#include "engine/Routine.hpp"

namespace peelora {

// The desktop's interstitial: a picture from the bundled assets shown over the game, decoded the
// first time someone asks whether it is ready (only when advertisements are on). The window
// side draws image() while isShowing() and calls close() when the player clicks; without a click
// it closes itself after SHOW_SECONDS of game time. onClosed runs once a show, on the main thread
// through the Dispatcher.
class HouseInterstitial : public std::enable_shared_from_this<HouseInterstitial> {
 public:
  static constexpr float SHOW_SECONDS = 5.0f;

  // An empty or unreadable path leaves the interstitial not ready.
  explicit HouseInterstitial(std::string imagePath) : imagePath_(std::move(imagePath)) {}

  // Decodes the picture on the first call.
  bool isReady() const;
  bool isShowing() const { return showing_; }
  // nullptr until isReady() found the picture.
  const std::shared_ptr<Image>& image() const { return image_; }

  // Main thread. Returns false when not ready or already showing.
  bool show(std::function<void()> onClosed);
  void close();

 private:
  static Routine closeWhenDue(std::shared_ptr<HouseInterstitial> self, uint64_t showing);

  std::string imagePath_;
  mutable bool decoded_ = false;
  mutable std::shared_ptr<Image> image_;
  bool showing_ = false;
  uint64_t shows_ = 0;
  std::function<void()> onClosed_;
};

}  // namespace peelora
