// peelora-bench-redis-mix --port P --players N [--connections 64] [--seconds 10] [--write-percent 10]
// The Redis reference under the top list's mixed load: each connection, in a closed loop, sends
// ZREVRANGE weekly 0 99 WITHSCORES or (write-percent of the time) ZINCRBY weekly 50 for a random
// member "benchplayerK", as the server's load sends weeklyTop100 and addPointsToUser. One thread
// per connection; the reads' latency runs from sending to the whole reply. Prints one line
// "RESULT key=value ..." that tools/bench-server.sh reads.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One connection with a buffered reader of replies.
class RedisConnection {
 public:
  // Opens a TCP connection to the given port on the loopback address and blocks until it stands; a
  // failed socket or connect ends in std::runtime_error, so a constructed object can send at once.
  explicit RedisConnection(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port));
    }
    // With TCP_NODELAY a small command leaves at once; otherwise the kernel may hold it back while
    // earlier data is unacknowledged, and that wait would count as latency.
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  ~RedisConnection() { close(fd_); }
  // The object owns its descriptor, and a copy would close the same number a second time.
  RedisConnection(const RedisConnection&) = delete;
  RedisConnection& operator=(const RedisConnection&) = delete;

  // Sends a command and reads its whole reply; false when the reply is an error.
  bool call(const std::string& command) {
    // send may take just part of the command, so the loop goes on from the first unsent byte.
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the whole process.
    for (size_t sent = 0; sent < command.size();) {
      ssize_t n = send(fd_, command.data() + sent, command.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) throw std::runtime_error("send failed");
      sent += static_cast<size_t>(n);
    }
    return reply();
  }

  // Encodes words as a RESP array of length-prefixed strings: {"ZINCRBY", "weekly"} becomes
  // "*2\r\n$7\r\nZINCRBY\r\n$6\r\nweekly\r\n". The lengths count bytes, so a word needs no
  // escaping.
  static std::string command(const std::vector<std::string>& words) {
    std::string text = "*" + std::to_string(words.size()) + "\r\n";
    for (const std::string& word : words) text += "$" + std::to_string(word.size()) + "\r\n" + word + "\r\n";
    return text;
  }

 private:
  // Consumes exactly one reply, calling itself for the elements of an array, so that the next
  // command finds the stream at the start of its own reply.
  bool reply() {
    std::string head = line();
    switch (head[0]) {
      case '*': {
        long count = std::strtol(head.c_str() + 1, nullptr, 10);
        bool ok = true;
        // reply() stands before "&& ok" so that it also runs after a failed element. The other way
        // round, the remaining elements would stay unread and be taken for the answer to the next
        // command.
        for (long i = 0; i < count; ++i) ok = reply() && ok;
        return ok;
      }
      case '$': {
        long size = std::strtol(head.c_str() + 1, nullptr, 10);
        // The body is followed by "\r\n", hence the 2: "$5" skips 7 bytes. A size of -1 is the
        // null reply, which has no body.
        if (size >= 0) skip(static_cast<size_t>(size) + 2);
        return true;
      }
      case '-':
        return false;
      default:  // '+' and ':' carry their value on the line
        return true;
    }
  }

  std::string line() {
    for (;;) {
      // The bound i + 1 < end_ leaves a '\r' at the very end of the data alone until its '\n' has
      // arrived. After fill() the search begins again at start_, because the bytes may have moved.
      for (size_t i = start_; i + 1 < end_; ++i) {
        if (buffer_[i] == '\r' && buffer_[i + 1] == '\n') {
          std::string text(buffer_.data() + start_, i - start_);
          start_ = i + 2;
          return text;
        }
      }
      fill();
    }
  }

  // Drops bytes without having them all in the buffer at once: with 10 unread bytes and 25 to
  // skip, the 10 go, fill() reads more, and 15 are left to skip.
  void skip(size_t bytes) {
    while (end_ - start_ < bytes) {
      bytes -= end_ - start_;
      start_ = end_;
      fill();
    }
    start_ += bytes;
  }

  void fill() {
    // Moving the unread bytes to the front frees the space of consumed ones, so the buffer doubles
    // just when unread data fills it. That also keeps recv from being asked for 0 bytes, whose
    // result of 0 would look like a closed connection.
    if (start_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
      end_ -= start_;
      start_ = 0;
    }
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    ssize_t n = recv(fd_, buffer_.data() + end_, buffer_.size() - end_, 0);
    if (n <= 0) throw std::runtime_error("connection closed");
    end_ += static_cast<size_t>(n);
  }

  int fd_ = -1;
  std::vector<char> buffer_ = std::vector<char>(64 * 1024);
  // The bytes from start_ up to, but not including, end_ are received and not yet consumed; start_
  // <= end_ <= buffer_.size() holds throughout.
  size_t start_ = 0;
  size_t end_ = 0;
};

