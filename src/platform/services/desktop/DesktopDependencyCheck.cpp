/*
 * Checks that the game can write its data and reach its backend, and tries to repair both.
 * checkDependencies() sends one health request and judges both the folder and the answer in its
 * callback; fixDependencies() makes the folder and, given a starter, starts the backend unless it
 * already answers. The lambdas carry copies of the members they need, so they do not read this
 * object later.
 */
#include "platform/services/desktop/DesktopDependencyCheck.hpp"

#include <unistd.h>

#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/Log.hpp"
#include "platform/services/DataFile.hpp"

namespace peelora {

DesktopDependencyCheck::DesktopDependencyCheck(std::shared_ptr<HttpClient> http, std::shared_ptr<BackendAddress> backend,
                                               std::string dataDir, std::function<bool()> startBackend)
    : http_(http ? std::move(http) : HttpClient::shared()),
      backend_(backend ? std::move(backend) : std::make_shared<BackendAddress>()), dataDir_(std::move(dataDir)),
      startBackend_(std::move(startBackend)) {}

bool DesktopDependencyCheck::isFolderWritable(const std::string& dir) {
  // The process id in the name keeps two running games from sharing a probe file. Only a real
  // write also notices a full disk or a read-only mount.
  const std::string probe = dir + "/.write-check-" + std::to_string(::getpid());
  const bool ok = DataFile::write(probe, "ok\n");
  std::remove(probe.c_str());
  return ok;
}

void DesktopDependencyCheck::checkDependencies(std::function<void(DependencyStatus)> onDone) {
  const std::string dataDir = dataDir_;
  const std::string base = backend_->get();
  if (base.empty()) {
    // Handed to the HTTP client, so the caller hears back the same way as after a request.
    http_->post([onDone = std::move(onDone)] {
      if (onDone) {
        onDone(DependencyStatus::UnavailableBackend);
      }
    });
    return;
  }
  HttpRequest request;
  request.url = base + "/healthz";
  request.connectTimeoutMs = 2000;
  request.totalTimeoutMs = 5000;
  request.maxResponseBytes = 4096;
  http_->send(std::move(request), [dataDir, onDone = std::move(onDone)](const HttpResponse& response) {
    DependencyStatus status = DependencyStatus::Available;
    // The last argument turns exceptions off: text that is not JSON gives a discarded value, for
    // which is_object() is false.
    const nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
    // Compared as JSON: value("status", "") would throw on a status that is not text, and the
    // caller would then never hear back.
    const bool healthy = !response.transportError && response.status == 200 && body.is_object() &&
                         body.contains("status") && body["status"] == "ok";
    // The folder is judged first, so when both checks fail the data folder is reported.
    if (!isFolderWritable(dataDir)) {
      status = DependencyStatus::UnavailableDataFolder;
    } else if (!healthy) {
      status = DependencyStatus::UnavailableBackend;
    }
    if (onDone) {
      onDone(status);
    }
  });
}

void DesktopDependencyCheck::fixDependencies(std::function<void()> onDone) {
  // Starting the embedded backend opens a database and binds a port: off the caller's thread.
  // Without one to start there is only the folder to make, done on the network thread (the
  // browser build has no other).
  auto fix = [dataDir = dataDir_, startBackend = startBackend_, base = backend_->get(), onDone = std::move(onDone)] {
    // The error_code form does not throw; an exception leaving the detached thread would end the
    // program.
    std::error_code error;
    std::filesystem::create_directories(dataDir, error);
    if (error) {
      Log::error("Cannot create the data folder " + dataDir + ": " + error.message());
    }
    if (startBackend) {
      bool answers = false;
      if (!base.empty()) {
        HttpRequest request;
        request.url = base + "/healthz";
        request.connectTimeoutMs = 1000;
        request.totalTimeoutMs = 2000;
        const HttpResponse response = HttpClient::perform(request);
        answers = !response.transportError && response.status == 200;
      }
      // The starter runs only when there is no address or the request failed, so a backend that
      // answers is not started again. Status 200 is enough here; the body is not looked at.
      if (!answers && !startBackend()) {
        Log::error("The embedded backend could not be started");
      }
    }
    if (onDone) {
      onDone();
    }
  };
  if (startBackend_) {
    std::thread(std::move(fix)).detach();
  } else {
    http_->post(std::move(fix));
  }
}

}  // namespace peelora
