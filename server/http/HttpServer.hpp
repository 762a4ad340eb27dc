#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "server/http/HttpMessage.hpp"
#include "server/http/HttpServerSettings.hpp"

namespace peelora::server {

// HTTP/1.1 with keep-alive on a fixed pool of threads. Requests are parsed with the body limit
// (413 beyond it) and time-outs, then handed to the handler; its answer may come from any thread.
class HttpServer {
 public:
  HttpServer(HttpServerSettings settings, HttpHandler handler);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens (connections wait in the backlog); throws std::runtime_error when the
  // address cannot be bound.
  void bind();
  // Starts accepting on the pool's threads; bind() first.
  void run();
  void start() {
    bind();
    run();
  }
  // The address actually bound (the real port when 0 was asked for).
  std::string host() const;
  unsigned short port() const;
  // Connections open now.
  std::size_t openConnections() const;
  // Stops accepting, closes idle connections, lets requests in flight finish (up to the grace
  // time), then joins the threads. Idempotent.
  void stop();

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace peelora::server
