#pragma once

#include <memory>

#include "engine/Resources.hpp"
#include "platform/sdl/AssetDirectory.hpp"
#include "platform/sdl/SdlAudio.hpp"

namespace peelora {

// The packaged files behind Resources: "Icons/gold_medal" is assets/Icons/gold_medal.png (or
// .jpg, .jpeg, .webp), "Sounds/Click" is assets/Sounds/Click.ogg (or .wav).
class SdlResourceLoader : public ResourceLoader {
 public:
  SdlResourceLoader(AssetDirectory assets, std::shared_ptr<SdlAudio> audio);

  std::shared_ptr<Image> loadImage(const std::string& path) override;
  std::shared_ptr<AudioClip> loadAudioClip(const std::string& path) override;

 private:
  AssetDirectory assets_;
  std::shared_ptr<SdlAudio> audio_;
};

}  // namespace peelora
