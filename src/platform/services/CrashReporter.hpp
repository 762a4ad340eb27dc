#pragma once

#include <exception>
#include <memory>
#include <string>

namespace peelora {

// Crash reports: the user id, log lines kept as context, and non-fatal exceptions, which are sent
// together with the context lines logged before them. Any thread.
class CrashReporter {
 public:
  virtual ~CrashReporter() = default;

  virtual void setUserId(const std::string& userId) = 0;
  // Keeps a line of context for the next reports (only the latest lines are kept).
  virtual void log(const std::string& message) = 0;
  // Reports a non-fatal failure of the given kind (e.g. the exception's type) with its message.
  virtual void logNonFatal(const std::string& type, const std::string& message) = 0;
  // Reports a caught exception as non-fatal; its type name is the report's kind.
  void logException(const std::exception& e);

  static CrashReporter& instance();
  static void setInstance(std::shared_ptr<CrashReporter> reporter);
};

}  // namespace peelora
