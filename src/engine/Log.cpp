/*
 * Formats log lines and passes them to up to three outputs: stderr, a file and an in-memory list.
 * All of them live in one state object guarded by one mutex, which each public call takes directly
 * or through write(), so lines from different threads do not mix.
 */
#include "engine/Log.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>

namespace peelora {

namespace {

struct LogState {
  std::mutex mutex;
  std::ofstream file;
  bool toStderr = true;
  bool capturing = false;
  std::vector<LogLine> lines;
};

// Built on first use, so logging also works while other static objects are still being
// initialised.
LogState& state() {
  static LogState s;
  return s;
}

std::string timestamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  // gmtime_r fills the caller's struct instead of a shared one, and gives UTC, which the trailing
  // Z states.
  gmtime_r(&t, &tm);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buffer;
}

}  // namespace

void Log::info(std::string_view text) { write(LogLevel::Info, text); }

void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::write(LogLevel level, std::string_view text) {
  LogState& s = state();
  const char* tag = level == LogLevel::Info ? "INFO " : "ERROR";
  std::lock_guard lock(s.mutex);
  if (s.toStderr || s.file.is_open()) {
    std::string line = timestamp() + " " + tag + " " + std::string(text) + "\n";
    if (s.toStderr) {
      std::cerr << line << std::flush;
    }
    if (s.file.is_open()) {
      s.file << line << std::flush;
    }
  }
  // Capturing does not depend on the other outputs, and keeps the bare text without time or tag.
  if (s.capturing) {
    s.lines.push_back(LogLine{level, std::string(text)});
  }
}

bool Log::setFile(const std::string& path) {
  {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.file.close();
    // close() sets the fail flag when no file was open, so the flags are cleared before opening.
    s.file.clear();
    s.file.open(path, std::ios::app);
    if (s.file.is_open()) {
      return true;
    }
  }
  // Logged outside the block above because write() locks the same non-recursive mutex. The
  // previous file is already closed by now.
  error("Cannot open log file " + path);
  return false;
}

void Log::closeFile() {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.file.close();
}

void Log::setStderr(bool enabled) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.toStderr = enabled;
}

void Log::capture() {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.capturing = true;
  s.lines.clear();
}

std::vector<std::string> Log::captured() {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  std::vector<std::string> texts;
  texts.reserve(s.lines.size());
  for (const LogLine& line : s.lines) {
    texts.push_back(line.text);
  }
  return texts;
}

std::vector<LogLine> Log::capturedLines() {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  return s.lines;
}

bool Log::contains(std::string_view text) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  for (const LogLine& line : s.lines) {
    // Matches a whole line, not a part of one.
    if (line.text == text) {
      return true;
    }
  }
  return false;
}

}  // namespace peelora
