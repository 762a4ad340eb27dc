/*
 * Keeps items in a deque mirrored by a file, and POSTs them from the front in batches. Each item
 * gets a rising sequence number, and a batch is remembered by its last number, so a reply can be
 * matched to items even if the front was trimmed meanwhile. flush() sends asynchronously and
 * flushNow() on the calling thread; both share inFlight_, which allows one batch at a time. The
 * private helpers other than timerLoop() take no lock: their callers hold mutex_, except for
 * load() in the constructor.
 */
#include "platform/services/http/UploadQueue.hpp"

#include <sstream>

#include "engine/Log.hpp"
#include "platform/services/DataFile.hpp"

namespace peelora {

namespace {

// The output is compact and newlines inside strings are escaped, so an item fits on one line of
// the file. Invalid UTF-8 is replaced instead of throwing.
std::string dumpItem(const nlohmann::json& item) {
  return item.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Malformed batches are refused with these; retrying them would block the queue for good.
bool isPermanentRefusal(long status) { return status >= 400 && status < 500 && status != 408 && status != 429; }

}  // namespace

std::shared_ptr<UploadQueue> UploadQueue::create(std::shared_ptr<HttpClient> http, Options options) {
  return std::make_shared<UploadQueue>(std::move(http), std::move(options));
}

UploadQueue::UploadQueue(std::shared_ptr<HttpClient> http, Options options)
    : http_(http ? std::move(http) : HttpClient::shared()), options_(std::move(options)) {
  // Loading needs no lock because it finishes before the timer thread starts.
  load();
  if (options_.interval.count() > 0) {
    timer_ = std::thread([this] { timerLoop(); });
  }
}

UploadQueue::~UploadQueue() { stop(); }

void UploadQueue::stop() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so the timer cannot miss the wake-up between testing the flag and going
    // to sleep.
    stopping_ = true;
  }
  wake_.notify_all();
  // A thread cannot join itself. The joinable() test also makes a second stop() harmless, as when
  // the destructor follows a shutdown.
  if (timer_.joinable() && timer_.get_id() != std::this_thread::get_id()) {
    timer_.join();
  }
}

void UploadQueue::timerLoop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, options_.interval, [this] { return stopping_; });
    if (stopping_) {
      break;
    }
    lock.unlock();
    // No strong reference here: were this thread the last owner, the queue would be destroyed on
    // it and could not join it. stop() (from the destructor too) waits for this flush instead.
    flush();
    lock.lock();
  }
}

void UploadQueue::load() {
  if (options_.filePath.empty()) {
    return;
  }
  auto text = DataFile::read(options_.filePath);
  if (!text) {
    return;
  }
  std::istringstream lines(*text);
  std::string line;
  size_t damaged = 0;
  while (std::getline(lines, line)) {
    if (line.empty()) {
      continue;
    }
    nlohmann::json item = nlohmann::json::parse(line, nullptr, false);
    if (item.is_discarded()) {
      ++damaged;  // e.g. a line cut short by a crash while appending
      continue;
    }
    // Sequence numbers are not stored; they are handed out anew in file order on each run.
    items_.push_back(Item{nextSeq_++, std::move(item)});
  }
  while (items_.size() > options_.maxItems) {
    items_.pop_front();
  }
  if (damaged > 0) {
    Log::error("Dropped " + std::to_string(damaged) + " damaged lines of " + options_.filePath);
  }
  // A last line without its newline (a crash between the item and its end) would swallow the next
  // appended item into one unreadable line; writing the file anew ends every line.
  if (damaged > 0 || (!text->empty() && text->back() != '\n')) {
    rewriteFile();
  }
}

void UploadQueue::rewriteFile() {
  if (options_.filePath.empty()) {
    return;
  }
  std::string text;
  for (const Item& item : items_) {
    text += dumpItem(item.value);
    text += '\n';
  }
  if (!DataFile::write(options_.filePath, text)) {
    Log::error("Cannot write " + options_.filePath);
  }
}

void UploadQueue::add(nlohmann::json item) {
  {
    std::lock_guard lock(mutex_);
    items_.push_back(Item{nextSeq_++, std::move(item)});
    // Dropping the oldest item means removing the file's first line, which appending cannot do, so
    // a full queue rewrites the file on each add.
    if (items_.size() > options_.maxItems) {
      while (items_.size() > options_.maxItems) {
        items_.pop_front();
      }
      rewriteFile();
    } else if (!options_.filePath.empty() && !DataFile::appendLine(options_.filePath, dumpItem(items_.back().value))) {
      Log::error("Cannot write " + options_.filePath);
    }
  }
  // This runs after the lock is released because flush() takes the same non-recursive mutex.
  if (options_.interval.count() == 0) {
    flush();
  }
}

