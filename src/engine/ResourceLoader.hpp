#pragma once

#include <memory>
#include <string>

#include "engine/AudioClip.hpp"
#include "engine/Image.hpp"

namespace peelora {

// Reads packaged files for Resources; the platform installs one ("Icons/gold_medal" is then, say,
// assets/Icons/gold_medal.png). Returns nullptr for what it does not have.
class ResourceLoader {
 public:
  virtual ~ResourceLoader() = default;
  virtual std::shared_ptr<Image> loadImage(const std::string& path) = 0;
  virtual std::shared_ptr<AudioClip> loadAudioClip(const std::string& path) = 0;
};

}  // namespace peelora
