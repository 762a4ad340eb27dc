#pragma once

#include <string>

namespace peelora {

// A sound loaded from a resource path ("Sounds/Click"). The platform's loader may return a
// subclass that holds the decoded sound; the engine only passes clips to the AudioPlayer.
class AudioClip {
 public:
  explicit AudioClip(std::string path, float length = 0.0f) : path_(std::move(path)), length_(length) {}
  virtual ~AudioClip() = default;

  const std::string& path() const { return path_; }
  // Seconds; 0 when unknown.
  float length() const { return length_; }

 private:
  std::string path_;
  float length_;
};

}  // namespace peelora
