/*
 * Provides ads, ads consent, sharing, screenshots and the review prompt with what a desktop has.
 * The ad is a house picture, sharing uses the clipboard and the pictures folder, and the review
 * prompt is a notice whose time is kept in the data folder. An interstitial can be ready only
 * after initialize(); the consent, sharing and review calls here do not depend on it.
 */
#include "platform/services/desktop/DesktopMobileServices.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Dispatcher.hpp"
#include "engine/Log.hpp"
#include "platform/net/ImageDecoder.hpp"
#include "platform/services/DataFile.hpp"
#include "platform/services/PlatformHooks.hpp"
#include "platform/services/desktop/EeaRegion.hpp"

namespace peelora {

namespace {

namespace fs = std::filesystem;

const char* const PICTURE_SAVED = "Picture saved to ";
const char* const REVIEW_NOTICE = "Enjoying Peelora? A rating in the store helps us a lot.";

// Screenshot names become file names: letters, digits, '-' and '_' only.
bool isSafeName(const std::string& name) {
  // Length and character set keep the name a single path component: "../x" is refused for its dots
  // and its slash.
  if (name.empty() || name.size() > 64) {
    return false;
  }
  for (char c : name) {
    // The cast is needed because isalnum is undefined for negative values, which a plain char may
    // hold.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') {
      return false;
    }
  }
  return true;
}

// What a player needs to find the picture: the folder and its parent ("Pictures/Peelora"),
// not the whole path, which would not fit a notice.
std::string shortFolder(const fs::path& folder) {
  const fs::path clean = folder.lexically_normal();
  // A path ending in a slash has no file name, so "/home/x/Pictures/Peelora/" is first cut to the
  // same path without the slash.
  const fs::path last = clean.has_filename() ? clean : clean.parent_path();
  const fs::path parent = last.parent_path().filename();
  // A folder directly under the root has no parent name and is shown alone: "/Peelora" gives
  // "Peelora".
  return parent.empty() || parent == "/" ? last.filename().string() : (parent / last.filename()).string();
}

}  // namespace

DesktopMobileServices::DesktopMobileServices(Options options)
    : options_(std::move(options)), dialog_(ConsentDialog::gameDefault()) {
  // Granting and revoking walk the entries of this map, so the network needs one from the start to
  // be reached by them.
  adsConsent_[GAME_AD_NETWORK] = ConsentStatus::Unknown;
}

void DesktopMobileServices::initialize() {
  // A repeated call must not replace an interstitial that may be showing.
  if (initialized_) {
    return;
  }
  interstitial_ = std::make_shared<HouseInterstitial>(options_.houseAdImage);
  initialized_ = true;
}

bool DesktopMobileServices::isInterstitialAdReady() {
  // interstitial_ is null until initialize() has run, and the answer is then false.
  return interstitial_ && interstitial_->isReady() && !interstitial_->isShowing();
}

void DesktopMobileServices::showInterstitialAd() {
  if (!isInterstitialAdReady()) {
    return;
  }
  // The close handler runs on the main thread (the interstitial closes there).
  interstitial_->show([this] { interstitialAdCompleted().raise(GAME_AD_NETWORK, DEFAULT_AD_LOCATION); });
}

void DesktopMobileServices::checkEEARegion(std::function<void(int)> callback) {
  // A configured answer wins over the locale, and an empty locale option means the system's.
  const int answer = options_.eeaOverride
                         ? *options_.eeaOverride
                         : EeaRegion::fromLocale(options_.locale.empty() ? EeaRegion::systemLocale() : options_.locale);
  // The answer is already known, but it goes through the dispatcher so that the callback does not
  // run inside this call.
  Dispatcher::instance().enqueue([callback = std::move(callback), answer] {
    if (callback) {
      callback(answer);
    }
  });
}

void DesktopMobileServices::grantAdsConsent() {
  for (auto& [network, status] : adsConsent_) {
    status = ConsentStatus::Granted;
  }
}

void DesktopMobileServices::revokeAdsConsent() {
  for (auto& [network, status] : adsConsent_) {
    status = ConsentStatus::Revoked;
  }
}

ConsentStatus DesktopMobileServices::adsConsentStatus(const std::string& adNetwork) const {
  // Uses find because operator[] would add an entry for an unknown network, which a const method
  // cannot do.
  auto found = adsConsent_.find(adNetwork);
  return found == adsConsent_.end() ? ConsentStatus::Unknown : found->second;
}

