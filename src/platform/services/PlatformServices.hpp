#pragma once

#include <memory>
#include <string>

#include "platform/net/BackendAddress.hpp"
#include "platform/services/BackendLauncher.hpp"
#include "platform/services/Settings.hpp"

namespace peelora {

// Installs the real services from the settings, so that main() stays small:
//   auto settings = AppOptions::parse(args, error)->settings;  // default, file, environment, flags
//   PlatformServices::install(*settings, {std::make_shared<EmbeddedBackend>(*settings), houseAdPath});
//   ... frame loop ...
//   PlatformServices::shutdown();
// With no backend address the launcher starts the embedded backend and every client follows its
// address. Everything lives in the data folder: prefs.sqlite (key-value store), device-id,
// remote-config.json, analytics-queue.jsonl, crash-queue.jsonl, screenshots/, backend.sqlite.
class PlatformServices {
 public:
  struct Options {
    std::shared_ptr<BackendLauncher> launcher;  // null: never start a backend
    std::string houseAdImage;                   // "" = no interstitial configured
  };

  // Main thread, once before the first scene. Returns false (after logging why) when no backend
  // could be reached or started; the services are installed anyway, so the game can show its
  // error route, and the dependency check's fix tries the launcher again.
  static bool install(const Settings& settings, Options options);
  // Sends what analytics and crash reports wait (a short while at most), stops the network and
  // the embedded backend. Main thread, at exit.
  static void shutdown();

  // The backend's address as the clients use it ("" while there is none).
  static std::shared_ptr<BackendAddress> backend();
  // Whether the embedded backend is down because it could not open its data file.
  static bool localDataUnreadable();
};

}  // namespace peelora
