#pragma once

#include <mutex>
#include <vector>

#include "platform/services/CrashReporter.hpp"

namespace peelora {

// Test double of CrashReporter: keeps the log lines and the reports it would send.
class MemoryCrashReporter : public CrashReporter {
 public:
  struct Report {
    std::string type;
    std::string message;
    std::string userId;
    std::vector<std::string> context;  // log lines before the report
  };

  void setUserId(const std::string& userId) override;
  void log(const std::string& message) override;
  void logNonFatal(const std::string& type, const std::string& message) override;

  std::string userId() const;
  std::vector<std::string> logLines() const;
  std::vector<Report> reports() const;

 private:
  mutable std::mutex mutex_;
  std::string userId_;
  std::vector<std::string> lines_;
  std::vector<Report> reports_;
};

}  // namespace peelora
