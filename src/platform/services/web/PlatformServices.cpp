// The browser build's wiring of the services. The backend is the server that served the page
// (its origin, so no cross-origin rules apply); the key-value store is the browser's
// localStorage; the data folder is kept in the browser's IndexedDB by WebMain. There are no
// threads: the upload queues send on every new item instead of on a timer.
#include "platform/services/PlatformServices.hpp"

#include <emscripten.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "PeeloraVersion.hpp"
#include "engine/Log.hpp"
#include "platform/net/CurlFunctionsClient.hpp"
#include "platform/net/FunctionsClient.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/services/desktop/DesktopDependencyCheck.hpp"
#include "platform/services/desktop/DesktopDevice.hpp"
#include "platform/services/http/HttpAnalyticsClient.hpp"
#include "platform/services/http/HttpCrashReporter.hpp"
#include "platform/services/http/HttpRemoteConfigClient.hpp"
#include "platform/services/web/WebKeyValueStore.hpp"
#include "platform/services/web/WebMobileServices.hpp"

namespace peelora {

namespace {

struct Installed {
  std::shared_ptr<HttpClient> http;
  std::shared_ptr<BackendAddress> backend = std::make_shared<BackendAddress>();
  std::shared_ptr<HttpAnalyticsClient> analytics;
  std::shared_ptr<HttpCrashReporter> crashes;
};

Installed& installed() {
  static Installed state;
  return state;
}

EM_JS(char*, allocatePageOrigin, (), { return allocateUTF8(window.location.origin); });

std::string pageOrigin() {
  char* origin = allocatePageOrigin();
  std::string text(origin);
  std::free(origin);
  return text;
}

}  // namespace

bool PlatformServices::install(const Settings& settings, Options options) {
  Installed& state = installed();
  const std::string& dataDir = settings.dataDir;
  std::error_code error;
  std::filesystem::create_directories(dataDir, error);
  state.http = HttpClient::shared();
  state.backend->set(settings.backendUrl.empty() ? pageOrigin() : settings.backendUrl);

  FunctionsClient::setFactory([http = state.http, backend = state.backend, region = settings.region](const std::string&) {
    return std::make_shared<CurlFunctionsClient>(http, backend, region);
  });
  KeyValueStore::setInstance(std::make_shared<WebKeyValueStore>("peelora/"));
  RemoteConfigClient::setInstance(
      std::make_shared<HttpRemoteConfigClient>(state.http, state.backend, dataDir + "/remote-config.json"));
  constexpr std::chrono::milliseconds NO_TIMER{0};
  state.analytics =
      std::make_shared<HttpAnalyticsClient>(state.http, state.backend, dataDir + "/analytics-queue.jsonl", NO_TIMER);
  AnalyticsClient::setInstance(state.analytics);
  state.crashes = std::make_shared<HttpCrashReporter>(state.http, state.backend, dataDir + "/crash-queue.jsonl",
                                                      PEELORA_VERSION, NO_TIMER);
  CrashReporter::setInstance(state.crashes);
  Device::setInstance(std::make_shared<DesktopDevice>(dataDir, state.backend));

  WebMobileServices::Options mobile;
  mobile.dataDir = dataDir;
  mobile.picturesDir = dataDir + "/screenshots";
  mobile.houseAdImage = options.houseAdImage;
  mobile.eeaOverride = settings.eeaOverride;
  MobileServices::setInstance(std::make_shared<WebMobileServices>(mobile));
  DependencyCheck::setInstance(std::make_shared<DesktopDependencyCheck>(state.http, state.backend, dataDir, nullptr));
  return true;
}

void PlatformServices::shutdown() {
  Installed& state = installed();
  if (state.http) state.http->stop();
}

std::shared_ptr<BackendAddress> PlatformServices::backend() { return installed().backend; }

// The browser's backend is the server that served the page; there is no local database to fail.
bool PlatformServices::localDataUnreadable() { return false; }

}  // namespace peelora
