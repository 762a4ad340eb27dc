#include "server/catalogue/PictureFiles.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "server/domain/PictureJson.hpp"

namespace peelora::server {

namespace {

HttpResponse notFound() {
  HttpResponse response;
  response.status = 404;
  response.body = R"({"error":{"status":"NOT_FOUND","message":"no such picture"}})";
  return response;
}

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
  if (length <= 0 || static_cast<size_t>(length) >= target.size()) return {};
  target.resize(static_cast<size_t>(length));
  return target;
}

bool readWhole(int fd, size_t size, std::string& body) {
  body.resize(size);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd, body.data() + done, size - done, static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

PictureFiles::PictureFiles(const CatalogueManifest& manifest) : folder_(manifest.folder()) {
  std::error_code error;
  root_ = std::filesystem::canonical(folder_, error).string();
  for (const PictureRecord& picture : manifest.pictures()) files_[picture.imagePath] = folder_ / picture.imagePath;
}

std::string PictureFiles::contentType(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".png") return "image/png";
  if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
  if (extension == ".webp") return "image/webp";
  if (extension == ".gif") return "image/gif";
  return "application/octet-stream";
}

HttpResponse PictureFiles::serve(const std::string& encodedPath, const std::string& ifNoneMatch, bool head) const {
  auto path = PictureJson::decodePath(encodedPath);
  if (!path) return notFound();
  auto found = files_.find(*path);
  if (found == files_.end()) return notFound();
  // The folder's files can change while the server runs: the check is made on the file actually
  // opened, so a file or folder replaced by a link leading out of the catalogue folder is refused
  // (and no fifo or device is read, nor waited on).
  OpenFile file(::open(found->second.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat status {};
  if (root_.empty() || file.fd() < 0 || ::fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return notFound();
  }
  std::string opened = openedPath(file.fd());
  if (opened.size() <= root_.size() || opened.compare(0, root_.size(), root_) != 0 || opened[root_.size()] != '/') {
    return notFound();
  }
  std::ostringstream tag;
  tag << '"' << std::hex << status.st_size << '-' << status.st_mtim.tv_sec << '.' << status.st_mtim.tv_nsec << '"';
  std::string etag = tag.str();

  HttpResponse response;
  response.contentType = contentType(*path);
  response.headers = {{"ETag", etag}, {"Cache-Control", "public, max-age=86400"}};
  if (etagMatches(ifNoneMatch, etag)) {
    response.status = 304;
    response.omitBody = true;
    return response;
  }
  if (!readWhole(file.fd(), static_cast<size_t>(status.st_size), response.body)) return notFound();
  response.omitBody = head;
  return response;
}

}  // namespace peelora::server
