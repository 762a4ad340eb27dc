/*
 * Runs HTTP requests through libcurl, either on a worker thread that drives a multi handle or, in
 * perform(), directly on the caller's thread; both ways share prepare(), onBody() and finish().
 * send() and post() queue work under mutex_ and wake the worker, and run() alone touches the curl
 * handles of queued requests. Callbacks and tasks run with the mutex released, so they may call
 * send() or post() themselves.
 */
#include "platform/net/HttpClient.hpp"

#include <curl/curl.h>

#include <exception>
#include <list>
#include <mutex>

#include "engine/Log.hpp"

namespace peelora {

namespace {

// perform() can run before a client exists, so it comes through here as the constructor does;
// call_once keeps two threads from initialising curl together.
void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Owns the header list and the easy handle, while curl keeps pointers into it (write target, body,
// headers), so it must neither move nor be copied while a transfer runs. A handle in the multi
// handle has to be removed from there before this is destroyed.
struct Transfer {
  HttpRequest request;
  HttpResponse response;
  curl_slist* headers = nullptr;
  CURL* easy = nullptr;

  ~Transfer() {
    if (headers) {
      curl_slist_free_all(headers);
    }
    if (easy) {
      curl_easy_cleanup(easy);
    }
  }
};

// The limit is tested before appending: with 10 bytes allowed and 8 held, a chunk of 2 fits and
// one of 3 is refused whole.
size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (t->response.body.size() + bytes > t->request.maxResponseBytes) {
    t->response.tooLarge = true;
    return 0;  // makes curl stop with CURLE_WRITE_ERROR
  }
  t->response.body.append(data, bytes);
  return bytes;
}

// Fills the easy handle from the request; returns false (with the response filled) on failure.
bool prepare(Transfer& t) {
  t.easy = curl_easy_init();
  if (!t.easy) {
    t.response.transportError = true;
    t.response.error = "Cannot create a transfer";
    return false;
  }
  CURL* e = t.easy;
  curl_easy_setopt(e, CURLOPT_URL, t.request.url.c_str());
  // Keeps curl from using signals for its time-outs, which do not suit a process with several
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, t.request.followRedirects ? 1L : 0L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  // Loopback never goes through a proxy the environment may name.
  curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t.request.connectTimeoutMs);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t.request.totalTimeoutMs);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  if (t.request.method == "POST") {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // The explicit size lets the body hold zero bytes. curl does not copy the body, so
    // request.body must stay unchanged until the transfer ends.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.request.body.data());
  } else if (t.request.method != "GET") {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t.request.method.c_str());
    if (!t.request.body.empty()) {
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.request.body.data());
    }
  }
  // Without this curl waits a second for "100 Continue" on larger bodies.
  t.headers = curl_slist_append(t.headers, "Expect:");
  for (const std::string& h : t.request.headers) {
    t.headers = curl_slist_append(t.headers, h.c_str());
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
  return true;
}

// CURLE_OK means that a reply came, whatever its status: a 404 keeps its body and is no transport
// error. On failure the partial body is dropped and status stays 0.
void finish(Transfer& t, CURLcode code) {
  HttpResponse& r = t.response;
  if (code == CURLE_OK) {
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    char* type = nullptr;
    if (curl_easy_getinfo(t.easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) {
      r.contentType = type;
    }
    return;
  }
  r.transportError = true;
  r.timedOut = code == CURLE_OPERATION_TIMEDOUT;
  // Checked first because the refusal in onBody() arrives here as a write error, whose text would
  // hide the cause.
  if (r.tooLarge) {
    r.error = "Reply larger than " + std::to_string(t.request.maxResponseBytes) + " bytes";
  } else {
    r.error = curl_easy_strerror(code);
  }
  r.body.clear();
}

void deliver(const std::function<void(const HttpResponse&)>& onDone, const HttpResponse& response) {
  if (!onDone) {
    return;
  }
  // An exception leaving the worker's thread function would end the process.
  try {
    onDone(response);
  } catch (const std::exception& e) {
    Log::error(std::string("HTTP completion failed: ") + e.what());
  } catch (...) {
    Log::error("HTTP completion failed");
  }
}

void runTask(const std::function<void()>& task) {
  if (!task) {
    return;
  }
  try {
    task();
  } catch (const std::exception& e) {
    Log::error(std::string("Network task failed: ") + e.what());
  } catch (...) {
    Log::error("Network task failed");
  }
}

}  // namespace

