#include "platform/services/web/WebMobileServices.hpp"

#include <emscripten.h>

#include <filesystem>
#include <string>

#include "engine/Log.hpp"
#include "platform/services/PlatformHooks.hpp"

extern "C" {
// From library_peelora.js: shares through the browser and answers through
// peelora_web_share_finished. An empty text, link or picture path is left out.
void peelora_web_share(const char* title, const char* text, const char* url, const char* picturePath);
}

namespace peelora {

namespace {

// How a share ended, as library_peelora.js reports it.
enum ShareOutcome { SHARED = 0, CANCELLED = 1, COPIED = 2, NOT_COPIED = 3 };

// The notices of the share under way: the browser answers later, between frames.
struct PendingShare {
  std::string copied;
  std::string notCopied;
};

PendingShare& pending() {
  static PendingShare share;
  return share;
}

void share(const std::string& title, const std::string& text, const std::string& url, const std::string& picture,
           PendingShare notices) {
  pending() = std::move(notices);
  peelora_web_share(title.c_str(), text.c_str(), url.c_str(), picture.c_str());
}

}  // namespace

void WebMobileServices::shareURL(const std::string& url, const std::string& subject) {
  share(subject, "", url, "", {LINK_COPIED, LINK_NOT_COPIED + url});
}

void WebMobileServices::shareImage(const std::string& imagePath, const std::string& message,
                                   const std::string& subject) {
  std::error_code error;
  if (imagePath.empty() || !std::filesystem::is_regular_file(imagePath, error)) {
    Log::error("No picture to share: " + imagePath);
    share(subject, message, "", "", {PICTURE_NOT_SAVED, MESSAGE_NOT_COPIED});
    return;
  }
  share(subject, message, "", imagePath, {std::string(PICTURE_DOWNLOADED) + MESSAGE_COPIED, PICTURE_DOWNLOADED});
}

}  // namespace peelora

extern "C" EMSCRIPTEN_KEEPALIVE void peelora_web_share_finished(int outcome) {
  using namespace peelora;
  const PendingShare& notices = pending();
  if (outcome == COPIED) {
    PlatformHooks::showNotice(notices.copied);
  } else if (outcome == NOT_COPIED) {
    Log::error("The browser could neither share nor copy to the clipboard");
    PlatformHooks::showNotice(notices.notCopied);
  }
}
