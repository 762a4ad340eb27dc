/*
 * Builds a JSON report for each non-fatal error, with the recent log lines as context, and sends
 * it through an UploadQueue to the /crash route. log() fills a bounded buffer that logNonFatal()
 * copies but does not empty, so successive reports can repeat lines. The constructor flushes at
 * once, so reports left in the file by an earlier run need not wait for the first interval.
 */
#include "platform/services/http/HttpCrashReporter.hpp"

#include <chrono>

namespace peelora {

namespace {

// Cuts at a byte limit without splitting a UTF-8 sequence.
std::string clip(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) {
    return text;
  }
  size_t end = maxBytes;
  // A byte of the form 10xxxxxx continues a character, so the cut moves back to a lead byte. With
  // a limit of 3, "ab" plus a three-byte character is cut to "ab".
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
    --end;
  }
  return text.substr(0, end);
}

}  // namespace

HttpCrashReporter::HttpCrashReporter(std::shared_ptr<HttpClient> http, std::shared_ptr<BackendAddress> backend,
                                     const std::string& queueFile, std::string appVersion,
                                     std::chrono::milliseconds retryInterval)
    : appVersion_(std::move(appVersion)) {
  UploadQueue::Options options;
  options.address = std::move(backend);
  options.route = "/crash";
  options.listKey = "reports";
  options.filePath = queueFile;
  options.maxItems = 50;
  options.batchSize = 20;
  options.interval = retryInterval;
  queue_ = UploadQueue::create(std::move(http), std::move(options));
  queue_->flush();
}

HttpCrashReporter::~HttpCrashReporter() { queue_->stop(); }

void HttpCrashReporter::setUserId(const std::string& userId) {
  std::lock_guard lock(mutex_);
  userId_ = userId;
}

void HttpCrashReporter::log(const std::string& message) {
  std::lock_guard lock(mutex_);
  lines_.push_back(clip(message, MAX_LINE_BYTES));
  while (lines_.size() > MAX_CONTEXT_LINES) {
    lines_.pop_front();
  }
}

void HttpCrashReporter::logNonFatal(const std::string& type, const std::string& message) {
  nlohmann::json report;
  {
    std::lock_guard lock(mutex_);
    report["userId"] = userId_;
    report["appVersion"] = appVersion_;
    report["log"] = std::vector<std::string>(lines_.begin(), lines_.end());
  }
  report["kind"] = "exception";
  report["exceptionType"] = clip(type, 100);
  report["message"] = clip(message, MAX_MESSAGE_BYTES);
  report["time"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  // The backend refuses reports above 16 KiB as a whole: give up context lines first, then message.
  auto size = [&report] { return report.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size(); };
  // Full context alone can take 64 * 200 = 12800 bytes, which with an 8000-byte message exceeds
  // 15000. The oldest line goes first.
  while (size() > MAX_REPORT_BYTES && !report["log"].empty()) {
    report["log"].erase(0);
  }
  while (size() > MAX_REPORT_BYTES && !report["message"].get_ref<const std::string&>().empty()) {
    const std::string text = report["message"].get<std::string>();
    // Escaping can turn one byte into six, so 8000 control characters take 48000 bytes; halving to
    // 4000 and then 2000 fits. A one-byte message becomes empty, which ends the loop.
    report["message"] = clip(text, text.size() / 2);
  }
  queue_->add(std::move(report));
  queue_->flush();
}

void HttpCrashReporter::shutdown(std::chrono::milliseconds budget) {
  queue_->stop();
  queue_->flushNow(budget);
}

}  // namespace peelora
