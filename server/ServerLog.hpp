#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace peelora::server {

// The server's diagnostics: one whole line each, even from many threads, with a UTC timestamp and
// a level ("2026-12-24T03:20:28.491Z INFO    serving ..."), or one JSON object a line for log
// collectors ({"time", "level", "message"}). Lines go to stderr, to a file (reopened on demand,
// after the file was rotated), or to a sink (the game's log, for the embedded server). Nothing
// logged here carries a secret, a device id or a request body.
class ServerLog {
 public:
  enum class Level { DEBUG, INFO, WARNING, ERROR };
  enum class Format { TEXT, JSON };
  using Sink = std::function<void(Level, std::string_view)>;

  static void debug(std::string_view line);
  static void info(std::string_view line);
  static void warning(std::string_view line);
  static void error(std::string_view line);
  // One request of the access log, when it is on: method, route, status and time taken.
  static void access(std::string_view method, std::string_view route, int status, double milliseconds);

  // Lines below the level are dropped (default INFO).
  static void setLevel(Level level);
  static std::optional<Level> levelNamed(std::string_view name);  // "debug", "info", "warning", "error"
  static void setFormat(Format format);
  static void setAccessLog(bool on);
  // Appends to the file from now on; throws std::runtime_error when it cannot be opened.
  static void setFile(const std::string& path);
  // Opens the file again under its name (after a rotation); a failure keeps the old one and says so.
  static void reopen();
  // Every line to the sink instead, already filtered by level, without timestamp; null: back to
  // stderr or the file.
  static void setSink(Sink sink);
  // Tests keep stderr quiet below errors.
  static void setQuiet(bool quiet);
};

}  // namespace peelora::server
