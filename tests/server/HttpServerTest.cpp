/*
 * Runs a real server on the loopback address and talks to it over sockets, then checks the
 * response head writer and the connection cap by plain calls, without a server. The server tests
 * start from loopback(), pass in a handler that answers through its HttpRespond argument, and read
 * port() only after start(), since the port is chosen then. Complete exchanges go through
 * TestHttpClient, while requests meant to stall are written to a bare socket. State that a handler
 * captures by reference is declared before the server, so it is destroyed after it.
 */
#include "server/http/HttpServer.hpp"

#include <gtest/gtest.h>

#include <poll.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "server/http/ConnectionCap.hpp"
#include "server/http/HttpResponseHead.hpp"
#include "tests/server/TestHttpClient.hpp"

#include <utility>  // before Asio

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http.hpp>

namespace peelora::server::testing {

namespace {

// Port 0 lets the system pick a free port, so the tests need no fixed number that something else
// might hold. Tests change single fields of the returned copy, such as the time-outs or
// maxConnections.
HttpServerSettings loopback() {
  HttpServerSettings settings;
  settings.host = "127.0.0.1";
  settings.port = 0;
  settings.threads = 2;
  return settings;
}

}  // namespace

// Two promises fix the order of events: entered reports that the handler has the slow request, and
// release lets its answer go. In between, stop() runs while that request is unanswered.
TEST(HttpServer, StopFinishesTheRequestInFlightAndClosesIdleConnections) {
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  HttpServer server(loopback(), [&](HttpRequest&& request, HttpRespond respond) {
    if (request.target == "/slow") {
      // A promise can be fulfilled once, so this handler bears a single /slow request; a second
      // one would throw std::future_error here.
      entered.set_value();
      // The answer comes from another thread, as the functions that write answer.
      std::thread([respond, released]() mutable {
        // Both captures are copies, so the detached thread touches no local variable of the test,
        // which it could outlive.
        released.wait();
        HttpResponse response;
        response.body = R"({"done":true})";
        respond(std::move(response));
      }).detach();
      // The handler returns without having answered; the copy of respond in the thread is what
      // keeps the answer possible.
      return;
    }
    respond(HttpResponse{200, "application/json", "{}", {}, false});
  });
  server.start();
  unsigned short port = server.port();

  // Used on both sides of the stop: the first request leaves this client idle, and the last line
  // of the test expects it to fail.
  TestHttpClient idle(port);
  ASSERT_EQ(idle.request("GET", "/fast").status, 200);

  // The explicit async policy matters: a deferred call would not run before slow.get(), and the
  // wait for entered on the next line would never end.
  auto slow = std::async(std::launch::async, [port] { return TestHttpClient(port).request("GET", "/slow"); });
  entered.get_future().wait();
  // Started only now, so that stop() finds the slow request already in its handler. It has its own
  // thread because the test must still release the answer while stop() may be waiting for it.
  auto stopping = std::async(std::launch::async, [&] { server.stop(); });

  // Stopping: the idle connection is closed (the client reconnects and finds nobody).
  bool refused = false;
  // The stopping thread may not have got far yet, so early attempts can still be answered. Each
  // attempt makes a new client and thus a new connection; the first exception ends the loop, and
  // 200 answered attempts fail the test.
  for (int attempt = 0; attempt < 200 && !refused; ++attempt) {
    try {
      TestHttpClient(port).request("GET", "/fast");
      std::this_thread::yield();
    } catch (const std::exception&) {
      refused = true;
    }
  }
  EXPECT_TRUE(refused) << "new connections are refused once stopping";
  // Released only after the loop, so the refusal was seen while the slow request was still open.
  release.set_value();
  TestResponse answer = slow.get();
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, R"({"done":true})");
  // Returns once stop() has returned, and rethrows here anything it threw.
  stopping.get();
  EXPECT_THROW(idle.request("GET", "/fast"), std::exception);
}

