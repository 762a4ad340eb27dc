/*
 * Turns the command line into an AppOptions. One function registers the flags on a CLI11 app, and
 * both parsing and the help text go through it, so the two cannot list different flags. CLI11
 * writes the game's own values straight into the options, while the settings' flags land in a side
 * table first. Of those, parsing hands only the typed ones to Settings::load, along with the
 * environment and the config file's name. Help and version return before that load, so they work
 * without readable settings.
 */
#include "app/AppOptions.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "program/UnplacedArgument.hpp"

namespace peelora {

namespace {

// Values of the settings' flags, by file key, and the --config value.
struct SettingsFlags {
  // CLI11 keeps references to these strings and writes through them while parsing. A std::map
  // leaves its elements in place as more are inserted, so references bound early stay valid; the
  // struct must outlive the parse.
  std::map<std::string, std::string> values;
  std::map<std::string, CLI::Option*> options;
  std::string configFile;
  CLI::Option* config = nullptr;
};

// A whole number from `low` up, digits only: "+3", "3.5" and "12x" are refused.
CLI::Validator wholeNumberFrom(long low) {
  return CLI::Validator(
      [low](std::string& text) -> std::string {
        // from_chars accepts a leading minus, so the first character must also be a digit. With
        // low = 1, "12x" fails because reading stops at the x, "0" because it is below low, and a
        // number too big for long through the error code.
        long value = 0;
        const auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) || result != std::errc() ||
            end != text.data() + text.size() || value < low) {
          return "needs a whole number of at least " + std::to_string(low) + ", not '" + text + "'";
        }
        return "";
      },
      "");
}

const CLI::Validator NOT_EMPTY(
    [](std::string& text) { return text.empty() ? std::string("needs a value that is not empty") : std::string(); },
    "");

void describe(CLI::App& app, AppOptions& options, SettingsFlags& settings) {
  // Options copy these defaults when they are added, so this comes first. A repeated option then
  // takes its last value: "--frames 10 --frames 20" stops after 20.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.set_help_flag("-h,--help", "print this help and exit");
  app.add_flag("--version", options.version, "print the version and exit");
  app.add_flag("--headless", options.headless, "draw without a display (dummy video, dummy audio)");
  app.add_option("--frames", options.frames, "stop after N frames")->type_name("N")->check(wholeNumberFrom(1));
  app.add_option("--screenshot", options.screenshot, "save the last drawn frame as a PNG file")
      ->type_name("PATH")
      ->check(NOT_EMPTY);
  CLI::Option* autoplay =
      app.add_option("--autoplay", options.autoplay, "play GAMES free-play games by itself, log their points, then quit")
          ->type_name("GAMES")
          ->check(wholeNumberFrom(1));
  // Without a demo run there are no scenes passed to save; a silently ignored folder would look
  // like a run that saved nothing.
  app.add_option("--screenshot-dir", options.screenshotDir, "with --autoplay: save a picture of every scene passed")
      ->type_name("DIR")
      ->check(NOT_EMPTY)
      ->needs(autoplay);
  app.add_option("--draw-every", options.drawEvery,
                 "with --autoplay --headless: also draw every Nth frame (else only the frames it saves)")
      ->type_name("N")
      ->check(wholeNumberFrom(1))
      ->needs(autoplay);
  app.add_flag("--admin", options.admin, "open the picture administration screen; needs the admin_secret_file setting")
      ->excludes(autoplay);
  for (const Settings::Flag& flag : Settings::flags()) {
    settings.options[flag.fileKey] =
        app.add_option(flag.flag, settings.values[flag.fileKey], flag.help)->type_name(flag.valueName);
  }
  settings.config =
      app.add_option("--config", settings.configFile, "settings file (default ~/.config/peelora/peelora.conf)")
          ->type_name("FILE");
}

}  // namespace

std::optional<AppOptions> AppOptions::parse(const std::vector<std::string>& args, std::string& error) {
  return parse(args, Settings::processEnvironment(), error);
}

std::optional<AppOptions> AppOptions::parse(const std::vector<std::string>& args,
                                            const std::map<std::string, std::string>& environment,
                                            std::string& error) {
  AppOptions options;
  SettingsFlags settings;
  CLI::App app("Peelora, the picture-guessing scratch-card game", "peelora");
  describe(app, options, settings);
  app.allow_extras();
  // CLI11's vector overload takes its arguments from the back, so they go in last to first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp derives from ParseError, so its handler must come first or --help would be
    // reported as a bad argument.
    options.help = true;
    return options;
  } catch (const CLI::ParseError& failure) {
    error = failure.what();
    return std::nullopt;
  }
  // allow_extras keeps CLI11 from failing on arguments it cannot place, so they are refused here.
  // This runs before the version check: a stray word beside --version is still an error.
  if (auto unplaced = program::UnplacedArgument::first(app.remaining())) {
    error = unplaced->message();
    return std::nullopt;
  }
  if (options.version) return options;

  std::map<std::string, std::string> given;
  for (const auto& [key, option] : settings.options) {
    // An untyped flag also has an empty string in values; the count tells them apart, so it is not
    // passed on as a given value.
    if (option->count() > 0) given[key] = settings.values[key];
  }
  const auto configFlag = settings.config->count() > 0 ? std::optional(settings.configFile) : std::nullopt;
  options.settings = Settings::load(configFlag, given, environment, error);
  if (!options.settings) return std::nullopt;
  return options;
}

std::string AppOptions::usage() {
  AppOptions options;
  SettingsFlags settings;
  CLI::App app("Peelora, the picture-guessing scratch-card game", "peelora");
  describe(app, options, settings);
  return app.help();
}

}  // namespace peelora
