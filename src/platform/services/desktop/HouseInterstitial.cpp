#include "platform/services/desktop/HouseInterstitial.hpp"

#include "engine/Dispatcher.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "platform/net/ImageDecoder.hpp"

namespace peelora {

bool HouseInterstitial::isReady() const {
  if (!decoded_ && !imagePath_.empty()) {
    decoded_ = true;
    ImageDecoder::Result loaded = ImageDecoder::decodeFile(imagePath_);
    if (loaded.image) {
      image_ = std::move(loaded.image);
    } else {
      Log::error("House interstitial not available: " + loaded.error);
    }
  }
  return image_ != nullptr;
}

bool HouseInterstitial::show(std::function<void()> onClosed) {
  if (!isReady() || showing_) {
    return false;
  }
  showing_ = true;
  onClosed_ = std::move(onClosed);
  Dispatcher::instance().enqueue(closeWhenDue(shared_from_this(), ++shows_));
  return true;
}

void HouseInterstitial::close() {
  if (!showing_) {
    return;
  }
  showing_ = false;
  auto onClosed = std::move(onClosed_);
  onClosed_ = nullptr;
  // Raised from the dispatcher, so a handler that loads a scene runs outside the click or the
  // routine step that closed the interstitial.
  if (onClosed) {
    Dispatcher::instance().enqueue(std::move(onClosed));
  }
}

Routine HouseInterstitial::closeWhenDue(std::shared_ptr<HouseInterstitial> self, uint64_t showing) {
  const double due = Time::time() + SHOW_SECONDS;
  // Named, not a temporary: g++ 12 destroys an owning temporary inside co_await twice.
  auto over = [self, showing, due] { return !self->showing_ || self->shows_ != showing || Time::time() >= due; };
  co_await until(over);
  if (self->showing_ && self->shows_ == showing) {
    self->close();
  }
}

}  // namespace peelora
