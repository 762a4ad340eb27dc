#pragma once

#include <memory>
#include <string>

#include "engine/AudioClip.hpp"
#include "engine/Image.hpp"
#include "engine/ResourceLoader.hpp"
#include "engine/Sprite.hpp"
#include "engine/Template.hpp"

namespace peelora {

// Resources by path: images, sprites (a whole image), sound clips and object templates (built in
// code and registered by path). Registered entries win over the loader; loaded ones are cached.
// A path that nothing provides gives nullptr and an error line. Main thread only.
class Resources {
 public:
  static void setLoader(std::shared_ptr<ResourceLoader> loader);

  static std::shared_ptr<Image> loadImage(const std::string& path);
  static std::shared_ptr<Sprite> loadSprite(const std::string& path);
  static std::shared_ptr<AudioClip> loadAudioClip(const std::string& path);
  static const Template* loadTemplate(const std::string& path);

  static void registerImage(const std::string& path, std::shared_ptr<Image> image);
  static void registerAudioClip(const std::string& path, std::shared_ptr<AudioClip> clip);
  static void registerTemplate(const std::string& path, Template recipe);

  // Forgets the loader, the registrations and the cache.
  static void reset();
};

}  // namespace peelora
