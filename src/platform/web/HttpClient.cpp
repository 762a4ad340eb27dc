// The browser build's HttpClient: every request goes through the browser's fetch (emscripten's
// fetch API). There are no threads: completions and posted tasks run on the main thread from the
// browser's event loop, never inside the caller's own call.
#include "platform/net/HttpClient.hpp"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "engine/Log.hpp"

namespace peelora {

namespace {

void deliver(const std::function<void(const HttpResponse&)>& onDone, const HttpResponse& response) {
  if (!onDone) return;
  try {
    onDone(response);
  } catch (const std::exception& e) {
    Log::error(std::string("Network callback failed: ") + e.what());
  } catch (...) {
    Log::error("Network callback failed");
  }
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string contentTypeOf(emscripten_fetch_t* fetch) {
  const size_t length = emscripten_fetch_get_response_headers_length(fetch);
  if (length == 0) return "";
  std::string headers(length + 1, '\0');
  emscripten_fetch_get_response_headers(fetch, headers.data(), headers.size());
  headers.resize(length);
  size_t start = 0;
  while (start < headers.size()) {
    size_t end = headers.find('\n', start);
    if (end == std::string::npos) end = headers.size();
    std::string line = headers.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t colon = line.find(':');
    if (colon != std::string::npos && lower(line.substr(0, colon)) == "content-type") {
      const size_t value = line.find_first_not_of(' ', colon + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
    start = end + 1;
  }
  return "";
}

void runTask(void* arg) {
  std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(arg));
  try {
    (*task)();
  } catch (...) {
    Log::error("Network task failed");
  }
}

}  // namespace

// One request on its way. The header strings and the body live here while fetch reads them.
struct HttpClient::Job {
  HttpClient* client = nullptr;
  HttpRequest request;
  std::vector<std::string> headerParts;
  std::vector<const char*> headerPointers;
  std::function<void(const HttpResponse&)> onDone;
  emscripten_fetch_t* fetch = nullptr;
};

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() { stop(); }

void HttpClient::send(HttpRequest request, std::function<void(const HttpResponse&)> onDone) {
  if (stopping_) {
    HttpResponse response;
    response.transportError = true;
    response.error = "The network client has stopped";
    post([onDone = std::move(onDone), response] { deliver(onDone, response); });
    return;
  }
  auto job = std::make_unique<Job>();
  job->client = this;
  job->request = std::move(request);
  job->onDone = std::move(onDone);
  for (const std::string& header : job->request.headers) {
    const size_t colon = header.find(':');
    if (colon == std::string::npos) continue;
    job->headerParts.push_back(header.substr(0, colon));
    const size_t value = header.find_first_not_of(' ', colon + 1);
    job->headerParts.push_back(value == std::string::npos ? "" : header.substr(value));
  }
  for (const std::string& part : job->headerParts) job->headerPointers.push_back(part.c_str());
  job->headerPointers.push_back(nullptr);

  // Takes the job out of its client's list; null when stop() has already answered it.
  static const auto takeJob = [](emscripten_fetch_t* fetch) -> std::unique_ptr<Job> {
    auto* job = static_cast<Job*>(fetch->userData);
    if (!job) {
      emscripten_fetch_close(fetch);
      return nullptr;
    }
    auto& jobs = job->client->incoming_;
    const auto found = std::find_if(jobs.begin(), jobs.end(), [job](const auto& entry) { return entry.get() == job; });
    std::unique_ptr<Job> taken = std::move(*found);
    jobs.erase(found);
    return taken;
  };

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strncpy(attr.requestMethod, job->request.method.c_str(), sizeof(attr.requestMethod) - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.requestHeaders = job->headerPointers.data();
  if (!job->request.body.empty()) {
    attr.requestData = job->request.body.data();
    attr.requestDataSize = job->request.body.size();
  }
  attr.timeoutMSecs = static_cast<unsigned long>(std::max(0L, job->request.totalTimeoutMs));
  attr.userData = job.get();
  attr.onsuccess = [](emscripten_fetch_t* fetch) {
    std::unique_ptr<Job> done = takeJob(fetch);
    if (!done) return;
    HttpResponse response;
    response.status = fetch->status;
    if (fetch->numBytes > done->request.maxResponseBytes) {
      response.transportError = true;
      response.tooLarge = true;
      response.error = "The reply is too large";
    } else {
      response.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
      response.contentType = contentTypeOf(fetch);
    }
    emscripten_fetch_close(fetch);
    deliver(done->onDone, response);
  };
  attr.onerror = [](emscripten_fetch_t* fetch) {
    std::unique_ptr<Job> done = takeJob(fetch);
    if (!done) return;
    HttpResponse response;
    // fetch reports HTTP error statuses here too; status 0 means no reply came back.
    if (fetch->status == 0) {
      response.transportError = true;
      response.timedOut = fetch->readyState == 4 && done->request.totalTimeoutMs > 0;
      response.error = std::string("The request failed: ") + fetch->statusText;
    } else {
      response.status = fetch->status;
      response.body.assign(fetch->data ? fetch->data : "", fetch->data ? static_cast<size_t>(fetch->numBytes) : 0);
      response.contentType = contentTypeOf(fetch);
    }
    emscripten_fetch_close(fetch);
    deliver(done->onDone, response);
  };
  Job* raw = job.get();
  incoming_.push_back(std::move(job));
  raw->fetch = emscripten_fetch(&attr, raw->request.url.c_str());
}

void HttpClient::post(std::function<void()> task) {
  emscripten_async_call(runTask, new std::function<void()>(std::move(task)), 0);
}

void HttpClient::stop() {
  stopping_ = true;
  // Everything still on its way is answered now, as a transport error; its fetch is closed when
  // the browser reports it finished (a fetch must not be closed while its callback may still come).
  std::deque<std::unique_ptr<Job>> pending;
  pending.swap(incoming_);
  for (auto& job : pending) {
    if (job->fetch) job->fetch->userData = nullptr;
    HttpResponse response;
    response.transportError = true;
    response.error = "The network client has stopped";
    deliver(job->onDone, response);
  }
}

HttpResponse HttpClient::perform(const HttpRequest&) {
  // A page cannot wait for the network on its only thread.
  HttpResponse response;
  response.transportError = true;
  response.error = "Blocking requests are not available in the browser";
  return response;
}

std::shared_ptr<HttpClient> HttpClient::shared() {
  static std::shared_ptr<HttpClient> client = std::make_shared<HttpClient>();
  if (client->stopping_) client = std::make_shared<HttpClient>();
  return client;
}

}  // namespace peelora