// The count must not exceed items_.size(). With a count of 0, lastSeq is left untouched.
std::string UploadQueue::batchBody(size_t count, uint64_t& lastSeq) const {
  nlohmann::json list = nlohmann::json::array();
  for (size_t i = 0; i < count; ++i) {
    list.push_back(items_[i].value);
    lastSeq = items_[i].seq;
  }
  nlohmann::json body;
  body[options_.listKey] = std::move(list);
  return dumpItem(body);
}

bool UploadQueue::settle(uint64_t lastSeq, const HttpResponse& response) {
  // Transport errors, 408, 429 and 5xx count as neither accepted nor refused, so the batch stays
  // for a later attempt.
  const bool accepted = !response.transportError && response.status >= 200 && response.status < 300;
  const bool refused = !response.transportError && isPermanentRefusal(response.status);
  if (!accepted && !refused) {
    return false;
  }
  if (refused) {
    Log::error("The backend refused a batch for " + options_.route + ": HTTP " +
               std::to_string(response.status) + " " + response.body.substr(0, 200));
  }
  // Trimming may have dropped part of the batch meanwhile; what is left of it is still in front.
  while (!items_.empty() && items_.front().seq <= lastSeq) {
    items_.pop_front();
  }
  rewriteFile();
  return true;
}

void UploadQueue::flush() {
  HttpRequest request;
  size_t count = 0;
  uint64_t lastSeq = 0;
  {
    std::lock_guard lock(mutex_);
    if (inFlight_ || paused_ || items_.empty() || url().empty()) {
      return;
    }
    count = std::min(items_.size(), options_.batchSize);
    request.method = "POST";
    request.url = url();
    request.headers = {"Content-Type: application/json"};
    request.body = batchBody(count, lastSeq);
    request.totalTimeoutMs = 10000;
    inFlight_ = true;
  }
  // weak_from_this() works only when a shared_ptr owns the queue. Otherwise the reply would be
  // ignored and inFlight_ would stay true.
  std::weak_ptr<UploadQueue> weak = weak_from_this();
  http_->send(std::move(request), [weak, lastSeq](const HttpResponse& response) {
    auto self = weak.lock();
    if (!self) {
      return;
    }
    bool more = false;
    {
      std::lock_guard lock(self->mutex_);
      self->inFlight_ = false;
      more = self->settle(lastSeq, response) && !self->items_.empty();
    }
    self->landed_.notify_all();
    // Success leads straight to the next batch: 250 items with a batch size of 100 go as 100, 100
    // and 50. After a failure the rest waits for another flush, so a dead backend is not hammered.
    if (more) {
      self->flush();
    }
  });
}

void UploadQueue::flushNow(std::chrono::milliseconds budget) {
  const auto deadline = std::chrono::steady_clock::now() + budget;
  std::unique_lock lock(mutex_);
  // A batch already on its way is waited for rather than sent twice.
  landed_.wait_until(lock, deadline, [this] { return !inFlight_; });
  // If the wait timed out, inFlight_ is still true and nothing is sent here.
  while (!items_.empty() && !paused_ && !inFlight_ && !url().empty()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return;
    }
    const size_t count = std::min(items_.size(), options_.batchSize);
    HttpRequest request;
    request.method = "POST";
    request.url = url();
    request.headers = {"Content-Type: application/json"};
    uint64_t lastSeq = 0;
    request.body = batchBody(count, lastSeq);
    // With 1500 ms left, both limits are 1500; with 5000 left, connecting gets 2000 and the whole
    // request 5000.
    request.connectTimeoutMs = std::min<long>(left.count(), 2000);
    request.totalTimeoutMs = left.count();
    inFlight_ = true;
    // Releasing the lock lets add() continue during the blocking request, while inFlight_ keeps
    // flush() from sending the same items.
    lock.unlock();
    const HttpResponse response = HttpClient::perform(request);
    lock.lock();
    inFlight_ = false;
    if (!settle(lastSeq, response)) {
      return;
    }
  }
}

std::string UploadQueue::url() const {
  const std::string base = options_.address ? options_.address->get() : std::string();
  return base.empty() ? base : base + options_.route;
}

void UploadQueue::setPaused(bool paused) {
  std::lock_guard lock(mutex_);
  // A batch already on its way is not cancelled, and resuming does not itself start a flush.
  paused_ = paused;
}

size_t UploadQueue::size() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

bool UploadQueue::idle() const {
  std::lock_guard lock(mutex_);
  return !inFlight_;
}

}  // namespace peelora
