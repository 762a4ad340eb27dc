// The server's request handling on any bytes a client can send: one connection to a real server
// (HTTP parser, router, functions, SQLite store) gets the input, then the end of the stream. The
// server must answer or close, and go on serving: a crash, a sanitizer report, or a connection
// still open 20 s after its client finished fails the run.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "server/AdminSecret.hpp"
#include "server/Server.hpp"
#include "server/ServerLog.hpp"

namespace {

using namespace peelora::server;

constexpr const char* SECRET = "0f8e3f52-3b7a-4c1e-9d2a-6b5e4f3a2c1d-7c6b5a49-3827-4615-a4b3-c2d1e0f9a8b7";

// A catalogue of a few pictures; the images only need to exist for the manifest.
std::string writeCatalogue(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder / "images");
  std::string pictures;
  for (int i = 0; i < 8; ++i) {
    std::string path = "images/p" + std::to_string(i) + ".png";
    std::ofstream(folder / path) << "\x89PNG";
    if (!pictures.empty()) pictures += ",";
    pictures += R"({"category":"Animals","url":")" + path + R"(","shouldBeScaled":false,"allowedFreePlay":)" +
                (i < 5 ? "true" : "false") + R"(,"challengeVersion":-1,"width":4,"height":3,)" +
                R"("option1":{"name":"a","correct":true},"option2":{"name":"b","correct":false},)" +
                R"("option3":{"name":"c","correct":false},"option4":{"name":"d","correct":false}})";
  }
  std::ofstream(folder / "catalogue.json") << R"({"pictures":[)" << pictures << "]}";
  return (folder / "catalogue.json").string();
}

Server& server() {
  static std::unique_ptr<Server> running = [] {
    ServerLog::setQuiet(true);
    // On a memory file system when there is one: every answered write waits for its flush.
    std::filesystem::path base = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                     : std::filesystem::temp_directory_path();
    static const std::filesystem::path folder = base / ("peelora-fuzz-http-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    // The folder is in memory: it goes when the run ends.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
    ServerSettings settings;
    settings.http.port = 0;
    settings.http.threads = 2;
    settings.workerThreads = 4;
    settings.database = "sqlite:" + (folder / "fuzz.db").string();
    settings.catalogueManifest = writeCatalogue(folder);
    auto made = std::make_unique<Server>(settings, AdminSecret(SECRET));
    made->start();
    return made;
  }();
  return *running;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  unsigned short port = server().port();
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
  // Past the server's own 10 s request time-out and its 2 s linger, with room for a loaded machine.
  timeval limit{20, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  size_t sent = 0;
  while (sent < size) {
    ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // the server refused early and closed: fine
    sent += static_cast<size_t>(n);
  }
  ::shutdown(fd, SHUT_WR);
  char buffer[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) std::abort();  // the server never let go
    break;
  }
  ::close(fd);
  return 0;
}
