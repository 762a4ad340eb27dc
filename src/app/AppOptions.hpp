#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/Settings.hpp"

namespace peelora {

// Command-line options of the game, read with CLI11: the game's own flags and those of the
// services' settings, which Settings layers over its file and the environment.
struct AppOptions {
  bool headless = false;
  // Stop after this many frames; none means run until the player quits.
  std::optional<long> frames;
  // Where to save the last drawn frame as PNG.
  std::optional<std::string> screenshot;
  bool help = false;
  bool version = false;
  // Demo mode: play this many free-play games by itself, then quit.
  std::optional<int> autoplay;
  // With --autoplay: save one picture of every scene passed into this folder.
  std::optional<std::string> screenshotDir;
  // With --autoplay --headless: also draw every Nth frame (otherwise only the frames it saves).
  std::optional<long> drawEvery;
  // Start in the picture administration screen instead of the game.
  bool admin = false;
  // With admin: the administration secret, read from the admin_secret_file setting.
  std::string adminSecret;
  // The services' settings (default, file, environment, their flags); none: install no services.
  std::optional<Settings> settings;

  // Parses the arguments after the program name against the process's environment. On a bad
  // argument returns nothing and sets error. With --help or --version the settings are not read.
  static std::optional<AppOptions> parse(const std::vector<std::string>& args, std::string& error);
  // Same, with the environment given (tests).
  static std::optional<AppOptions> parse(const std::vector<std::string>& args,
                                         const std::map<std::string, std::string>& environment,
                                         std::string& error);
  static std::string usage();
};

}  // namespace peelora
