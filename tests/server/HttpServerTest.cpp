#include "server/http/HttpServer.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "tests/server/TestHttpClient.hpp"

#include <utility>  // before Asio

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

namespace peelora::server::testing {

namespace {

HttpServerSettings loopback() {
  HttpServerSettings settings;
  settings.host = "127.0.0.1";
  settings.port = 0;
  settings.threads = 2;
  return settings;
}

}  // namespace

TEST(HttpServer, StopFinishesTheRequestInFlightAndClosesIdleConnections) {
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  HttpServer server(loopback(), [&](HttpRequest&& request, HttpRespond respond) {
    if (request.target == "/slow") {
      entered.set_value();
      // The answer comes from another thread, as the functions that write answer.
      std::thread([respond, released]() mutable {
        released.wait();
        HttpResponse response;
        response.body = R"({"done":true})";
        respond(std::move(response));
      }).detach();
      return;
    }
    respond(HttpResponse{200, "application/json", "{}", {}, false});
  });
  server.start();
  unsigned short port = server.port();

  TestHttpClient idle(port);
  ASSERT_EQ(idle.request("GET", "/fast").status, 200);

  auto slow = std::async(std::launch::async, [port] { return TestHttpClient(port).request("GET", "/slow"); });
  entered.get_future().wait();
  auto stopping = std::async(std::launch::async, [&] { server.stop(); });

  // Stopping: the idle connection is closed (the client reconnects and finds nobody).
  bool refused = false;
  for (int attempt = 0; attempt < 200 && !refused; ++attempt) {
    try {
      TestHttpClient(port).request("GET", "/fast");
      std::this_thread::yield();
    } catch (const std::exception&) {
      refused = true;
    }
  }
  EXPECT_TRUE(refused) << "new connections are refused once stopping";
  release.set_value();
  TestResponse answer = slow.get();
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, R"({"done":true})");
  stopping.get();
  EXPECT_THROW(idle.request("GET", "/fast"), std::exception);
}

TEST(HttpServer, AnAddressInUseFailsTheStartWithAClearError) {
  HttpServer first(loopback(), [](HttpRequest&&, HttpRespond respond) { respond(HttpResponse{}); });
  first.start();
  HttpServerSettings same = loopback();
  same.port = first.port();
  HttpServer second(same, [](HttpRequest&&, HttpRespond respond) { respond(HttpResponse{}); });
  try {
    second.start();
    FAIL() << "two servers on one port";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(std::to_string(first.port())), std::string::npos) << error.what();
  }
}

TEST(HttpServer, ConnectionsThatSendNothingOrStallMidRequestAreClosed) {
  HttpServerSettings settings = loopback();
  settings.idleTimeout = std::chrono::milliseconds(100);
  settings.readTimeout = std::chrono::milliseconds(100);
  HttpServer server(settings, [](HttpRequest&&, HttpRespond respond) { respond(HttpResponse{}); });
  server.start();
  const std::string partials[] = {
      "",                                                                // nothing at all
      "POST /us-east4/getDbMetadata HTTP/1.1\r\nHost: x\r\n",            // headers never end
      "POST /us-east4/getDbMetadata HTTP/1.1\r\nContent-Length: 50\r\n\r\n{",  // body never ends
  };
  for (const std::string& partial : partials) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket(io);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), server.port()});
    boost::asio::write(socket, boost::asio::buffer(partial));
    char byte;
    boost::system::error_code error;
    // Blocks until the server gives up on the connection.
    size_t read = boost::asio::read(socket, boost::asio::buffer(&byte, 1), error);
    EXPECT_EQ(read, 0u) << partial;
    EXPECT_TRUE(error) << partial;
  }
}

}  // namespace peelora::server::testing
