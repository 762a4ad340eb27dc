/*
 * Puts one backend process together and takes it apart again. start() builds in dependency order:
 * the catalogue goes into the store, the HTTP server is bound, the public address is settled, and
 * then come the parts that need it, down to the router. Requests pass from the HTTP server through
 * a handler into the router, so accepting begins only once the router exists. stop() releases
 * users before what they use, with the store last.
 */
#include "server/Server.hpp"

#include <algorithm>

#include "server/Backend.hpp"
#include "server/Metrics.hpp"
#include "server/RequestRouter.hpp"
#include "server/ServerLog.hpp"
#include "server/SystemClock.hpp"
#include "server/WorkerPool.hpp"
#include "server/catalogue/CatalogueImporter.hpp"
#include "server/catalogue/PictureFiles.hpp"
#include "server/console/ConsoleApi.hpp"
#include "server/http/HttpServer.hpp"
#include "server/store/StoreFactory.hpp"
#include "server/web/ConsolePages.hpp"

namespace peelora::server {

namespace {

std::shared_ptr<const Clock> orSystemClock(std::shared_ptr<const Clock> clock) {
  return clock ? std::move(clock) : std::make_shared<SystemClock>();
}

// The address clients reach a bound host at: a wildcard address is reached through loopback.
std::string reachableHost(const std::string& host) {
  // Only these two spellings count as wildcards. Another host with a colon is bracketed, ::1
  // becoming [::1], so that its colons are not taken for the port separator.
  if (host == "0.0.0.0") return "127.0.0.1";
  if (host == "::") return "[::1]";
  if (host.find(':') != std::string::npos) return "[" + host + "]";
  return host;
}

// An install without the console's pages or its chart library serves less than an operator expects.
void warnIfIncomplete(const ConsolePages& pages) {
  if (!pages.enabled()) {
    ServerLog::warning("The console's pages are not installed beside the program; /console/ is not served");
  } else if (!pages.chartsEnabled()) {
    ServerLog::warning(std::string("The chart library is missing (") + ConsolePages::CHART_FOLDER +
                       ", Debian's libjs-chart.js); the console shows no charts");
  }
}

// Strips every trailing slash: a base ending in "//" loses both.
std::string withoutTrailingSlash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

// settings is copied into the delegated call, not moved, because openStore() reads it in the same
// argument list, whose evaluation order is unspecified.
Server::Server(ServerSettings settings, AdminSecret adminSecret, std::shared_ptr<const Clock> clock)
    : Server(settings, std::move(adminSecret), openStore(settings.database, settings.sqliteReaders), std::move(clock)) {}

Server::Server(ServerSettings settings, AdminSecret adminSecret, std::unique_ptr<Store> store,
               std::shared_ptr<const Clock> clock)
    : settings_(std::move(settings)),
      adminSecret_(std::move(adminSecret)),
      clock_(orSystemClock(std::move(clock))),
      store_(std::move(store)) {}

Server::~Server() { stop(); }

// Must not be called after stop(), which destroys store_. If a step throws, the parts built so far
// remain until stop() or the destructor releases them.
void Server::start() {
  if (!settings_.catalogueManifest.empty()) {
    CatalogueManifest manifest = CatalogueManifest::load(settings_.catalogueManifest);
    CatalogueImporter::Counts counts = CatalogueImporter::import(*store_, manifest, clock_->nowMillis());
    ServerLog::info("catalogue: " + counts.describe());
    pictures_ = std::make_unique<PictureFiles>(manifest);
  } else {
    pictures_ = std::make_unique<PictureFiles>();
  }
  bool sqlite = store_->describe().rfind("sqlite:", 0) == 0;
  // The handler is only called once run() accepts, after the router below exists.
  http_ = std::make_unique<HttpServer>(settings_.http, [this](HttpRequest&& request, HttpRespond respond) {
    router_->handle(std::move(request), std::move(respond));
  });
  // localUrl() reads the host and port from http_, so binding comes before the public address,
  // which the backend and the console then receive.
  http_->bind();
  publicUrl_ = settings_.publicUrl.empty() ? localUrl() : withoutTrailingSlash(settings_.publicUrl);
  // An explicit setting wins, even 0; otherwise a store that describes itself as "sqlite:..." gets
  // 0 ms and another gets 1000 ms.
  auto topListTimeToLive =
      settings_.topListTimeToLive.value_or(std::chrono::milliseconds(sqlite ? 0 : 1000));
  backend_ = std::make_unique<Backend>(*store_, *clock_, publicUrl_, adminSecret_, topListTimeToLive,
                                       settings_.configTimeToLive, settings_.knownPlayers);
  workers_ = std::make_unique<WorkerPool>(settings_.workerThreads);
  web_ = settings_.webRoot.empty() ? std::make_unique<WebFiles>() : std::make_unique<WebFiles>(settings_.webRoot);
  if (!settings_.webRoot.empty()) {
    if (web_->enabled()) {
      ServerLog::info("serving the browser game from " + settings_.webRoot + " at /play/");
    } else {
      ServerLog::error("The web root " + settings_.webRoot + " cannot be opened; /play/ is not served");
    }
  }
  console_ = std::make_unique<ConsoleApi>(ConsoleContext{*store_, *clock_, backend_->context(), publicUrl_},
                                          adminSecret_, publicUrl_.rfind("https://", 0) == 0);
  consolePages_ = std::make_unique<ConsolePages>(settings_.consolePages ? ConsolePages::installed() : ConsolePages());
  if (settings_.consolePages) warnIfIncomplete(*consolePages_);
  router_ = std::make_unique<RequestRouter>(backend_->functions(), *store_, *clock_, *workers_, *pictures_, *web_,
                                            *consolePages_, *console_, settings_.region);
  // The callback holds a raw pointer to the HTTP server, so stop() clears it before destroying
  // that server.
  Metrics::setOpenConnections([http = http_.get()] { return http->openConnections(); });
  backend_->startFillingPlayerCaches();
  http_->run();
  ServerLog::info("serving " + store_->describe() + " on " + listenUrl() + " (functions at /" + settings_.region + "/)");
}

void Server::stop() {
  if (stopped_) return;
  stopped_ = true;
  Metrics::setOpenConnections(nullptr);
  // http_ is null when start() never ran or threw before creating it.
  if (http_) http_->stop();
  workers_.reset();  // finishes writes already handed over
  // The handler inside http_ calls router_, which was built from console_ and backend_, and both
  // of those were given *store_; hence this order.
  http_.reset();
  router_.reset();
  console_.reset();
  backend_.reset();
  store_.reset();
}

std::string Server::listenUrl() const {
  if (!http_) return {};
  // Unlike localUrl(), this keeps a wildcard: :: gives [::].
  std::string host = http_->host();
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  return "http://" + host + ":" + std::to_string(http_->port());
}

std::string Server::localUrl() const {
  return http_ ? "http://" + reachableHost(http_->host()) + ":" + std::to_string(http_->port()) : std::string();
}

std::string Server::publicUrl() const { return publicUrl_; }

// Gives 0 before start() has created the HTTP server and after stop() has destroyed it.
unsigned short Server::port() const { return http_ ? http_->port() : 0; }

}  // namespace peelora::server
