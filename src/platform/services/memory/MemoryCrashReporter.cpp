/*
 * Collects log lines and error reports in memory under one mutex, without limits on their number
 * or length.
 */
#include "platform/services/memory/MemoryCrashReporter.hpp"

namespace peelora {

void MemoryCrashReporter::setUserId(const std::string& userId) {
  std::lock_guard lock(mutex_);
  userId_ = userId;
}

void MemoryCrashReporter::log(const std::string& message) {
  std::lock_guard lock(mutex_);
  lines_.push_back(message);
}

void MemoryCrashReporter::logNonFatal(const std::string& type, const std::string& message) {
  std::lock_guard lock(mutex_);
  // The report copies all lines logged so far. They are not cleared, so the next report contains
  // them again along with any newer ones.
  reports_.push_back(Report{type, message, userId_, lines_});
}

std::string MemoryCrashReporter::userId() const {
  std::lock_guard lock(mutex_);
  return userId_;
}

std::vector<std::string> MemoryCrashReporter::logLines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<MemoryCrashReporter::Report> MemoryCrashReporter::reports() const {
  std::lock_guard lock(mutex_);
  return reports_;
}

}  // namespace peelora
