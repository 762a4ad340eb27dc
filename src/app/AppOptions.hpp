#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/services/Settings.hpp"

namespace peelora {

// Command-line options of the game.
struct AppOptions {
  bool headless = false;
  // Stop after this many frames; none means run until the player quits.
  std::optional<long> frames;
  // Where to save the last drawn frame as PNG.
  std::optional<std::string> screenshot;
  bool help = false;
  // Demo mode: play this many free-play games by itself, then quit.
  std::optional<int> autoplay;
  // With --autoplay: save one picture of every scene passed into this folder.
  std::optional<std::string> screenshotDir;
  // The services' settings (file, environment, their flags); none: install no services.
  std::optional<Settings> settings;

  // Parses the arguments after the program name. On a bad argument returns nothing and sets error.
  static std::optional<AppOptions> parse(const std::vector<std::string>& args, std::string& error);
  static const char* usage();
};

}  // namespace peelora
