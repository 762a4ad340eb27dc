#pragma once

#include <string>

#include "platform/services/desktop/DesktopMobileServices.hpp"

namespace peelora {

// MobileServices in the browser: the desktop's, except that sharing goes through the browser.
// Where the browser has a share sheet (the Web Share API), a link, or the final score's picture
// with its message, goes to it; otherwise the link or the message is copied to the clipboard
// (and the picture downloads) and a notice says so. Sharing completes later, between frames.
class WebMobileServices : public DesktopMobileServices {
 public:
  static constexpr const char* LINK_NOT_COPIED = "The link could not be copied: ";
  static constexpr const char* PICTURE_DOWNLOADED = "Picture downloaded";
  static constexpr const char* MESSAGE_NOT_COPIED = "The message could not be copied";

  using DesktopMobileServices::DesktopMobileServices;

  void shareURL(const std::string& url, const std::string& subject) override;
  void shareImage(const std::string& imagePath, const std::string& message, const std::string& subject) override;
};

}  // namespace peelora
