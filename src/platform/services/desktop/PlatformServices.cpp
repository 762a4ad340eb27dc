/*
 * Builds the desktop's services from the settings and registers them as the process-wide instances
 * the game asks for. install() first prepares the data folder and log, then settles the backend
 * address, then creates the clients, which share one HTTP client and one address object. What
 * shutdown() must stop later is kept in a single state object, whose mutex guards install(),
 * shutdown() and localDataUnreadable().
 */
#include "platform/services/PlatformServices.hpp"

#include <filesystem>
#include <mutex>

#include "PeeloraVersion.hpp"
#include "engine/Log.hpp"
#include "platform/net/CurlFunctionsClient.hpp"
#include "platform/net/FunctionsClient.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/services/AnalyticsClient.hpp"
#include "platform/services/CrashReporter.hpp"
#include "platform/services/KeyValueStore.hpp"
#include "platform/services/desktop/DesktopDependencyCheck.hpp"
#include "platform/services/desktop/DesktopDevice.hpp"
#include "platform/services/desktop/DesktopMobileServices.hpp"
#include "platform/services/desktop/SqliteKeyValueStore.hpp"
#include "platform/services/http/HttpAnalyticsClient.hpp"
#include "platform/services/http/HttpCrashReporter.hpp"
#include "platform/services/http/HttpRemoteConfigClient.hpp"

namespace peelora {

namespace {

struct Installed {
  std::mutex mutex;
  std::shared_ptr<HttpClient> http;
  std::shared_ptr<BackendAddress> backend = std::make_shared<BackendAddress>();
  std::shared_ptr<BackendLauncher> launcher;
  std::shared_ptr<HttpAnalyticsClient> analytics;
  std::shared_ptr<HttpCrashReporter> crashes;
};

// Built on the first call, so it does not depend on the order in which static objects are
// initialised.
Installed& installed() {
  static Installed state;
  return state;
}

// The log of the previous runs is kept once beside the new one, so the file cannot grow without end.
void openLogFile(const std::string& path) {
  constexpr std::uintmax_t KEEP_BYTES = 1 << 20;
  std::error_code error;
  // On failure, such as a missing file on the first run, file_size returns the largest possible
  // value, which passes the size test; the error check stops the rename then. A log of exactly
  // 1,048,576 bytes is still appended to, one byte more moves it aside.
  if (std::filesystem::file_size(path, error) > KEEP_BYTES && !error) {
    std::filesystem::rename(path, path + ".1", error);
  }
  Log::setFile(path);
}

}  // namespace

bool PlatformServices::install(const Settings& settings, Options options) {
  Installed& state = installed();
  std::lock_guard lock(state.mutex);
  const std::string& dataDir = settings.dataDir;
  std::error_code error;
  std::filesystem::create_directories(dataDir, error);
  if (error) {
    Log::error("Cannot create the data folder " + dataDir + ": " + error.message());
  } else {
    openLogFile(dataDir + "/peelora.log");
  }

  // The process-wide client, which downloads started without one also use: shutdown() stops it
  // while the dispatcher they post to still exists.
  state.http = HttpClient::shared();
  // A configured address wins: the launcher is then dropped from the state, so nothing here
  // starts, restarts or stops it.
  state.launcher = settings.backendUrl.empty() ? options.launcher : nullptr;
  state.backend->set(settings.backendUrl);
  if (state.launcher) {
    state.backend->set(state.launcher->start());
  }
  // Without a backend the services are still installed, and the caller learns of it from the
  // return value.
  const bool haveBackend = !state.backend->get().empty();
  if (!haveBackend) {
    Log::error("No backend address is set and the embedded backend did not start");
  }

  // The game asks for its one region by name; the setting names the region the backend serves.
  FunctionsClient::setFactory([http = state.http, backend = state.backend, region = settings.region](const std::string&) {
    return std::make_shared<CurlFunctionsClient>(http, backend, region);
  });
  KeyValueStore::setInstance(std::make_shared<SqliteKeyValueStore>(dataDir + "/prefs.sqlite"));
  RemoteConfigClient::setInstance(
      std::make_shared<HttpRemoteConfigClient>(state.http, state.backend, dataDir + "/remote-config.json"));
  state.analytics = std::make_shared<HttpAnalyticsClient>(state.http, state.backend, dataDir + "/analytics-queue.jsonl");
  AnalyticsClient::setInstance(state.analytics);
  state.crashes =
      std::make_shared<HttpCrashReporter>(state.http, state.backend, dataDir + "/crash-queue.jsonl", PEELORA_VERSION);
  CrashReporter::setInstance(state.crashes);
  Device::setInstance(std::make_shared<DesktopDevice>(dataDir, state.backend));

  DesktopMobileServices::Options mobile;
  mobile.dataDir = dataDir;
  mobile.picturesDir = DesktopMobileServices::defaultPicturesDir();
  mobile.houseAdImage = options.houseAdImage;
  mobile.eeaOverride = settings.eeaOverride;
  MobileServices::setInstance(std::make_shared<DesktopMobileServices>(mobile));

  std::function<bool()> restart;
  if (state.launcher) {
    // The launcher may return another address after a restart, so it is written into the shared
    // object. The lambda owns what it uses and does not take the state's mutex. With a configured
    // address, restart stays an empty function.
    restart = [launcher = state.launcher, backend = state.backend] {
      launcher->stop();
      backend->set(launcher->start());
      return !backend->get().empty();
    };
  }
  DependencyCheck::setInstance(std::make_shared<DesktopDependencyCheck>(state.http, state.backend, dataDir, restart));
  return haveBackend;
}

// The order matters: analytics and crash reports are shut down first, each given 1500 ms, while
// the HTTP client and the embedded backend they may talk to still run. The log file is closed
// last, so the steps before it can still write to it.
void PlatformServices::shutdown() {
  Installed& state = installed();
  std::lock_guard lock(state.mutex);
  if (state.analytics) {
    state.analytics->shutdown(std::chrono::milliseconds(1500));
  }
  if (state.crashes) {
    state.crashes->shutdown(std::chrono::milliseconds(1500));
  }
  if (state.http) {
    state.http->stop();
  }
  if (state.launcher) {
    state.launcher->stop();
  }
  Log::closeFile();
}

// Read without the mutex because the pointer is never reassigned after the state is built; only
// the address inside it changes.
std::shared_ptr<BackendAddress> PlatformServices::backend() { return installed().backend; }

// False whenever a configured address is in use, since no launcher is kept then.
bool PlatformServices::localDataUnreadable() {
  Installed& state = installed();
  std::lock_guard lock(state.mutex);
  return state.launcher && state.launcher->localDataUnreadable();
}

}  // namespace peelora
