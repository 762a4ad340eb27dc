/*
 * Turns log calls into single lines and writes them to one destination for the whole process. The
 * level methods and access() all end in emit(), which filters by level, formats the line as text
 * or JSON, and then hands it to the sink or writes it to the file or stderr. Level, format and the
 * access switch are atomics read without a lock, while the destination is shared state behind a
 * mutex.
 */
#include "server/ServerLog.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace peelora::server {

namespace {

// The mutex guards the other three members; a set sink takes precedence over the file.
struct State {
  std::mutex mutex;
  std::FILE* file = nullptr;  // null: stderr
  std::string path;
  ServerLog::Sink sink;
};

State& state() {
  static State s;
  return s;
}
std::atomic<ServerLog::Level> threshold{ServerLog::Level::INFO};
std::atomic<ServerLog::Format> format{ServerLog::Format::TEXT};
std::atomic<bool> accessOn{false};

// Used both to print levels and, through levelNamed(), to parse them, so changing a name here
// changes the accepted input too.
const char* name(ServerLog::Level level) {
  switch (level) {
    case ServerLog::Level::DEBUG: return "debug";
    case ServerLog::Level::INFO: return "info";
    case ServerLog::Level::WARNING: return "warning";
    case ServerLog::Level::ERROR: return "error";
  }
  return "info";
}

std::string timestamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  // Both parts come from the same reading, so they agree: 1500123 ms after the epoch gives second
  // 1500 and ".123".
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return text;
}

void emit(ServerLog::Level level, std::string_view message, const nlohmann::ordered_json* fields = nullptr) {
  // Relies on the enum running from DEBUG up to ERROR: with a WARNING threshold, INFO is dropped
  // before any formatting.
  if (level < threshold.load()) return;
  State& s = state();
  std::string text;
  if (format.load() == ServerLog::Format::JSON) {
    nlohmann::ordered_json line;
    line["time"] = timestamp();
    line["level"] = name(level);
    line["message"] = std::string(message);
    if (fields != nullptr) line.update(*fields);
    // An indent of -1 keeps the object on one line, and the replace handler substitutes invalid
    // UTF-8, where the default handler would throw out of a log call.
    text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  } else {
    std::string upper = name(level);
    // This arithmetic holds only for the lower-case ASCII letters that name() returns.
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    upper.resize(7, ' ');  // the messages line up after "WARNING"
    text = timestamp() + " " + upper + " " + std::string(message) + "\n";
  }
  std::lock_guard lock(s.mutex);
  if (s.sink) {
    // The sink runs with the mutex held, so it must not log or change the sink or file itself. It
    // gets the bare message, without the access fields.
    s.sink(level, message);
    return;
  }
  std::FILE* out = s.file != nullptr ? s.file : stderr;
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
}

std::FILE* openForAppend(const std::string& path) {
  // Append mode creates a missing file and keeps existing content; "e" closes the descriptor in
  // programs started by exec.
  std::FILE* file = std::fopen(path.c_str(), "ae");
  if (file == nullptr) throw std::runtime_error("cannot open the log file " + path);
  return file;
}

}  // namespace

void ServerLog::debug(std::string_view line) { emit(Level::DEBUG, line); }
void ServerLog::info(std::string_view line) { emit(Level::INFO, line); }
void ServerLog::warning(std::string_view line) { emit(Level::WARNING, line); }
void ServerLog::error(std::string_view line) { emit(Level::ERROR, line); }

void ServerLog::access(std::string_view method, std::string_view route, int status, double milliseconds) {
  if (!accessOn.load()) return;
  char took[32];
  std::snprintf(took, sizeof took, "%.1f", milliseconds);
  nlohmann::ordered_json fields;
  fields["method"] = std::string(method);
  fields["route"] = std::string(route);
  fields["status"] = status;
  // Parsing the rounded text back gives JSON the same value as the message: 12.345 becomes 12.3 in
  // both.
  fields["ms"] = std::stod(took);
  emit(Level::INFO,
       "access " + std::string(method) + " " + std::string(route) + " " + std::to_string(status) + " " + took + " ms",
       &fields);
}

void ServerLog::setLevel(Level level) { threshold.store(level); }

// The match is exact, so "INFO" in capitals yields nullopt.
std::optional<ServerLog::Level> ServerLog::levelNamed(std::string_view text) {
  for (Level level : {Level::DEBUG, Level::INFO, Level::WARNING, Level::ERROR}) {
    if (text == name(level)) return level;
  }
  return std::nullopt;
}

void ServerLog::setFormat(Format value) { format.store(value); }
void ServerLog::setAccessLog(bool on) { accessOn.store(on); }

void ServerLog::setFile(const std::string& path) {
  // Opened before the old file is touched, so a throw leaves logging as it was.
  std::FILE* file = openForAppend(path);
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.file != nullptr) std::fclose(s.file);
  s.file = file;
  s.path = path;
}

void ServerLog::reopen() {
  State& s = state();
  std::string path;
  {
    // The lock is released before setFile(), which takes the same non-recursive mutex.
    std::lock_guard lock(s.mutex);
    path = s.path;
  }
  if (path.empty()) return;
  try {
    setFile(path);
    info("log file reopened");
  } catch (const std::exception& failure) {
    error(std::string(failure.what()) + "; logging on to the file opened before");
  }
}

void ServerLog::setSink(Sink sink) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.sink = std::move(sink);
}

// Turning quiet off sets INFO, not the level that was in force before.
void ServerLog::setQuiet(bool quiet) { setLevel(quiet ? Level::ERROR : Level::INFO); }

}  // namespace peelora::server
