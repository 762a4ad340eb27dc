/*
 * Turns one file on disk into an HTTP answer, working from a single open descriptor throughout.
 * The type, size, real location, ETag and content all come from that descriptor, so replacing the
 * path midway cannot mix two files. A matching ETag ends the work before the content is read.
 */
#include "server/http/StaticFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

namespace peelora::server {

namespace {

// The header is split at commas and a weak prefix is dropped, so W/"a-1.0", "b-2.0" matches either
// tag. The quotes belong to the comparison.
bool etagMatches(const std::string& header, const std::string& etag) {
  if (header.empty()) return false;
  if (header == "*") return true;
  std::stringstream tags(header);
  std::string tag;
  while (std::getline(tags, tag, ',')) {
    size_t first = tag.find_first_not_of(' ');
    size_t last = tag.find_last_not_of(' ');
    if (first == std::string::npos) continue;
    tag = tag.substr(first, last - first + 1);
    if (tag.rfind("W/", 0) == 0) tag = tag.substr(2);
    if (tag == etag) return true;
  }
  return false;
}

class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Where the open file really is, whatever links led to it.
std::string openedPath(int fd) {
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::string target(4096, '\0');
  ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
  // readlink cuts a long target silently, so a completely filled buffer counts as failure. The
  // empty result then fails the length check in serve.
  if (length <= 0 || static_cast<size_t>(length) >= target.size()) return {};
  target.resize(static_cast<size_t>(length));
  return target;
}

bool readWhole(int fd, size_t size, std::string& body) {
  body.resize(size);
  size_t done = 0;
  while (done < size) {
    // pread may return less than asked, hence the loop; 0 means the file shrank after fstat, and
    // the answer is given up.
    ssize_t n = ::pread(fd, body.data() + done, size - done, static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<HttpResponse> StaticFile::serve(const std::string& ifNoneMatch, bool head) const {
  OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat status {};
  // An empty root must be refused here, because every absolute path would pass the prefix check
  // below.
  if (root.empty() || file.fd() < 0 || ::fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  std::string opened = openedPath(file.fd());
  // The slash check keeps out sibling folders: with root /srv/www, /srv/www2/a has a 2 where the
  // slash must be. The length check comes first so that this index is inside the path.
  if (opened.size() <= root.size() || opened.compare(0, root.size(), root) != 0 || opened[root.size()] != '/') {
    return std::nullopt;
  }
  std::ostringstream tag;
  // std::hex stays in force for all three numbers: 255 bytes, 16 seconds and 10 nanoseconds give
  // "ff-10.a".
  tag << '"' << std::hex << status.st_size << '-' << status.st_mtim.tv_sec << '.' << status.st_mtim.tv_nsec << '"';
  std::string etag = tag.str();

  HttpResponse response;
  response.contentType = contentType;
  response.headers = headers;
  response.headers.emplace_back("ETag", etag);
  response.headers.emplace_back("Cache-Control", cacheControl);
  if (etagMatches(ifNoneMatch, etag)) {
    response.status = 304;
    response.omitBody = true;
    return response;
  }
  if (!readWhole(file.fd(), static_cast<size_t>(status.st_size), response.body)) return std::nullopt;
  response.omitBody = head;
  return response;
}

}  // namespace peelora::server