void DesktopMobileServices::shareURL(const std::string& url, const std::string&) {
  PlatformHooks::copyToClipboard(url);
  PlatformHooks::showNotice(LINK_COPIED);
}

void DesktopMobileServices::shareImage(const std::string& imagePath, const std::string& message, const std::string&) {
  std::error_code error;
  // The result is not looked at here: copy_file sets the same error object anew and fails by
  // itself when the folder is missing.
  fs::create_directories(options_.picturesDir, error);
  const std::string target =
      (fs::path(options_.picturesDir) / ("peelora-" + std::to_string(nowSeconds()) + ".png")).string();
  fs::copy_file(imagePath, target, fs::copy_options::overwrite_existing, error);
  // Done before the error is checked, so the message reaches the clipboard even when the picture
  // could not be saved.
  PlatformHooks::copyToClipboard(message);
  if (error) {
    Log::error("Cannot save the shared picture to " + target + ": " + error.message());
    PlatformHooks::showNotice(PICTURE_NOT_SAVED);
    return;
  }
  PlatformHooks::showNotice(PICTURE_SAVED + shortFolder(options_.picturesDir) + MESSAGE_COPIED);
}

std::string DesktopMobileServices::saveScreenshot(const std::string& name) {
  // The name is checked before it becomes part of a path. Each failure in this method is logged
  // and returns an empty path.
  if (!isSafeName(name)) {
    Log::error("Screenshot name refused: " + name.substr(0, 64));
    return "";
  }
  std::shared_ptr<Image> frame = PlatformHooks::captureFrame();
  if (!frame) {
    Log::error("No frame to save as a screenshot");
    return "";
  }
  const fs::path folder = fs::path(options_.dataDir) / "screenshots";
  std::error_code ignored;
  // A folder that could not be made shows up as a failure of savePng below.
  fs::create_directories(folder, ignored);
  const std::string path = (folder / (name + ".png")).string();
  std::string error;
  if (!ImageDecoder::savePng(*frame, path, &error)) {
    Log::error("Cannot save the screenshot " + path + ": " + error);
    return "";
  }
  return path;
}

bool DesktopMobileServices::canRequestStoreReview() {
  auto stored = DataFile::read(options_.dataDir + "/review-requested");
  if (!stored) {
    return true;
  }
  int64_t last = 0;
  // Text that does not start with a number leaves last at 0, so the interval counts from 1970 and
  // a review may be requested.
  std::istringstream(*stored) >> last;
  // Widened first so that the product is computed in 64 bits; 30 days, for example, would be
  // 2592000 seconds.
  return nowSeconds() - last >= int64_t{REVIEW_INTERVAL_DAYS} * 24 * 3600;
}

void DesktopMobileServices::requestStoreReview() {
  if (!canRequestStoreReview()) {
    return;
  }
  // The time is stored when the prompt is shown, whatever the player does next, and starts a new
  // interval.
  DataFile::write(options_.dataDir + "/review-requested", std::to_string(nowSeconds()) + "\n");
  PlatformHooks::showNotice(REVIEW_NOTICE);
}

// Looks in three places in turn: the environment variable, the desktop's user-dirs.dirs file, and
// the Pictures folder under the home folder.
std::string DesktopMobileServices::defaultPicturesDir() {
  const char* home = std::getenv("HOME");
  const std::string homeDir = home ? home : ".";
  if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg) {
    return std::string(xdg) + "/Peelora";
  }
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::ifstream dirs((config && *config ? std::string(config) : homeDir + "/.config") + "/user-dirs.dirs");
  std::string line;
  while (std::getline(dirs, line)) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    // The length check keeps the opening quote from being taken for the closing one when the line
    // ends right after it.
    if (line.rfind(key, 0) == 0 && line.size() > key.size() && line.back() == '"') {
      std::string value = line.substr(key.size(), line.size() - key.size() - 1);
      // No shell expands the file's "$HOME" here, so its five characters are replaced: with the
      // home folder "/home/x", "$HOME/Bilder" becomes "/home/x/Bilder".
      if (value.rfind("$HOME", 0) == 0) {
        value = homeDir + value.substr(5);
      }
      return value + "/Peelora";
    }
  }
  return homeDir + "/Pictures/Peelora";
}

int64_t DesktopMobileServices::nowSeconds() const {
  // Wall-clock time, because the review time is stored and compared in later runs, where a steady
  // clock's value would mean nothing.
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace peelora
