#pragma once

#include <string>
#include <vector>

#include "server/AdminSecret.hpp"
#include "server/console/ConsoleAnalytics.hpp"
#include "server/console/ConsoleConfig.hpp"
#include "server/console/ConsoleContext.hpp"
#include "server/console/ConsoleCrashes.hpp"
#include "server/console/ConsoleOverview.hpp"
#include "server/console/ConsolePictures.hpp"
#include "server/console/ConsolePlayers.hpp"
#include "server/console/ConsoleSignIn.hpp"
#include "server/console/ConsoleWeeks.hpp"
#include "server/http/HttpMessage.hpp"

namespace peelora::server {

// The operator console's JSON API under /console/api/ (docs/console.md). Every route but the
// session's needs a signed-in session, and every write the session's CSRF token in the
// X-CSRF-Token header; without an administration secret the console is closed.
class ConsoleApi {
 public:
  static constexpr const char* PREFIX = "/console/api/";
  static constexpr const char* CSRF_HEADER = "X-CSRF-Token";

  ConsoleApi(ConsoleContext context, const AdminSecret& secret, bool secureCookie);

  static bool serves(const std::string& path);
  // May take a while (the store's aggregates): call it off the connection's thread.
  HttpResponse handle(const HttpRequest& request, const std::string& path);

 private:
  // The answer of a signed-in request; segments are the path's parts after the prefix.
  HttpResponse route(const HttpRequest& request, const std::vector<std::string>& segments);

  ConsoleContext context_;
  ConsoleSignIn signIn_;
  ConsoleOverview overview_{context_};
  ConsoleWeeks weeks_{context_};
  ConsolePlayers players_{context_};
  ConsolePictures pictures_{context_};
  ConsoleConfig config_{context_};
  ConsoleAnalytics analytics_{context_};
  ConsoleCrashes crashes_{context_};
};

}  // namespace peelora::server
