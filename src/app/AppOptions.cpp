#include "app/AppOptions.hpp"

#include <charconv>

namespace peelora {

std::optional<AppOptions> AppOptions::parse(const std::vector<std::string>& args, std::string& error) {
  AppOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--frames") {
      if (!hasValue) {
        error = "--frames needs a number of frames";
        return std::nullopt;
      }
      const std::string& text = args[++i];
      long count = 0;
      const auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), count);
      if (result != std::errc() || end != text.data() + text.size() || count < 1) {
        error = "--frames needs a whole number of at least 1, not '" + text + "'";
        return std::nullopt;
      }
      options.frames = count;
    } else if (arg == "--screenshot") {
      if (!hasValue || args[i + 1].empty()) {
        error = "--screenshot needs a file path";
        return std::nullopt;
      }
      options.screenshot = args[++i];
    } else if (arg == "--autoplay") {
      const std::string text = hasValue ? args[++i] : "";
      int games = 0;
      const auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), games);
      if (text.empty() || result != std::errc() || end != text.data() + text.size() || games < 1) {
        error = "--autoplay needs a whole number of games of at least 1, not '" + text + "'";
        return std::nullopt;
      }
      options.autoplay = games;
    } else if (arg == "--screenshot-dir") {
      if (!hasValue || args[i + 1].empty()) {
        error = "--screenshot-dir needs a folder";
        return std::nullopt;
      }
      options.screenshotDir = args[++i];
    } else {
      error = "unknown option '" + arg + "'";
      return std::nullopt;
    }
  }
  // Without a demo run there are no scenes passed to save; a silently ignored folder would look
  // like a run that saved nothing.
  if (options.screenshotDir && !options.autoplay) {
    error = "--screenshot-dir goes with --autoplay";
    return std::nullopt;
  }
  return options;
}

const char* AppOptions::usage() {
  return "usage: peelora [--headless] [--frames N] [--screenshot PATH] [--autoplay GAMES [--screenshot-dir DIR]]\n"
         "  --headless         draw without a display (offscreen video, dummy audio)\n"
         "  --frames N         stop after N frames\n"
         "  --screenshot PATH  save the last drawn frame as a PNG file\n"
         "  --autoplay GAMES   play GAMES free-play games by itself, log their points, then quit\n"
         "  --screenshot-dir DIR  with --autoplay: save a picture of every scene passed into DIR\n";
}

}  // namespace peelora
