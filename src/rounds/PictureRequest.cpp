#include "rounds/PictureRequest.hpp"

#include "platform/net/ImageDownload.hpp"

namespace peelora {

namespace {

class WebPictureRequest : public PictureRequest {
 public:
  explicit WebPictureRequest(const std::string& url) : download_(ImageDownload::start(url)) {}
  bool isDone() const override { return download_->isDone(); }
  // A reply that does not decode is a failure too: there is nothing to put under the card.
  bool failed() const override {
    return download_->isNetworkError() || download_->isHttpError() || download_->isDecodeError() ||
           download_->image() == nullptr;
  }
  std::string error() const override { return download_->error(); }
  std::shared_ptr<Image> image() const override { return download_->image(); }

 private:
  std::shared_ptr<ImageDownload> download_;
};

PictureRequest::Maker& maker() {
  static PictureRequest::Maker instance;
  return instance;
}

}  // namespace

std::shared_ptr<PictureRequest> PictureRequest::start(const std::string& url) {
  if (maker()) return maker()(url);
  return std::make_shared<WebPictureRequest>(url);
}

void PictureRequest::setMaker(Maker m) { maker() = std::move(m); }

}  // namespace peelora