struct HttpClient::Job {
  Transfer transfer;
  std::function<void(const HttpResponse&)> onDone;
};

HttpClient::HttpClient() {
  globalInit();
  multi_ = curl_multi_init();
  worker_ = std::thread([this] { run(); });
}

HttpClient::~HttpClient() {
  // The worker must be gone before the multi handle it uses is freed.
  stop();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void HttpClient::send(HttpRequest request, std::function<void(const HttpResponse&)> onDone) {
  auto job = std::make_unique<Job>();
  job->transfer.request = std::move(request);
  job->onDone = std::move(onDone);
  {
    // Check and push share one lock, and run() reads the flag and the queue under the same one, so
    // a job accepted here is still seen by the worker's last pass.
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      incoming_.push_back(std::move(job));
      curl_multi_wakeup(static_cast<CURLM*>(multi_));
      return;
    }
  }
  // After stop() the callback runs on the calling thread, before send() returns.
  job->transfer.response.transportError = true;
  job->transfer.response.error = "The network client has stopped";
  deliver(job->onDone, job->transfer.response);
}

void HttpClient::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      tasks_.push_back(std::move(task));
      curl_multi_wakeup(static_cast<CURLM*>(multi_));
      return;
    }
  }
  runTask(task);
}

void HttpClient::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && !worker_.joinable()) {
      return;
    }
    stopping_ = true;
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
  }
  // A callback may call stop() on the worker, which cannot join itself; run() then ends on its
  // next pass.
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) {
    worker_.join();
  }
}

void HttpClient::run() {
  CURLM* multi = static_cast<CURLM*>(multi_);
  std::list<std::unique_ptr<Job>> active;
  for (;;) {
    std::deque<std::unique_ptr<Job>> fresh;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
    {
      std::lock_guard lock(mutex_);
      fresh.swap(incoming_);
      tasks.swap(tasks_);
      stopping = stopping_;
    }
    for (auto& task : tasks) {
      runTask(task);
    }
    for (auto& job : fresh) {
      if (stopping || !prepare(job->transfer)) {
        if (stopping) {
          job->transfer.response.transportError = true;
          job->transfer.response.error = "The network client has stopped";
        }
        deliver(job->onDone, job->transfer.response);
        continue;
      }
      // Leads from the finished handle back to its job below. The job's heap address stays the
      // same when its unique_ptr moves into active.
      curl_easy_setopt(job->transfer.easy, CURLOPT_PRIVATE, job.get());
      curl_multi_add_handle(multi, job->transfer.easy);
      active.push_back(std::move(job));
    }
    if (stopping) {
      // The handles leave multi here, and the jobs free them when active is destroyed on return.
      for (auto& job : active) {
        curl_multi_remove_handle(multi, job->transfer.easy);
        job->transfer.response.transportError = true;
        job->transfer.response.error = "The network client has stopped";
        deliver(job->onDone, job->transfer.response);
      }
      return;
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) {
        continue;
      }
      Job* done = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&done));
      // Read before the handle is removed, because removing it invalidates msg.
      const CURLcode code = msg->data.result;
      curl_multi_remove_handle(multi, msg->easy_handle);
      for (auto it = active.begin(); it != active.end(); ++it) {
        if (it->get() == done) {
          // Held here so that the response lives through the callback; the job and its handle are
          // freed at the end of this block.
          std::unique_ptr<Job> job = std::move(*it);
          active.erase(it);
          finish(job->transfer, code);
          deliver(job->onDone, job->transfer.response);
          break;
        }
      }
    }
    // Sleeps until a socket is ready, a wake-up comes or a second has passed. A wake-up sent just
    // before this call is not lost: it ends this poll at once.
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
}

HttpResponse HttpClient::perform(const HttpRequest& request) {
  globalInit();
  Transfer t;
  t.request = request;
  if (!prepare(t)) {
    return t.response;
  }
  const CURLcode code = curl_easy_perform(t.easy);
  finish(t, code);
  return t.response;
}

bool HttpClient::stopped() {
  std::lock_guard lock(mutex_);
  return stopping_;
}

std::shared_ptr<HttpClient> HttpClient::shared() {
  static std::mutex mutex;
  static std::shared_ptr<HttpClient> client;
  std::lock_guard lock(mutex);
  if (!client || client->stopped()) {
    client = std::make_shared<HttpClient>();
  }
  return client;
}

}  // namespace peelora
