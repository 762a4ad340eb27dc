#include "server/ServerLog.hpp"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "server/OperatorText.hpp"

namespace peelora::server {

namespace {
std::mutex& mutex() {
  static std::mutex m;
  return m;
}
std::atomic<bool> quiet{false};

void write(const char* level, std::string_view line) {
  // Lines can carry client text (an exception's message, say): one line stays one line.
  std::string text = std::string("peelora-server ") + level + ": " + OperatorText::escaped(line) + "\n";
  std::lock_guard lock(mutex());
  std::fwrite(text.data(), 1, text.size(), stderr);
}
}  // namespace

void ServerLog::info(std::string_view line) {
  if (!quiet.load()) write("info", line);
}
void ServerLog::error(std::string_view line) { write("error", line); }
void ServerLog::setQuiet(bool value) { quiet.store(value); }

}  // namespace peelora::server
