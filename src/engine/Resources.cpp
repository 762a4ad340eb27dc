/*
 * Serves images, sprites, sounds and templates by path from maps in one shared state. Images and
 * sounds missing from their map are fetched through the installed loader and then kept; sprites
 * are built from images, and templates come only from registration.
 */
#include "engine/Resources.hpp"

#include <map>

#include "engine/Guard.hpp"
#include "engine/Log.hpp"

namespace peelora {

namespace {

struct ResourceState {
  std::shared_ptr<ResourceLoader> loader;
  std::map<std::string, std::shared_ptr<Image>> images;
  std::map<std::string, std::shared_ptr<Sprite>> sprites;
  std::map<std::string, std::shared_ptr<AudioClip>> clips;
  std::map<std::string, Template> templates;
};

ResourceState& state() {
  static ResourceState s;
  return s;
}

void missing(const std::string& kind, const std::string& path) {
  Log::error("Resource not found: " + kind + " \"" + path + "\"");
}

// The cached entry, else what the loader gives (then cached), else nullptr and an error line.
template <class T, class Load>
std::shared_ptr<T> loadCached(std::map<std::string, std::shared_ptr<T>>& cache, const std::string& path,
                              const std::string& kind, Load load) {
  if (auto it = cache.find(path); it != cache.end()) {
    return it->second;
  }
  std::shared_ptr<T> loaded;
  if (state().loader) {
    guarded("Loading " + kind + " " + path, [&] { loaded = load(); });
  }
  // A failure is not cached, so a later call for the path asks the loader again, and logs again if
  // that fails too.
  if (!loaded) {
    missing(kind, path);
    return nullptr;
  }
  cache[path] = loaded;
  return loaded;
}

}  // namespace

// The caches stay as they are: paths already loaded keep their old result under a new loader.
void Resources::setLoader(std::shared_ptr<ResourceLoader> loader) { state().loader = std::move(loader); }

std::shared_ptr<Image> Resources::loadImage(const std::string& path) {
  ResourceState& s = state();
  // The lambda may use the loader unchecked, since loadCached runs it only when one is set.
  return loadCached(s.images, path, "image", [&] { return s.loader->loadImage(path); });
}

std::shared_ptr<Sprite> Resources::loadSprite(const std::string& path) {
  ResourceState& s = state();
  if (auto it = s.sprites.find(path); it != s.sprites.end()) {
    return it->second;
  }
  std::shared_ptr<Image> image = loadImage(path);
  // An image with no pixels yields no sprite, although the image itself stays cached.
  if (!image || image->width() == 0 || image->height() == 0) {
    return nullptr;
  }
  std::shared_ptr<Sprite> sprite = Sprite::whole(image);
  sprite->setName(path);
  s.sprites[path] = sprite;
  return sprite;
}

std::shared_ptr<AudioClip> Resources::loadAudioClip(const std::string& path) {
  ResourceState& s = state();
  return loadCached(s.clips, path, "sound", [&] { return s.loader->loadAudioClip(path); });
}

const Template* Resources::loadTemplate(const std::string& path) {
  ResourceState& s = state();
  if (auto it = s.templates.find(path); it != s.templates.end()) {
    // Points into the map, whose entries do not move when others are added. The pointer is good
    // until reset(), and registering the same path again changes what it points to.
    return &it->second;
  }
  missing("template", path);
  return nullptr;
}

void Resources::registerImage(const std::string& path, std::shared_ptr<Image> image) {
  state().images[path] = std::move(image);
  // The cached sprite was made from the old image, so it is dropped and the next loadSprite builds
  // a new one.
  state().sprites.erase(path);
}

void Resources::registerAudioClip(const std::string& path, std::shared_ptr<AudioClip> clip) {
  state().clips[path] = std::move(clip);
}

void Resources::registerTemplate(const std::string& path, Template recipe) {
  state().templates[path] = std::move(recipe);
}

// Also drops the loader, so setLoader is needed again before anything can be loaded from files.
void Resources::reset() { state() = ResourceState{}; }

}  // namespace peelora
