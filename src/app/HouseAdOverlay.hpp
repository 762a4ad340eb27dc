#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Component.hpp"

namespace peelora {

class AssetDirectory;
class HouseInterstitial;
class Scene;

// The desktop's house interstitial on screen: while DesktopMobileServices' interstitial shows, its
// picture covers the whole canvas above every scene, and a click anywhere on it closes it (the
// services then raise the completed event). It takes every press while it shows, so nothing
// behind it is clicked; otherwise it draws nothing and takes no input. It lives on a kept object
// just below the notices, so a notice stays readable over it.
class HouseAdOverlay : public Component {
 public:
  static constexpr int SORTING_ORDER = 999999;
  // The bundled picture, a resource path under the assets folder.
  static constexpr const char* IMAGE = "Ads/daily_challenge";

  // Where the interstitial comes from; the default asks the installed mobile services.
  using Source = std::function<std::shared_ptr<HouseInterstitial>()>;

  // Makes the kept object that carries the overlay.
  static HouseAdOverlay& create(Scene& keptObjects, Source source = installedInterstitial);
  static std::shared_ptr<HouseInterstitial> installedInterstitial();
  // The picture's file, or "" when the assets hold none (then no interstitial is configured).
  static std::string imagePath(const AssetDirectory& assets);

  bool visible() const;
  void draw(Renderer& renderer) const override;
  bool isRaycastTarget() const override { return visible(); }
  bool handlesPointer() const override { return true; }
  bool hitTest(Vec2) const override { return true; }
  void onPointerClick(Vec2 position) override;

 private:
  std::shared_ptr<HouseInterstitial> showing() const;

  Source source_;
};

}  // namespace peelora
