#pragma once

#include <memory>

#include "engine/Button.hpp"
#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Ref.hpp"
#include "engine/Sprite.hpp"

namespace peelora {

class AudioUtils;

// The options panel: the sound switch (its icon shows the state), the info panel and, only in the
// EEA, the privacy button that reopens the consent dialog. The info panel is made from its
// template among the resources when the panel starts.
class Options : public Component {
 public:
  static constexpr const char* INFO_PANEL_TEMPLATE = "Prefabs/InfoPanel";

  Ref<Button> soundButton;
  std::shared_ptr<Sprite> soundOff;
  std::shared_ptr<Sprite> soundOn;
  Ref<GameObject> privacyButton;
  AudioUtils* audioUtils = nullptr;
  Ref<GameObject> infoScreen;

  void start() override;
  void reloadSoundIcon();
  void soundOnOff();
  void showInfo();
  void showPrivacyDialog();
  void checkEEARegionCallback(int result);

 private:
  std::function<void()> privacyAccepted;
};

}  // namespace peelora
