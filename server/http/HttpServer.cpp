#include "server/http/HttpServer.hpp"

#include <utility>  // before Asio, see HttpSession.hpp

#include <algorithm>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "server/ServerLog.hpp"
#include "server/http/ConnectionCap.hpp"
#include "server/http/HttpSession.hpp"
#include "server/http/HttpSessionTracker.hpp"

namespace peelora::server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// One io_context per thread, each run by its own thread: a connection lives on one of them, so
// its handlers never run at the same time and need no strand, and the threads do not share one
// scheduler queue (whose lock is what a single io_context with many threads contends on).
class HttpServer::Impl {
 public:
  Impl(HttpServerSettings settings, HttpHandler handler)
      : settings_(std::move(settings)), handler_(std::move(handler)) {
    // Half the processors by default: a request is short work, and the other half is left to
    // the database writer, the store and whatever shares the machine. With a thread for every
    // processor the threads outnumbered the free cores under load and the scheduler's delays
    // showed in the tail (p99 3-4 ms against about 1 ms with half, at the same requests a second).
    int threads = settings_.threads > 0
                      ? settings_.threads
                      : std::max(4, static_cast<int>((std::thread::hardware_concurrency() + 1) / 2));
    for (int i = 0; i < threads; ++i) {
      contexts_.push_back(std::make_unique<asio::io_context>(1));
      guards_.emplace_back(asio::make_work_guard(*contexts_.back()));
    }
    acceptor_ = std::make_unique<tcp::acceptor>(*contexts_[0]);
    retry_.emplace(*contexts_[0]);
  }

  void bind() {
    boost::system::error_code error;
    auto address = asio::ip::make_address(settings_.host, error);
    if (error) throw std::runtime_error("not an IP address: " + settings_.host);
    tcp::endpoint endpoint(address, settings_.port);
    acceptor_->open(endpoint.protocol(), error);
    if (!error) acceptor_->set_option(asio::socket_base::reuse_address(true), error);
    if (!error) acceptor_->bind(endpoint, error);
    if (!error) acceptor_->listen(asio::socket_base::max_listen_connections, error);
    if (error) {
      throw std::runtime_error("cannot listen on " + settings_.host + ":" + std::to_string(settings_.port) + ": " +
                               error.message());
    }
    bound_ = acceptor_->local_endpoint();
  }

  void run() {
    cap_ = ConnectionCap::forDescriptorLimit(settings_.maxConnections, ConnectionCap::descriptorLimit());
    accept();
    for (auto& context : contexts_) threads_.emplace_back([io = context.get()] { serve(*io); });
  }

  void stop() {
    std::lock_guard lock(stopMutex_);
    if (threads_.empty()) return;
    asio::post(*contexts_[0], [this] {
      boost::system::error_code ignored;
      acceptor_->close(ignored);
      retry_->cancel();
    });
    for (auto& session : tracker_.live()) session->stopWhenIdle();
    tracker_.waitUntilEmpty(std::chrono::steady_clock::now() + settings_.stopGrace);
    for (auto& guard : guards_) guard.reset();
    for (auto& context : contexts_) context->stop();
    for (auto& thread : threads_) thread.join();
    threads_.clear();
  }

  std::string host() const { return bound_.address().to_string(); }
  unsigned short port() const { return bound_.port(); }
  std::size_t openConnections() { return tracker_.size(); }

 private:
  // The sessions contain their own faults; this is the last line, so that nothing a connection
  // does can end the process through an exception leaving run().
  static void serve(asio::io_context& io) {
    for (;;) {
      try {
        io.run();
        return;
      } catch (const std::exception& error) {
        ServerLog::error(std::string("HTTP thread went on after a fault: ") + error.what());
      } catch (...) {
        ServerLog::error("HTTP thread went on after a fault");
      }
    }
  }

  // At the cap the longest idle connection makes room; when every connection is busy with a
  // request the new one is closed at once (logged at most every 10 seconds).
  bool makeRoom() {
    if (tracker_.size() < cap_) return true;
    if (auto idle = tracker_.takeLongestIdle()) {
      idle->closeIfIdle();
      return true;
    }
    auto now = std::chrono::steady_clock::now();
    if (now - lastRefusalLog_ >= std::chrono::seconds(10)) {
      lastRefusalLog_ = now;
      ServerLog::error("connection refused: all " + std::to_string(cap_) + " connections are busy");
    }
    return false;
  }

  void accept() {
    asio::io_context& target = *contexts_[next_++ % contexts_.size()];
    acceptor_->async_accept(target.get_executor(), [this](boost::system::error_code error, tcp::socket socket) {
      if (error == asio::error::operation_aborted || !acceptor_->is_open()) return;
      if (error) {
        // Out of file descriptors or the like: wait a little instead of spinning on the error.
        retry_->expires_after(std::chrono::milliseconds(100));
        retry_->async_wait([this](boost::system::error_code waited) {
          if (!waited && acceptor_->is_open()) accept();
        });
        return;
      }
      boost::system::error_code ignored;
      if (!makeRoom()) {
        socket.close(ignored);
        return accept();
      }
      socket.set_option(tcp::no_delay(true), ignored);
      std::make_shared<HttpSession>(std::move(socket), settings_, handler_, tracker_)->run();
      accept();
    });
  }

  HttpServerSettings settings_;
  HttpHandler handler_;
  // Before the contexts: sessions still owned by their handlers unregister themselves when a
  // context is destroyed.
  HttpSessionTracker tracker_;
  std::vector<std::unique_ptr<asio::io_context>> contexts_;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards_;
  std::unique_ptr<tcp::acceptor> acceptor_;
  std::optional<asio::steady_timer> retry_;
  size_t next_ = 0;  // only touched by the accepting handler
  std::chrono::steady_clock::time_point lastRefusalLog_;  // likewise
  std::size_t cap_ = 0;
  tcp::endpoint bound_;
  std::vector<std::thread> threads_;
  std::mutex stopMutex_;
};

HttpServer::HttpServer(HttpServerSettings settings, HttpHandler handler)
    : impl_(std::make_unique<Impl>(std::move(settings), std::move(handler))) {}

HttpServer::~HttpServer() { stop(); }

void HttpServer::bind() { impl_->bind(); }
void HttpServer::run() { impl_->run(); }
std::string HttpServer::host() const { return impl_->host(); }
unsigned short HttpServer::port() const { return impl_->port(); }
std::size_t HttpServer::openConnections() const { return impl_->openConnections(); }
void HttpServer::stop() { impl_->stop(); }

}  // namespace peelora::server