// The first server gets a port from the system and the second asks for that same number. The error
// must name the port, so that whoever reads it knows which address is taken.
TEST(HttpServer, AnAddressInUseFailsTheStartWithAClearError) {
  HttpServer first(loopback(), [](HttpRequest&&, HttpRespond respond) { respond(HttpResponse{}); });
  first.start();
  HttpServerSettings same = loopback();
  same.port = first.port();
  HttpServer second(same, [](HttpRequest&&, HttpRespond respond) { respond(HttpResponse{}); });
  try {
    second.start();
    // Reached only if start() did not throw. An exception of another type passes the catch below
    // and fails the test as well.
    FAIL() << "two servers on one port";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(std::to_string(first.port())), std::string::npos) << error.what();
  }
}

// Both time-outs are short, so the test ends quickly whichever of them applies to a case: waiting
// for a request to begin or waiting for the rest of it.
TEST(HttpServer, ConnectionsThatSendNothingOrStallMidRequestAreClosed) {
  HttpServerSettings settings = loopback();
  settings.idleTimeout = std::chrono::milliseconds(100);
  settings.readTimeout = std::chrono::milliseconds(100);
  HttpServer server(settings, [](HttpRequest&&, HttpRespond respond) { respond(HttpResponse{}); });
  server.start();
  // In the last entry 50 bytes are announced and one is sent, so 49 stay outstanding.
  const std::string partials[] = {
      "",                                                                // nothing at all
      "POST /us-east4/getDbMetadata HTTP/1.1\r\nHost: x\r\n",            // headers never end
      "POST /us-east4/getDbMetadata HTTP/1.1\r\nContent-Length: 50\r\n\r\n{",  // body never ends
  };
  for (const std::string& partial : partials) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket(io);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), server.port()});
    // For the empty entry this sends nothing, and the server sees a connection that is merely
    // open.
    boost::asio::write(socket, boost::asio::buffer(partial));
    char byte;
    boost::system::error_code error;
    // Blocks until the server gives up on the connection.
    size_t read = boost::asio::read(socket, boost::asio::buffer(&byte, 1), error);
    // One byte of any answer would make this 1, so the connection must end without even an error
    // status.
    EXPECT_EQ(read, 0u) << partial;
    EXPECT_TRUE(error) << partial;
  }
}

}  // namespace peelora::server::testing

