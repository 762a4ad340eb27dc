#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Image.hpp"

namespace peelora {

// One download of a round's picture, awaitable from a routine (polled once a frame on the main
// thread). The real one is a web download; tests install a maker that answers as they script it.
class PictureRequest {
 public:
  using Maker = std::function<std::shared_ptr<PictureRequest>(const std::string& url)>;

  virtual ~PictureRequest() = default;
  virtual bool isDone() const = 0;
  // Network error, error status, or a reply that is no usable picture.
  virtual bool failed() const = 0;
  virtual std::string error() const = 0;
  virtual std::shared_ptr<Image> image() const = 0;

  static std::shared_ptr<PictureRequest> start(const std::string& url);
  // An empty maker puts the web download back.
  static void setMaker(Maker maker);
};

}  // namespace peelora
