#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace peelora {

enum class LogLevel { Info, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

// Plain log lines at two levels. Thread-safe. Lines go to stderr and, after setFile(), also to
// that file (appended, flushed per line). capture() starts recording lines in memory for tests.
class Log {
 public:
  static void info(std::string_view text);
  static void error(std::string_view text);

  // Returns false (and logs an error) when the file cannot be opened.
  static bool setFile(const std::string& path);
  static void closeFile();
  // On by default; tests that log a lot may switch it off.
  static void setStderr(bool enabled);

  // Starts (or restarts) capturing: captured() then returns the texts written since.
  static void capture();
  static std::vector<std::string> captured();
  static std::vector<LogLine> capturedLines();
  static bool contains(std::string_view text);

 private:
  static void write(LogLevel level, std::string_view text);
};

}  // namespace peelora
