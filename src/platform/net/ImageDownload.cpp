/*
 * Fetches a picture in three steps: start() sends the request, the completion callback decodes the
 * body, and complete(), queued on the Dispatcher, records the outcome. The result fields are
 * written only in complete(), so the network thread never touches them and they need no lock. Each
 * download ends with either an image or one of the three error flags.
 */
#include "platform/net/ImageDownload.hpp"

#include "engine/Dispatcher.hpp"

namespace peelora {

namespace {

// The status line texts the scratch round writes to its log after an error marker.
std::string reasonPhrase(long code) {
  switch (code) {
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 408:
      return "Request Timeout";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return "Error";
  }
}

}  // namespace

std::shared_ptr<ImageDownload> ImageDownload::start(const std::string& url) { return start(url, Limits{}); }

std::shared_ptr<ImageDownload> ImageDownload::start(const std::string& url, Limits limits,
                                                    std::shared_ptr<HttpClient> http) {
  auto download = std::make_shared<ImageDownload>(url);
  if (!http) {
    http = HttpClient::shared();
  }
  HttpRequest request;
  request.url = url;
  request.followRedirects = true;
  request.connectTimeoutMs = limits.connectTimeoutMs;
  request.totalTimeoutMs = limits.totalTimeoutMs;
  request.maxResponseBytes = limits.maxBytes;
  const int64_t maxPixels = limits.maxPixels;
  // The download holds itself until the main thread has taken the result, so a routine that
  // dropped its handle meanwhile leaves nothing dangling.
  http->send(std::move(request), [download, maxPixels](const HttpResponse& response) {
    ImageDecoder::Result decoded;
    // After a failed request decoded stays empty, and complete() does not look at it. A reply
    // below 400 without an image, such as an empty 204, ends as a decode error.
    if (!response.transportError && response.status < 400) {
      decoded = ImageDecoder::decode(response.body.data(), response.body.size(), maxPixels);
    }
    // The response is copied because the reference is good only during this callback.
    Dispatcher::instance().enqueue(
        [download, response, decoded = std::move(decoded)]() mutable { download->complete(response, std::move(decoded)); });
  });
  return download;
}

void ImageDownload::complete(const HttpResponse& response, ImageDecoder::Result decoded) {
  responseCode_ = response.status;
  if (response.transportError) {
    networkError_ = true;
    error_ = response.error;
  } else if (response.status >= 400) {
    httpError_ = true;
    // The version is fixed text, whatever the server spoke. A code without its own phrase, such as
    // 418, reads "HTTP/1.1 418 Error".
    error_ = "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status);
  } else if (!decoded.image) {
    decodeError_ = true;
    error_ = decoded.error;
  } else {
    image_ = std::move(decoded.image);
  }
  // Set last, so that whoever sees isDone() return true finds the other fields filled.
  done_.store(true);
}

}  // namespace peelora
