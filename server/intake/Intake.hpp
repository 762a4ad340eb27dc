#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/store/StoreRecords.hpp"

namespace peelora::server {

// Checks the bodies of POST /analytics and POST /crash and turns them into store records. A body
// beyond the bounds below is refused as a whole (FunctionError INVALID_ARGUMENT naming the field),
// so a client can tell that nothing of it was kept.
class Intake {
 public:
  static constexpr size_t MAX_EVENTS = 500;
  static constexpr size_t MAX_REPORTS = 100;
  static constexpr size_t MAX_NAME_BYTES = 100;
  static constexpr size_t MAX_ID_BYTES = 128;
  static constexpr size_t MAX_OBJECT_BYTES = 4096;
  static constexpr size_t MAX_MESSAGE_BYTES = 8192;
  static constexpr size_t MAX_REPORT_BYTES = 16384;
  // Rows kept; older ones are dropped as new ones come.
  static constexpr int64_t KEEP_EVENTS = 1000000;
  static constexpr int64_t KEEP_REPORTS = 10000;

  // {"events": [{"name", "parameters", "time", "userId", "userProperties"}, ...]}
  static std::vector<AnalyticsEventRecord> events(const std::string& body, int64_t nowMillis);
  // {"reports": [{"userId", "kind": "exception" | "log", "message", "time", ...}, ...]}
  static std::vector<CrashReportRecord> reports(const std::string& body, int64_t nowMillis);
};

}  // namespace peelora::server
