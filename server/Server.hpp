#pragma once

#include <memory>
#include <string>

#include "server/AdminSecret.hpp"
#include "server/Clock.hpp"
#include "server/ServerSettings.hpp"
#include "server/store/Store.hpp"

namespace peelora::server {

class Backend;
class ConsoleApi;
class HttpServer;
class PictureFiles;
class WebFiles;
class ConsolePages;
class RequestRouter;
class WorkerPool;

// One backend process: the store, the functions, the routes and the HTTP server, put together.
class Server {
 public:
  // Opens the store named by settings.database. A null clock means the system clock.
  Server(ServerSettings settings, AdminSecret adminSecret, std::shared_ptr<const Clock> clock = nullptr);
  // Serves the given store (tests inject theirs, and their clock).
  Server(ServerSettings settings, AdminSecret adminSecret, std::unique_ptr<Store> store,
         std::shared_ptr<const Clock> clock);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Imports the catalogue, binds and starts serving. Throws std::runtime_error (or StoreError)
  // when the manifest or the address is unusable.
  void start();
  // Finishes requests in flight, stops the threads and closes the store. Idempotent.
  void stop();

  // "http://HOST:PORT" of the bound address, as bound (0.0.0.0 stays 0.0.0.0).
  std::string listenUrl() const;
  // "http://HOST:PORT" at which this machine reaches the server (a wildcard address becomes loopback).
  std::string localUrl() const;
  // The base of the picture addresses.
  std::string publicUrl() const;
  unsigned short port() const;
  Store& store() { return *store_; }
  // The administration calls check the fresh secret from the next request on.
  void replaceAdminSecret(const AdminSecret& fresh) { adminSecret_.replace(fresh); }

 private:
  ServerSettings settings_;
  AdminSecret adminSecret_;
  std::shared_ptr<const Clock> clock_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<PictureFiles> pictures_;
  std::unique_ptr<WebFiles> web_;
  std::unique_ptr<ConsolePages> consolePages_;
  std::unique_ptr<Backend> backend_;
  std::unique_ptr<WorkerPool> workers_;
  std::unique_ptr<ConsoleApi> console_;
  std::unique_ptr<RequestRouter> router_;
  std::unique_ptr<HttpServer> http_;
  std::string publicUrl_;
  bool stopped_ = false;
};

}  // namespace peelora::server
