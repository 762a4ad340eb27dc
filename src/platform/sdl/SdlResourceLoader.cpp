/*
 * Turns resource paths into decoded pictures or sound clips, answering null when there is nothing
 * to hand back.
 */
#include "platform/sdl/SdlResourceLoader.hpp"

#include "engine/Log.hpp"
#include "platform/net/ImageDecoder.hpp"

namespace peelora {

SdlResourceLoader::SdlResourceLoader(AssetDirectory assets, std::shared_ptr<SdlAudio> audio)
    : assets_(std::move(assets)), audio_(std::move(audio)) {}

std::shared_ptr<Image> SdlResourceLoader::loadImage(const std::string& path) {
  const auto file = assets_.find(path, {".png", ".jpg", ".jpeg", ".webp"});
  // A path with no matching file gives null quietly; only a file that was found but not decoded is
  // logged.
  if (!file) return nullptr;
  auto decoded = ImageDecoder::decodeFile(file->string());
  if (!decoded.image) Log::error("Cannot read image " + file->string() + ": " + decoded.error);
  return decoded.image;
}

std::shared_ptr<AudioClip> SdlResourceLoader::loadAudioClip(const std::string& path) {
  return audio_ ? audio_->loadClip(path) : nullptr;
}

}  // namespace peelora