namespace peelora::server::testing {

namespace {

using boost::asio::ip::tcp;

// The caller writes the chunk framing itself, with hexadecimal sizes and line ends, so that it can
// also be wrong or unfinished. For example, "1\r\nb\r\n0\r\n\r\n" is a complete body of one byte.
std::string chunkedPost(const std::string& chunks) {
  return "POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks;
}

std::string repeated(const std::string& piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Answers with the decoded body's length as text, not with the body: "abc" comes back as "3". This
// shows whether chunk framing was taken out before the handler saw the body.
HttpHandler echo() {
  return [](HttpRequest&& request, HttpRespond respond) {
    respond(HttpResponse{200, "text/plain", std::to_string(request.body.size()), {}, false});
  };
}

}  // namespace

// Every part of a request is bounded, and the answer comes as soon as a bound is passed: the
// oversized requests below never end (the client keeps the connection open after them), so
// a server that waited for more would answer nothing at all.
TEST(HttpServer, EveryPartOfARequestIsBoundedAndAnsweredAsSoonAsItIsPassed) {
  // This handler answers 200 to whatever reaches it, so the error statuses below have to come from
  // the server itself.
  HttpServer server(loopback(), echo());
  server.start();
  struct Case {
    const char* what;
    std::string bytes;
    int status;
  };
  // The expected status tells which bound was passed: 431 for the request line and headers, 413
  // for the body, 400 for chunk framing and trailers. The declared body is refused on its
  // Content-Length alone, as no body byte follows. The chunked one declares no total, so its
  // chunks have to be added up: 5 times 0x4000 is 81920 bytes.
  const Case cases[] = {
      {"request line", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n", 431},
      {"one header", "GET / HTTP/1.1\r\nX-Long: " + std::string(9000, 'a'), 431},
      {"many headers", "GET / HTTP/1.1\r\n" + repeated("X-Some: value\r\n", 1000), 431},
      {"declared body", "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 70000\r\n\r\n", 413},
      {"chunked body", chunkedPost(repeated("4000\r\n" + std::string(0x4000, 'b') + "\r\n", 5)), 413},
      {"chunk size line", chunkedPost(std::string(20000, '0')), 400},
      {"one chunk extension", chunkedPost("1;" + std::string(1 << 20, 'e')), 400},
      {"many chunk extensions", chunkedPost(repeated("1;ext=" + std::string(100, 'e') + "\r\nb\r\n", 200)), 400},
      {"one trailer", chunkedPost("1\r\nb\r\n0\r\nX-Trailer: " + std::string(70 * 1024, 't')), 400},
      {"many trailers",
       chunkedPost("1\r\nb\r\n0\r\n" + repeated("X-T: " + std::string(100, 't') + "\r\n", 100) + "\r\n"), 400},
  };
  // Each case gets a connection of its own, so leftovers of one refused request cannot be read as
  // the start of the next.
  for (const Case& c : cases) {
    TestResponse answer = TestHttpClient::raw(server.port(), c.bytes);
    EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
  }
  // Within the bounds, chunked framing with extensions and a trailer is fine.
  TestResponse fine = TestHttpClient::raw(server.port(), chunkedPost("3;name=value\r\nabc\r\n0\r\nX-T: 1\r\n\r\n"));
  EXPECT_EQ(fine.status, 200);
  EXPECT_EQ(fine.body, "3");
}

// Causes a fault in the handler and then one in the parsing of a request, and ends with an
// ordinary request to the same server.
TEST(HttpServer, AFaultInOneConnectionClosesItAndTheServerGoesOn) {
  HttpServer server(loopback(), [](HttpRequest&& request, HttpRespond respond) {
    if (request.target == "/throws") throw 42;  // not even a std::exception
    respond(HttpResponse{200, "application/json", "{}", {}, false});
  });
  server.start();
  // The thrown handler sends no answer, which raw() reports as an exception.
  EXPECT_THROW(TestHttpClient::raw(server.port(), "GET /throws HTTP/1.1\r\nHost: x\r\n\r\n"), std::exception);
  // A trailer past what one header field can hold once made the parser throw out of the thread.
  TestHttpClient::raw(server.port(), chunkedPost("1\r\nb\r\n0\r\nX-Trailer: " + std::string(70 * 1024, 't') +
                                                 "\r\n\r\n"));
  // The server runs inside the test process, where an exception leaving a thread would call
  // std::terminate. Getting this far is therefore part of the check, and the answer shows that
  // requests are still served.
  TestHttpClient client(server.port());
  EXPECT_EQ(client.request("GET", "/fine").status, 200);
}

// The two time-outs lie far apart, 200 milliseconds against 60 seconds, so the time until the
// close tells which one was at work.
TEST(HttpServer, TheRequestTimeOutRunsFromTheFirstByte) {
  HttpServerSettings settings = loopback();
  settings.idleTimeout = std::chrono::seconds(60);
  settings.readTimeout = std::chrono::milliseconds(200);
  HttpServer server(settings, echo());
  server.start();
  boost::asio::io_context io;
  tcp::socket socket(io);
  socket.connect({boost::asio::ip::make_address("127.0.0.1"), server.port()});
  // The blank line that ends the headers is left out: the request has begun but cannot be
  // complete.
  boost::asio::write(socket, boost::asio::buffer(std::string("GET / HTTP/1.1\r\nHost: x\r\n")));
  // The limit of 30 seconds checked below leaves a slow machine plenty of room and is still only
  // half the idle time-out.
  auto started = std::chrono::steady_clock::now();
  char byte;
  boost::system::error_code error;
  boost::asio::read(socket, boost::asio::buffer(&byte, 1), error);
  EXPECT_TRUE(error);
  // Closed on the request's time-out, far before the idle one.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

// Twelve silent connections and one client make 13 against a cap of 8. The newcomer must be
// served, and the connection that has waited longest must be closed for it.
TEST(HttpServer, AtTheConnectionCapTheLongestIdleConnectionMakesRoom) {
  HttpServerSettings settings = loopback();
  settings.maxConnections = 8;
  settings.idleTimeout = std::chrono::seconds(60);
  HttpServer server(settings, echo());
  server.start();
  boost::asio::io_context io;
  // Declared after io, so the sockets are destroyed before the context they belong to.
  std::vector<tcp::socket> idle;
  for (int i = 0; i < 12; ++i) {
    idle.emplace_back(io).connect({boost::asio::ip::make_address("127.0.0.1"), server.port()});
  }
  TestHttpClient client(server.port());
  EXPECT_EQ(client.request("GET", "/healthz").status, 200);
  // The first one to wait was closed at once, long before its idle time-out.
  pollfd closed{idle.front().native_handle(), POLLIN, 0};
  // A closed connection counts as readable, so poll() returns 1 for it. The limit of 10 seconds
  // keeps the test from blocking in the read below, and is too short for the idle time-out to be
  // the cause.
  ASSERT_EQ(poll(&closed, 1, 10000), 1);
  char byte;
  boost::system::error_code error;
  boost::asio::read(idle.front(), boost::asio::buffer(&byte, 1), error);
  // An end of file means an orderly close; a reset connection would give another error.
  EXPECT_EQ(error, boost::asio::error::eof);
}

// The handler keeps the HttpRespond objects instead of calling them, so all three connections
// allowed by the cap stay busy and none can make room. Once they are answered, a new client has to
// get in.
TEST(HttpServer, AtTheCapWithEveryConnectionBusyANewOneIsClosed) {
  // Guards held, which the handler fills on the server's threads while the test thread reads and
  // empties it.
  std::mutex mutex;
  std::condition_variable entered;
  std::vector<HttpRespond> held;  // the answers of the requests kept busy
  HttpServerSettings settings = loopback();
  settings.maxConnections = 3;
  HttpServer server(settings, [&](HttpRequest&& request, HttpRespond respond) {
    if (request.target != "/hold") return respond(HttpResponse{200, "application/json", "{}", {}, false});
    std::lock_guard lock(mutex);
    held.push_back(std::move(respond));
    entered.notify_all();
  });
  server.start();
  boost::asio::io_context io;
  std::vector<tcp::socket> busy;
  for (int i = 0; i < 3; ++i) {
    busy.emplace_back(io).connect({boost::asio::ip::make_address("127.0.0.1"), server.port()});
    boost::asio::write(busy.back(), boost::asio::buffer(std::string("GET /hold HTTP/1.1\r\nHost: x\r\n\r\n")));
  }
  {
    std::unique_lock lock(mutex);
    // The size is checked before waiting, so a notification sent earlier is not missed. The time
    // limit turns a request that never arrives into a failure instead of a hang.
    ASSERT_TRUE(entered.wait_for(lock, std::chrono::seconds(20), [&] { return held.size() == 3; }));
  }
  // The fourth connection is closed without an answer, which shows as an exception.
  EXPECT_THROW(TestHttpClient::raw(server.port(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n"), std::exception);
  // Answered, the three wait idle for their next request, and the longest idle makes room.
  {
    std::lock_guard lock(mutex);
    for (HttpRespond& respond : held) respond(HttpResponse{200, "application/json", "{}", {}, false});
    held.clear();  // they hold their connections, which must go before the server
  }
  int status = 0;
  // The connections may need a moment to become idle after their answers, and until then a new
  // client can still be turned away. With 20 milliseconds after each refusal, the loop allows
  // about two seconds.
  for (int attempt = 0; attempt < 100 && status != 200; ++attempt) {
    try {
      status = TestHttpClient(server.port()).request("GET", "/healthz").status;
    } catch (const std::exception&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  EXPECT_EQ(status, 200);
}

// The head written by hand is byte for byte what the generic serializer wrote for the same answer
// (status line and reason, the fields in their order, a repeated name's last value, the length of
// a body in pieces, none for a 304 without its body, "Connection: close").
TEST(HttpResponseHead, IsWhatTheGenericSerializerWrites) {
  namespace http = boost::beast::http;
  struct Case {
    const char* name;
    HttpResponse response;
    bool keepAlive;
  };
  // The middle piece of a body in three parts: {"a": and [1,2,3] and } make {"a":[1,2,3]}, so the
  // length to declare is 5 + 7 + 1 = 13.
  auto shared = std::make_shared<const std::string>("[1,2,3]");
  std::vector<Case> cases = {
      {"plain", HttpResponse{200, "application/json", R"({"status":"ok"})", {}, false}, true},
      {"empty body, closing", HttpResponse{404, "text/plain; charset=utf-8", "", {}, false}, false},
      {"headers, a repeated name", HttpResponse{405, "application/json", "{}", {{"Allow", "GET"}, {"X-A", "1"}, {"allow", "POST"}}, false}, true},
      {"HEAD", HttpResponse{200, "text/html", "<p>page</p>", {{"ETag", "\"1\""}}, true}, true},
      {"304", HttpResponse{304, "text/html", "", {{"ETag", "\"1\""}, {"Cache-Control", "no-cache"}}, true}, true},
      {"in pieces", HttpResponse{200, "application/json", R"({"a":)", {}, false, shared, "}"}, false},
      {"an unusual status", HttpResponse{599, "application/json", "x", {}, false}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    http::response<http::string_body> message(static_cast<http::status>(c.response.status), 11);
    message.set(http::field::server, "peelora-server");
    message.set(http::field::content_type, c.response.contentType);
    // set() replaces a field of the same name whatever its case, so "Allow: GET" followed by
    // "allow: POST" leaves only POST.
    for (const auto& [name, value] : c.response.headers) message.set(name, value);
    // Version 11 stands for HTTP/1.1 in Beast. Connections persist by default there, so only a
    // closing answer needs a Connection field.
    message.keep_alive(c.keepAlive);
    std::string whole = c.response.body + (c.response.sharedBody ? *c.response.sharedBody : "") + c.response.bodyEnd;
    if (c.response.omitBody) {
      // An answer to HEAD still declares the length of the body it leaves out, here 11 for
      // <p>page</p>.
      if (c.response.status != 304) message.content_length(whole.size());
    } else {
      message.body() = whole;
      message.prepare_payload();
    }
    http::response_serializer<http::string_body> serializer(message);
    // Makes the serializer hand out the header apart from the body, so that expected holds the
    // head alone when the loop ends.
    serializer.split(true);
    std::string expected;
    boost::system::error_code error;
    while (!serializer.is_header_done()) {
      serializer.next(error, [&](boost::system::error_code&, const auto& buffers) {
        expected += boost::beast::buffers_to_string(buffers);
        // The serializer moves on only past bytes reported as consumed; without this call the loop
        // would get the same buffers again and never end.
        serializer.consume(boost::asio::buffer_size(buffers));
      });
      ASSERT_FALSE(error);
    }
    std::string head;
    HttpResponseHead::write(c.response, c.keepAlive, head);
    EXPECT_EQ(head, expected);
  }
}

// The first argument is the wanted number of connections, the second the descriptor limit. A limit
// of 1024 allows 896, which is 128 fewer, while a wish that fits is returned unchanged. A limit as
// small as 32 still gives 1, not 0.
TEST(ConnectionCap, StaysBelowTheDescriptorLimit) {
  EXPECT_EQ(ConnectionCap::forDescriptorLimit(10000, 1024), 896u);
  EXPECT_EQ(ConnectionCap::forDescriptorLimit(10000, 1048576), 10000u);
  EXPECT_EQ(ConnectionCap::forDescriptorLimit(100, 1024), 100u);
  EXPECT_EQ(ConnectionCap::forDescriptorLimit(10000, 32), 1u);
}

}  // namespace peelora::server::testing
