#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Image.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/net/ImageDecoder.hpp"

namespace peelora {

// A web request that downloads a picture into an Image. Awaitable from a routine:
//   auto download = ImageDownload::start(url);
//   co_await download;            // polled once a frame
//   if (download->isNetworkError() || download->isHttpError()) Log::error(download->error());
// The transfer and the decoding run on the network thread; the result is handed over by posting to
// the main-thread Dispatcher, so isDone() turns true (and the getters fill) only on the main thread
// while it drains. Nothing is ever resumed from the network thread.
class ImageDownload {
 public:
  struct Limits {
    size_t maxBytes = 16 * 1024 * 1024;
    int64_t maxPixels = ImageDecoder::DEFAULT_MAX_PIXELS;
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 30000;
  };

  static std::shared_ptr<ImageDownload> start(const std::string& url);
  static std::shared_ptr<ImageDownload> start(const std::string& url, Limits limits,
                                              std::shared_ptr<HttpClient> http = nullptr);

  bool isDone() const { return done_.load(); }
  // No reply from the server: refused, time-out, unreachable host, reply too large.
  bool isNetworkError() const { return networkError_; }
  // The server answered with an error status (responseCode() >= 400).
  bool isHttpError() const { return httpError_; }
  // A reply came but it is not a usable picture (not an image, too many pixels).
  bool isDecodeError() const { return decodeError_; }
  bool succeeded() const { return isDone() && image_ != nullptr; }
  long responseCode() const { return responseCode_; }
  // Empty on success; otherwise a one-line text such as "HTTP/1.1 404 Not Found".
  const std::string& error() const { return error_; }
  const std::shared_ptr<Image>& image() const { return image_; }
  const std::string& url() const { return url_; }

  explicit ImageDownload(std::string url) : url_(std::move(url)) {}

 private:
  void complete(const HttpResponse& response, ImageDecoder::Result decoded);

  std::string url_;
  std::atomic<bool> done_{false};
  bool networkError_ = false;
  bool httpError_ = false;
  bool decodeError_ = false;
  long responseCode_ = 0;
  std::string error_;
  std::shared_ptr<Image> image_;
};

}  // namespace peelora