// The results of one connection's thread. Each thread writes to its own Tally and main reads them
// after the joins, so no lock is needed.
struct Tally {
  std::vector<double> readMillis;
  long writes = 0;
  long errors = 0;
};

int usage() {
  std::fprintf(stderr,
               "usage: peelora-bench-redis-mix --port P --players N [--connections C] [--seconds S] "
               "[--write-percent W]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  long players = 0;
  int connections = 64;
  double seconds = 10;
  int writePercent = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i];
    double value = std::atof(argv[i + 1]);
    if (key == "--port") port = static_cast<int>(value);
    else if (key == "--players") players = static_cast<long>(value);
    else if (key == "--connections") connections = static_cast<int>(value);
    else if (key == "--seconds") seconds = value;
    else if (key == "--write-percent") writePercent = static_cast<int>(value);
    else return usage();
  }
  // Complete flag and value pairs plus the program name make argc odd, so an even argc means a
  // flag without a value. Text that atof cannot read becomes 0, which is refused here for the
  // port, players, connections and seconds.
  if (port <= 0 || players <= 0 || connections <= 0 || seconds <= 0 || argc % 2 == 0) return usage();

  const std::string read = RedisConnection::command({"ZREVRANGE", "weekly", "0", "99", "WITHSCORES"});
  // Sized before the first thread starts and not resized later, so the reference each thread holds
  // stays valid.
  std::vector<Tally> tallies(static_cast<size_t>(connections));
  std::atomic<bool> failed = false;
  auto started = Clock::now();
  auto until = started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<std::thread> threads;
  for (int c = 0; c < connections; ++c) {
    threads.emplace_back([&, c] {
      Tally& tally = tallies[static_cast<size_t>(c)];
      // A seed from the connection's number gives each connection its own random sequence, which
      // is the same again in the next run.
      std::mt19937_64 random(7919 * static_cast<uint64_t>(c + 1));
      // An exception that left the thread's function would end the process through std::terminate.
      // Caught here, it stops one connection, and what that one has counted so far still enters
      // the result.
      try {
        RedisConnection connection(port);
        while (Clock::now() < until) {
          // The remainder lies in 0 .. 99, so 10 percent picks 0 .. 9; 0 gives reads only and 100
          // writes only.
          if (static_cast<int>(random() % 100) < writePercent) {
            std::string member = "benchplayer" + std::to_string(random() % static_cast<uint64_t>(players));
            if (!connection.call(RedisConnection::command({"ZINCRBY", "weekly", "50", member}))) ++tally.errors;
            ++tally.writes;
          } else {
            auto sent = Clock::now();
            if (!connection.call(read)) ++tally.errors;
            tally.readMillis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
          }
        }
      } catch (const std::exception& failure) {
        std::fprintf(stderr, "peelora-bench-redis-mix: %s\n", failure.what());
        failed = true;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // A request under way at the deadline is still finished, so the run lasts somewhat longer than
  // asked; the rates divide by this measured time.
  double elapsed = std::chrono::duration<double>(Clock::now() - started).count();

  std::vector<double> reads;
  long writes = 0, errors = 0;
  for (Tally& tally : tallies) {
    reads.insert(reads.end(), tally.readMillis.begin(), tally.readMillis.end());
    writes += tally.writes;
    errors += tally.errors;
  }
  std::sort(reads.begin(), reads.end());
  // Takes the value at position p percent of the sorted reads: of 200 reads, p = 50 gives index
  // 100. The clamp keeps the index inside the list, and no reads at all give 0.
  auto percentile = [&](double p) {
    return reads.empty() ? 0.0 : reads[std::min(reads.size() - 1, static_cast<size_t>(p / 100 * reads.size()))];
  };
  // non2xx carries the count of Redis error replies; socket_errors is 1 when at least one
  // connection failed, not a count of failures.
  std::printf("RESULT requests=%zu seconds=%.2f read_rps=%.0f write_rps=%.0f rps=%.0f p50_ms=%.3f p99_ms=%.3f "
              "max_ms=%.3f non2xx=%ld socket_errors=%d\n",
              reads.size() + static_cast<size_t>(writes), elapsed, static_cast<double>(reads.size()) / elapsed,
              static_cast<double>(writes) / elapsed, static_cast<double>(reads.size()) / elapsed, percentile(50),
              percentile(99), reads.empty() ? 0.0 : reads.back(), errors, failed ? 1 : 0);
  return failed ? 1 : 0;
}
